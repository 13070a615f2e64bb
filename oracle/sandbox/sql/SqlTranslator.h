// Rewrites the syntax tree of an Oracle statement into SQLite SQL with the
// same meaning: names resolved to the schema files and dictionary views,
// Oracle's operators and functions mapped to the sandbox's SQL functions,
// ROWNUM filters made LIMIT clauses, hierarchical queries made recursive
// common table expressions, and the headings Oracle gives unaliased columns.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlAst.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

// What a name in a FROM clause or a DML target stands for.
struct TResolvedTable {
    enum class TKind { Table, View, Dictionary, Dual };
    TKind Kind = TKind::Table;
    std::string Owner;
    std::string Name;
    std::string ObjectType;
    int64_t ObjectId = 0;
    std::string Status;  // VALID or INVALID
    // The SQLite name of a table or dictionary view («"@SCOTT"."EMP"»).
    std::string SqlName;
    // The columns of a table, in order.
    std::vector<TColumnDefinition> Columns;
};

// A stored object a statement refers to directly (not through a view).
struct TReferencedObject {
    std::string Owner;
    std::string Name;
    std::string ObjectType;
    int64_t ObjectId = 0;

    auto operator<=>(const TReferencedObject&) const = default;
};

// Resolves the names of a statement; implemented over the catalog.
class TNameResolver {
public:
    virtual ~TNameResolver() = default;
    // [owner.]name of a table, view, synonym or dictionary view as seen from
    // Schema. Raises ORA-00942 at the name when there is none. Objects
    // reached through synonyms are added to Via.
    virtual TResolvedTable ResolveTable(const std::vector<TIdent>& name, const std::string& schema,
                                        std::vector<TReferencedObject>& via) = 0;
    // The SQLite query of a view (translated from its text in its owner's
    // schema); raises ORA-04063 when the view does not compile.
    virtual std::string ViewQuery(const TResolvedTable& view) = 0;
    // [owner.]name of a sequence; raises ORA-02289 at the name when there is none.
    virtual TReferencedObject ResolveSequence(const std::vector<TIdent>& name,
                                              const std::string& schema) = 0;
    // Whether [owner.]name (a function call's name without its last part
    // when it has several) names stored PL/SQL code.
    virtual bool IsStoredCode(const std::vector<TIdent>& name, const std::string& schema) = 0;
    // The stored function, procedure or package [owner.]name names (a
    // statement that calls it depends on it); none when it names no such
    // object.
    virtual std::optional<TReferencedObject> StoredCodeObject(const std::vector<TIdent>& name,
                                                              const std::string& schema) {
        (void)name;
        (void)schema;
        return std::nullopt;
    }
    // The names of the columns of a SQLite query.
    virtual std::vector<std::string> QueryColumns(const std::string& sql) = 0;
};

struct TResultColumn {
    std::string Heading;
    TTypeHint Hint = TTypeHint::Unknown;
};

// One place in the SQLite text and the place in the statement it came from.
struct TPositionMark {
    int SqlOffset = 0;
    TSqlPos Source;
};

// A table of the statement as SQLite's query plan names it.
struct TPlanSource {
    std::string Alias;  // the name the SQLite text gives it
    std::string Owner;
    std::string Name;
    std::string SqlName;
    int64_t ObjectId = 0;
};

// TABLE(DBMS_XPLAN.DISPLAY(table_name, statement_id, format)) in a FROM
// clause: its arguments, Null ones left out.
struct TPlanDisplayCall {
    std::optional<std::string> TableName;
    std::optional<std::string> StatementId;
    std::optional<std::string> Format;
};

struct TTranslation {
    std::string Sql;  // Windows-1251
    std::vector<TPositionMark> Marks;
    // Bind variable names in the order of the SQLite parameters ?1, ?2, ...
    std::vector<std::string> Binds;
    // With literal parameters: the type of the column each one goes into.
    std::map<std::string, TOracleType> LiteralColumns;
    // The result columns of a query.
    std::vector<TResultColumn> Columns;
    // The objects named directly: tables, views, sequences, synonyms.
    std::set<TReferencedObject> References;
    // The schema files a SELECT ... FOR UPDATE or a DML statement writes.
    std::set<std::string> LockedTables;
    bool ForUpdate = false;
    // The tables named in FROM clauses and DML targets, for EXPLAIN PLAN.
    std::vector<TPlanSource> Sources;
    // Set when the query reads DBMS_XPLAN.DISPLAY, whose lines the runner
    // puts into kPlanOutputSqlName before the query runs.
    std::optional<TPlanDisplayCall> PlanDisplay;
    // The query's last result column is the rowid of its one table's row
    // (see SetRowidColumn).
    bool RowidColumn = false;

    // The statement position of a fault at SqlOffset in Sql (the latest mark
    // at or before it); nothing when there is no mark.
    const TSqlPos* SourceAt(int sqlOffset) const;
};

class TSqlTranslator {
public:
    // Schema resolves unqualified names; Tokens are the statement's tokens
    // (for headings).
    TSqlTranslator(TNameResolver& resolver, std::string schema, const std::vector<TToken>& tokens);

    TTranslation TranslateQuery(const TQuery& query);
    TTranslation TranslateInsert(const TInsert& insert);
    TTranslation TranslateUpdate(const TUpdate& update);
    TTranslation TranslateDelete(const TDelete& remove);
    // A MERGE becomes an UPDATE and an INSERT, run in this order.
    std::vector<TTranslation> TranslateMerge(const TMerge& merge);
    // The rows a statement on a table with row triggers works on, one by
    // one (see TranslateInsert and the others for the checks):
    // INSERT: every column of the table in order, its value or default.
    TTranslation TranslateInsertRows(const TInsert& insert);
    // UPDATE: the rowid, every column's value before and the SET values in
    // the order of the SET clause.
    TTranslation TranslateUpdateRows(const TUpdate& update);
    // DELETE: the rowid and every column's value.
    TTranslation TranslateDeleteRows(const TDelete& remove);
    // A column default or check condition of a table in Schema.
    TTranslation TranslateStandaloneExpression(const TExpr& expr);

