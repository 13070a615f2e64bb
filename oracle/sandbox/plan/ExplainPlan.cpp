/*
 * Runs EXPLAIN PLAN. It parses the statement's header, translates the inner query or DML
 * statement, asks SQLite for its query plan, maps that plan to Oracle plan steps, numbers them and
 * inserts them into the plan table. TStatementObjects answers the plan mapper's questions about
 * aliases, row counts and indexes from the translation's sources and the catalog. Number flattens
 * the step tree in preorder, so ids follow the order in which the rows are written. The inserts
 * run under a statement savepoint that is rolled back on any exception.
 */
#include "oracle/sandbox/plan/ExplainPlan.h"

#include <optional>
#include <string>

#include "oracle/sandbox/plan/PlanSteps.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The function code of EXPLAIN PLAN.
constexpr int kExplainCode = 27;

// Answers the plan mapping's questions from the translation and the catalog.
class TStatementObjects : public TPlanObjects {
public:
    // Keeps references only, so the session and sources must outlive the object; it lives inside
    // PlanOf.
    TStatementObjects(TSessionState& session, const std::vector<TPlanSource>& sources)
        : session_(session), sources_(sources) {}

    const TPlanSource* FindSource(const std::string& alias) const override {
        for (const TPlanSource& source : sources_) {
            if (source.Alias == alias) {
                return &source;
            }
        }
        return nullptr;
    }

    // An exact count taken by running count(*) on the table's SQLite name. Nothing is returned
    // when that statement yields no row.
    std::optional<int64_t> RowCount(const TPlanSource& table) override {
        TSqliteStatement count = session_.Db().Prepare("SELECT count(*) FROM " + table.SqlName);
        if (!count.Step()) {
            return std::nullopt;
        }
        return count.Int64(0);
    }

    std::optional<TIndex> FindIndex(const TPlanSource& table,
                                    const std::string& sqliteName) override {
        TSandboxCatalog& catalog = session_.Catalog();
        constexpr std::string_view kAutoIndex = "sqlite_autoindex_";
        // For a name of the form sqlite_autoindex_<table>_<n>, n is read after the last
        // underscore, and the "0" prefix lets an empty tail read as 0, which matches no
        // constraint. For example, sqlite_autoindex_T_2 gives the second P or U constraint,
        // counted in the order catalog.Constraints returns them.
        if (sqliteName.rfind(kAutoIndex, 0) == 0) {
            // SQLite's own index of the n-th key constraint of the table.
            const std::size_t underscore = sqliteName.rfind('_');
            const std::size_t number = std::stoul("0" + sqliteName.substr(underscore + 1));
            std::size_t seen = 0;
            for (const TConstraintRecord& constraint : catalog.Constraints(table.ObjectId)) {
                if (constraint.Type != "P" && constraint.Type != "U") {
                    continue;
                }
                if (++seen == number) {
                    return TIndex{constraint.Owner, constraint.Name, true,
                                  constraint.Columns.size()};
                }
            }
            return std::nullopt;
        }
        // Any other name must equal a catalog index name exactly.
        for (const TIndexRecord& index : catalog.Indexes(table.ObjectId)) {
            if (index.Name == sqliteName) {
                return TIndex{index.Owner, index.Name, index.Unique, index.Columns.size()};
            }
        }
        return std::nullopt;
    }

private:
    TSessionState& session_;
    const std::vector<TPlanSource>& sources_;
};

// One row of the plan table.
struct TPlanRow {
    // Points into the root step's tree, which must stay alive while the rows are used.
    const TPlanStep* Step = nullptr;
    int Id = 0;
    std::optional<int> ParentId;
    int Depth = 0;
    int Position = 0;
};

// Preorder numbering: a step takes the next id before its children do, and the children take
// positions 1, 2, ... under it. For a root with children A and B, where A has a child C, the ids
// are root 0, A 1, C 2, B 3. Their parents are none, 0, 1, 0; their depths 0, 1, 2, 1; their
// positions 0, 1, 1, 2.
void Number(const TPlanStep& step, std::optional<int> parent, int depth, int position,
            std::vector<TPlanRow>& rows) {
    const int id = static_cast<int>(rows.size());
    rows.push_back(TPlanRow{&step, id, parent, depth, position});
    int childPosition = 0;
    for (const TPlanStep& child : step.Children) {
        Number(child, id, depth + 1, ++childPosition, rows);
    }
}