    // Names the result columns of the query positionally (for INSERT ...
    // SELECT and views with a column list).
    void SetForcedColumnNames(std::vector<std::string> names) { forcedNames_ = std::move(names); }
    // Adds the rowid as the last result column when the query is one block
    // over one table (for the locators of SELECT ... FOR UPDATE).
    void SetRowidColumn() { rowidColumn_ = true; }

    // Writes the literals given as column values (numbers, texts, DATE and
    // TIMESTAMP literals) as plain parameters, so that the SQLite statement
    // can be run again for the same statement with other literals that fit
    // their columns as they stand (LiteralFitsColumn). Their names in
    // TTranslation::Binds are LiteralParameterName's.
    void SetLiteralParameters(bool on) { literalParameters_ = on; }

private:
    class TWriter;
    struct THierarchy;

    void WriteQuery(TWriter& out, const TQuery& query, bool topLevel);
    void WriteQueryBody(TWriter& out, const TQuery& query, bool topLevel, bool asCompoundMember);
    void WriteBlock(TWriter& out, const TQueryBlock& block, bool topLevel, const TQuery* owner);
    void WriteHierarchicalBlock(TWriter& out, const TQueryBlock& block, bool topLevel);
    void WriteSelectList(TWriter& out, const TQueryBlock& block, bool topLevel);
    void WriteTableRef(TWriter& out, const TTableRef& ref);
    std::string TableSource(const TTableRef& ref);
    std::string TableFunctionSource(const TTableRef& ref);
    void WriteExpr(TWriter& out, const TExpr& expr);
    void WriteName(TWriter& out, const TExpr& expr);
    void WriteFunction(TWriter& out, const TExpr& expr);
    void WriteBinary(TWriter& out, const TExpr& expr);
    bool WriteAdditiveChain(TWriter& out, const TExpr& expr);
    void WriteOperatorChain(TWriter& out, const TExpr& expr);
    bool IsPlainOperator(const TExpr& expr) const;
    void WriteOrderBy(TWriter& out, const std::vector<TOrderItem>& items);
    void WriteQuantified(TWriter& out, const TExpr& expr);
    void WriteDmlCondition(TWriter& out, const TExpr* where);
    void WriteColumnValue(TWriter& out, const TExpr& value, const TColumnDefinition& column,
                          const TResolvedTable& table);
    // The column's DEFAULT checked against it (NULL when it has none).
    void WriteColumnDefault(TWriter& out, const TColumnDefinition& column,
                            const TResolvedTable& table);
    // «SELECT alias.rowid, alias."C1", ...» over every column of Table.
    void WriteRowsHead(TWriter& out, const TResolvedTable& table, const std::string& alias);
    // The target of a statement whose rows are read: a table, or a view
    // (its query as SqlName, its columns untyped) for INSTEAD OF triggers.
    TResolvedTable ResolveRowsTarget(const TTableRef& target, TTranslation& result);
    // A value for a column of the target: checked for a table, as it is for a view.
    void WriteRowValue(TWriter& out, const TExpr& value, const TColumnDefinition& column,
                       const TResolvedTable& table);
    TResolvedTable ResolveDmlTarget(const TTableRef& target, TTranslation& result);
    std::string Heading(const TSelectItem& item) const;
    TTypeHint HintOf(const TExpr& expr) const;
    TTranslation Finish(TWriter& out);

    TNameResolver& resolver_;
    std::string schema_;
    const std::vector<TToken>& tokens_;
    std::vector<std::string> forcedNames_;
    bool rowidColumn_ = false;
    TTranslation* result_ = nullptr;
    std::vector<std::set<std::string>> commonTables_;
    THierarchy* hierarchy_ = nullptr;
    // The source columns of the hierarchical query being written.
    std::vector<std::string> hierarchyColumns_;
    std::map<std::string, int> bindIndexes_;
    int depth_ = 0;
    bool literalParameters_ = false;
};

// The session's table of DBMS_XPLAN.DISPLAY lines (column PLAN_TABLE_OUTPUT).
inline constexpr std::string_view kPlanOutputSqlName = "temp.\"QM$PLAN_OUTPUT\"";

// The heading of the rowid column SetRowidColumn adds.
inline constexpr std::string_view kRowidHeading = "QM$ROWID";
// The parameter name of the literal Ordinal (counting the statement's
// number and text tokens from 0): «#N3» a number, «#M3» a number with a
// minus before it, «#S3» a text, «#D3» and «#T3» DATE and TIMESTAMP literals.
std::string LiteralParameterName(char kind, int ordinal);
// Whether a literal goes into a column of Type as it stands: no rounding,
// padding, conversion or check is needed.
bool LiteralFitsColumn(const TExpr& value, const TOracleType& type);
// The same for a literal of Kind written as Text (TypeName: DATE or
// TIMESTAMP for a date literal), without an expression made for it.
bool LiteralFitsColumn(TSqlExprKind kind, std::string_view text, std::string_view typeName,
                       const TOracleType& type);
// Whether a bind name is a literal's parameter.
inline bool IsLiteralParameter(std::string_view name) {
    return !name.empty() && name[0] == '#';
}

// «"NAME"» with any double quote in it doubled.
std::string QuoteIdentifier(std::string_view name);
// «'text'» with any quote in it doubled.
std::string QuoteLiteral(std::string_view text);

}  // namespace quillmark::sandbox