// The plan of one translation, nothing when SQLite reads no table.
std::optional<TPlanStep> PlanOf(TSessionState& session, const TTranslation& translation) {
    std::vector<TSqlitePlanRow> rows;
    try {
        // Reads the id, the parent and the detail text, columns 0, 1 and 3 of SQLite's query plan
        // output. A SQLite error here is mapped with the translation as its context.
        TSqliteStatement plan = session.Db().Prepare("EXPLAIN QUERY PLAN " + translation.Sql);
        while (plan.Step()) {
            rows.push_back(TSqlitePlanRow{static_cast<int>(plan.Int64(0)),
                                          static_cast<int>(plan.Int64(1)), plan.Text(3)});
        }
    } catch (const ESqliteError& error) {
        TErrorContext context;
        context.Translation = &translation;
        throw MapSqliteError(error, context);
    }
    TStatementObjects objects(session, translation.Sources);
    return MapQueryPlan(rows, objects);
}

// Only a LOAD TABLE step gets the CONVENTIONAL option.
TPlanStep TargetStep(std::string operation, const TResolvedTable& target) {
    TPlanStep step;
    step.Operation = std::move(operation);
    step.ObjectOwner = target.Owner;
    step.ObjectName = target.Name;
    if (step.Operation == "LOAD TABLE") {
        step.Options = "CONVENTIONAL";
    }
    return step;
}

}  // namespace

std::unique_ptr<TOracleCursor> TExplainRunner::Run(const std::vector<TToken>& tokens) {
    TTokenStream stream(tokens);
    stream.Expect("EXPLAIN", 900);
    stream.Expect("PLAN");
    std::optional<std::string> statementId;
    // The statement id must be a string token, else ORA-01780. An empty literal leaves statementId
    // unset, so the column is written as NULL.
    if (stream.Accept("SET")) {
        stream.Expect("STATEMENT_ID");
        stream.ExpectSymbol("=");
        if (stream.Peek().Kind != TSqlTokenKind::String) {
            stream.Fail(1780, "string literal required");
        }
        const std::string& text = stream.Next().Text;
        if (!text.empty()) {
            statementId = text;
        }
    }
    // The target defaults to PLAN_TABLE, placed at the current token for error positions.
    std::vector<TIdent> into{TIdent{"PLAN_TABLE", false, TSqlPos::Of(stream.Peek())}};
    if (stream.Accept("INTO")) {
        into = stream.ExpectQualifiedName(903);
        if (stream.IsSymbol("@")) {
            throw NotSupportedAt("EXPLAIN PLAN INTO a table over a database link", stream.Peek());
        }
    }
    stream.Expect("FOR");
    // The tokens after FOR; when at most one is left, the statement is rejected with ORA-00900.
    const std::vector<TToken> inner(tokens.begin() + stream.Index(), tokens.end());
    if (inner.size() <= 1) {
        stream.Fail(900, ParseErrorText(900));
    }
    const TStatementInfo info = ClassifyStatement(inner);

    std::vector<TReferencedObject> via;
    const TResolvedTable planTable = resolver_.ResolveTable(into, session_.Schema(), via);
    // Anything the name resolves to other than a table is refused with ORA-01031.
    if (planTable.Kind != TResolvedTable::TKind::Table) {
        throw OraError(1031, "insufficient privileges", into[0].Pos.Line, into[0].Pos.Column);
    }

    TTokenStream innerStream(inner);
    TSqlParser parser(innerStream);
    TSqlTranslator translator(resolver_, session_.Schema(), innerStream.Tokens());
    auto resolveTarget = [&](const TTableRef& target) {
        std::vector<TReferencedObject> targetVia;
        return resolver_.ResolveTable(target.Name, session_.Schema(), targetVia);
    };
    TPlanStep root;
    root.Operation = "SELECT STATEMENT";
    const TToken& first = inner.front();
    // A query's plan goes directly under SELECT STATEMENT. For DML, each translation's plan goes
    // under a target step, which in turn goes under the root; a MERGE may give several
    // translations. Any other statement class raises ORA-03001.
    if (info.Class == TStatementClass::Query) {
        const TQueryPtr query = parser.ParseSelectStatement();
        if (auto body = PlanOf(session_, translator.TranslateQuery(*query))) {
            root.Children.push_back(std::move(*body));
        }
    } else if (info.Class == TStatementClass::Dml) {
        TPlanStep target;
        std::vector<TTranslation> translations;
        if (first.Is("INSERT")) {
            auto insert = parser.ParseInsertStatement();
            root.Operation = "INSERT STATEMENT";
            target = TargetStep("LOAD TABLE", resolveTarget(*insert->Target));
            translations.push_back(translator.TranslateInsert(*insert));
        } else if (first.Is("UPDATE")) {
            auto update = parser.ParseUpdateStatement();
            root.Operation = "UPDATE STATEMENT";
            target = TargetStep("UPDATE", resolveTarget(*update->Target));
            translations.push_back(translator.TranslateUpdate(*update));
        } else if (first.Is("DELETE")) {
            auto remove = parser.ParseDeleteStatement();
            root.Operation = "DELETE STATEMENT";
            target = TargetStep("DELETE", resolveTarget(*remove->Target));
            translations.push_back(translator.TranslateDelete(*remove));
        } else {
            auto merge = parser.ParseMergeStatement();
            root.Operation = "MERGE STATEMENT";
            target = TargetStep("MERGE", resolveTarget(*merge->Target));
            translations = translator.TranslateMerge(*merge);
        }
        for (const TTranslation& translation : translations) {
            if (auto body = PlanOf(session_, translation)) {
                target.Children.push_back(std::move(*body));
            }
        }
        root.Children.push_back(std::move(target));
    } else {
        throw OraError(3001,
                       "unimplemented feature: EXPLAIN PLAN of " + first.Name() +
                           " statements is not supported by the sandbox",
                       first.Line, first.Column);
    }

    std::vector<TPlanRow> rows;
    Number(root, std::nullopt, 0, 0, rows);
    // A transaction must be open before the statement savepoint is taken.
    session_.EnsureTransaction();
    session_.BeginStatementSavepoint();
    try {
        TSqliteConnection& db = session_.Db();
        int64_t planId = 1;
        {
            // The new plan id is one above the largest in the table, so a max of 4 gives 5; an
            // empty table or an all-NULL column gives 1. The block ends this reading statement
            // before the insert is prepared.
            TSqliteStatement last = db.Prepare("SELECT max(\"PLAN_ID\") FROM " + planTable.SqlName);
            if (last.Step() && !last.IsNull(0)) {
                planId = last.Int64(0) + 1;
            }
        }
        TSqliteStatement insert = db.Prepare(
            "INSERT INTO " + planTable.SqlName +
            " (\"STATEMENT_ID\", \"PLAN_ID\", \"TIMESTAMP\", \"OPERATION\", \"OPTIONS\", "
            "\"OBJECT_OWNER\", \"OBJECT_NAME\", \"OBJECT_TYPE\", \"OPTIMIZER\", \"ID\", "
            "\"PARENT_ID\", \"DEPTH\", \"POSITION\", \"CARDINALITY\") "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        // Every row of this plan shares one timestamp and one plan id.
        const std::string now = TSandboxCatalog::Now();
        for (const TPlanRow& row : rows) {
            const TPlanStep& step = *row.Step;
            // The one prepared insert is reset and bound again for each row.
            insert.Reset();
            if (statementId) {
                insert.Bind(1, *statementId);
            } else {
                insert.BindNull(1);
            }
            insert.Bind(2, planId).Bind(3, now).Bind(4, step.Operation).Bind(5, step.Options);
            insert.Bind(6, step.ObjectOwner).Bind(7, step.ObjectName).Bind(8, step.ObjectType);
            // Only the root row, id 0, names an optimizer.
            insert.Bind(9, row.Id == 0 ? std::string("ALL_ROWS") : std::string());
            insert.Bind(10, row.Id);
            if (row.ParentId) {
                insert.Bind(11, *row.ParentId);
            } else {
                insert.BindNull(11);
            }
            insert.Bind(12, row.Depth).Bind(13, row.Position);
            if (step.Cardinality) {
                insert.Bind(14, *step.Cardinality);
            } else {
                insert.BindNull(14);
            }
            insert.Run();
        }
    } catch (const ESqliteError& error) {
        session_.RollbackStatementSavepoint();
        throw MapSqliteError(error, TErrorContext{});
    } catch (...) {
        session_.RollbackStatementSavepoint();
        throw;
    }
    // The savepoint is released only once every row has been inserted.
    session_.ReleaseStatementSavepoint();
    return std::make_unique<TSandboxCursor>(kExplainCode, 0);
}

}  // namespace quillmark::sandbox
