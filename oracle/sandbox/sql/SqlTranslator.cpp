// Queries and expressions: the core of the translation to SQLite.
#include "oracle/sandbox/sql/SqlTranslator.h"

#include <algorithm>
#include <functional>

#include "base/AsciiText.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/plsql/StandardNames.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/sql/TranslatorInternals.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/DecimalNumber.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

// Each double quote inside the name is doubled, so the whole name stays one SQLite identifier
// whatever it contains: a"b becomes "a""b". Names come as Oracle keeps them (upper case unless
// quoted), so the quoting also keeps their case in SQLite.
std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// Same scheme for text: each single quote is doubled inside single quotes, so O'Brien becomes
// 'O''Brien'. An empty input gives '', but WriteExpr turns empty string literals into NULL before
// they get here.
std::string QuoteLiteral(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

// Relies on Marks being in ascending SqlOffset order, as writers append them in output order and
// WriteQuery shifts nested marks before adding them. It keeps the last mark not past the offset
// and stops at the first mark beyond it: with marks at 0, 7 and 15, offset 10 gives the mark at 7.
// Null when there are no marks or the offset comes before the first.
const TSqlPos* TTranslation::SourceAt(int sqlOffset) const {
    const TSqlPos* found = nullptr;
    for (const TPositionMark& mark : Marks) {
        if (mark.SqlOffset > sqlOffset) {
            break;
        }
        found = &mark.Source;
    }
    return found;
}

namespace translator {

// Only a single, unquoted part matches, so "ROWNUM" in quotes or E.ROWNUM is treated as an
// ordinary column.
bool IsPseudoName(const TExpr& expr, std::string_view name) {
    return expr.Kind == TSqlExprKind::Name && expr.Parts.size() == 1 && !expr.Parts[0].Quoted &&
           expr.Parts[0].Name == name;
}

bool IsRownum(const TExpr& expr) {
    return IsPseudoName(expr, "ROWNUM");
}

// Flattens a tree of ANDs into its conditions, in order, appended to Out; a parenthesized AND (a
// one-element List) is opened too. So a AND (b AND c) yields a, b, c, while an OR is kept whole as
// one condition. A null expression adds nothing.
void SplitConjuncts(const TExpr* expr, std::vector<const TExpr*>& out) {
    if (expr == nullptr) {
        return;
    }
    if (expr->Kind == TSqlExprKind::Binary && expr->Text == "AND") {
        SplitConjuncts(expr->Args[0].get(), out);
        SplitConjuncts(expr->Args[1].get(), out);
        return;
    }
    if (expr->Kind == TSqlExprKind::List && expr->Args.size() == 1) {
        const TExpr& inner = *expr->Args[0];
        if (inner.Kind == TSqlExprKind::Binary && inner.Text == "AND") {
            SplitConjuncts(&inner, out);
            return;
        }
    }
    out.push_back(expr);
}

// Visits the expression tree without entering subqueries.
void Walk(const TExpr& expr, const std::function<void(const TExpr&)>& visit) {
    // Visits a node before its arguments, then its window's PARTITION BY and ORDER BY, then its
    // WITHIN GROUP keys. Subqueries are skipped because expr.Query is never followed.
    visit(expr);
    for (const TExprPtr& arg : expr.Args) {
        Walk(*arg, visit);
    }
    if (expr.Over) {
        for (const TExprPtr& e : expr.Over->PartitionBy) {
            Walk(*e, visit);
        }
        for (const TOrderItem& item : expr.Over->OrderBy) {
            Walk(*item.Expr, visit);
        }
    }
    for (const TOrderItem& item : expr.WithinGroup) {
        Walk(*item.Expr, visit);
    }
}

// Only a single-part call without OVER that FindSqlFunction marks as Aggregate counts: analytic
// calls, unknown names and stored functions do not. The search also enters the arguments of calls.
bool ContainsAggregate(const TExpr& expr) {
    bool found = false;
    Walk(expr, [&](const TExpr& e) {
        if (e.Kind == TSqlExprKind::Function && !e.Over && e.Parts.size() == 1) {
            const TSqlFunctionInfo* info = FindSqlFunction(e.Parts[0].Name);
            found = found || (info != nullptr && info->Aggregate);
        }
    });
    return found;
}

bool ContainsRownum(const TExpr& expr) {
    bool found = false;
    Walk(expr, [&](const TExpr& e) { found = found || IsRownum(e); });
    return found;
}

// True when a PRIOR operator appears anywhere outside subqueries in the expression.
bool ContainsPrior(const TExpr& expr) {
    bool found = false;
    Walk(expr, [&](const TExpr& e) {
        found = found || (e.Kind == TSqlExprKind::Unary && e.Text == "PRIOR");
    });
    return found;
}

// The qualifier shared by the columns marked (+) in a condition: "" when
// none is marked. Raises when they name different tables or none.
std::optional<std::string> OuterJoinQualifier(const TExpr& condition) {
    // With no marked column the result holds no value at all; callers test has_value() to tell
    // join conditions from plain ones.
    std::optional<std::string> qualifier;
    Walk(condition, [&](const TExpr& e) {
        if (e.Kind != TSqlExprKind::Name || !e.OuterJoin) {
            return;
        }
        // The qualifier is the part before the column name, so DEPT.DEPTNO(+) and
        // SCOTT.DEPT.DEPTNO(+) both yield DEPT; a bare column has nothing to join by.
        if (e.Parts.size() < 2) {
            throw OraError(3001,
                           "unimplemented feature: an outer join column (+) without its table "
                           "name is not supported by the sandbox",
                           e.Pos.Line, e.Pos.Column);
        }
        // Every marked column must name the same table: E.X(+) = D.Y(+) raises ORA-01468 at the
        // second one.
        const std::string name = e.Parts[e.Parts.size() - 2].Name;
        if (qualifier && *qualifier != name) {
            throw OraError(1468, "a predicate may reference only one outer-joined table",
                           e.Pos.Line, e.Pos.Column);
        }
        qualifier = name;
    });
    return qualifier;
}

// The name a FROM item is known by: its alias or its table name.
std::string ExposedName(const TTableRef& ref) {
    // Without an alias the last part of the dotted name is used, so SCOTT.EMP is known as EMP; a
    // reference with neither yields an empty name.
    if (ref.Alias) {
        return ref.Alias->Name;
    }
    return ref.Name.empty() ? std::string() : ref.Name.back().Name;
}

// The literal text is trimmed, then parsed; a DATE literal must also be exactly ten characters
// after trimming or ORA-01861 is raised. The result is the stored form from FormatStoredDate,
// called with 6 for TIMESTAMP and 0 for DATE, so equal dates compare equal as text in SQLite.
std::string CanonicalDateLiteral(const TExpr& expr) {
    const std::string text(ascii::Trim(expr.Text));
    const bool timestamp = expr.TypeName == "TIMESTAMP";
    auto value = ParseStoredDate(text);
    if (!value || (!timestamp && text.size() != 10)) {
        throw OraError(1861, "literal does not match format string", expr.Pos.Line,
                       expr.Pos.Column);
    }
    return FormatStoredDate(*value, timestamp ? 6 : 0);
}

}  // namespace translator

using namespace translator;

// Only references to the resolver and the tokens are kept, so both must outlive the translator;
// the tokens are indexed by FirstToken and LastToken for headings and error positions.
TSqlTranslator::TSqlTranslator(TNameResolver& resolver, std::string schema,
                               const std::vector<TToken>& tokens)
    : resolver_(resolver), schema_(std::move(schema)), tokens_(tokens) {}

// Moves the SQL and marks out of the writer into *result_ and lays out Binds so that the slot
// index-1 holds the bind numbered index. WriteExpr hands out numbers 1, 2, 3... in order of first
// use, so every slot is filled: :B then :A gives Binds {B, A}. Must run once, after all writing,
// as it moves from the writer.
TTranslation TSqlTranslator::Finish(TWriter& out) {
    TTranslation& result = *result_;
    result.Sql = std::move(out.Sql);
    result.Marks = std::move(out.Marks);
    result.Binds.resize(bindIndexes_.size());
    for (const auto& [name, index] : bindIndexes_) {
        result.Binds[static_cast<std::size_t>(index - 1)] = name;
    }
    return std::move(result);
}

// ---- Queries ----

TTranslation TSqlTranslator::TranslateQuery(const TQuery& query) {
    // result_ points at this local while writing: nested translators share the pointer, so
    // references, sources and the rowid flag all land in this one result.
    TTranslation result;
    result_ = &result;
    TWriter out;
    // topLevel true lets forced names, the rowid column and FOR UPDATE apply to this query only.
    WriteQuery(out, query, true);
    result.ForUpdate = query.ForUpdate;
    // The columns of the result: those of the leftmost block.
    const TQuery* first = &query;
    // Oracle takes result columns from the leftmost branch, reached through parentheses (Inner)
    // and the left side of each set operation.
    while (!first->Block) {
        first = first->Inner ? first->Inner.get() : first->Left.get();
    }
    for (std::size_t i = 0; i < first->Block->Items.size(); ++i) {
        const TSelectItem& item = first->Block->Items[i];
        // A star contributes no entry here, as its columns are not known at translation time.
        if (item.Expr->Kind == TSqlExprKind::Star) {
            continue;
        }
        result.Columns.push_back(TResultColumn{Heading(item), HintOf(*item.Expr)});
    }
    return Finish(out);
}

// Each query opens its own scope of common table names, popped at the end; TableSource searches
// the stack from the innermost scope outward, so an inner WITH can hide an outer one of the same
// name.
void TSqlTranslator::WriteQuery(TWriter& out, const TQuery& query, bool topLevel) {
    commonTables_.emplace_back();
    if (!query.With.empty()) {
        // SQLite accepts RECURSIVE even when no table refers to itself, so one keyword serves
        // every WITH list.
        out << "WITH RECURSIVE ";
        for (std::size_t i = 0; i < query.With.size(); ++i) {
            const TCommonTable& table = query.With[i];
            if (i > 0) {
                out << ", ";
            }
            // The name is registered before its body is translated, so the body and all later
            // tables of the list resolve it as a common table, not a schema object.
            commonTables_.back().insert(table.Name.Name);
            out << QuoteIdentifier(table.Name.Name);
            if (!table.Columns.empty()) {
                out << "(";
                for (std::size_t c = 0; c < table.Columns.size(); ++c) {
                    out << (c > 0 ? ", " : "") << QuoteIdentifier(table.Columns[c].Name);
                }
                out << ")";
            }
            out << " AS (";
            // A fresh translator writes each body into its own writer, sharing the result, the
            // scope stack and the bind numbering. Its depth is one more, so tables it reads are
            // not added to References or LockedTables.
            TSqlTranslator inner(resolver_, schema_, tokens_);
            inner.result_ = result_;
            inner.commonTables_ = commonTables_;
            inner.bindIndexes_ = bindIndexes_;
            inner.depth_ = depth_ + 1;
            TWriter innerOut;
            inner.WriteQuery(innerOut, *table.Query, false);
            // Inner marks count from the start of innerOut.Sql; adding the current length before
            // appending that text keeps them pointing at the same characters and sorted for
            // SourceAt: with 40 characters written, an inner mark at 7 becomes 47.
            for (TPositionMark mark : innerOut.Marks) {
                mark.SqlOffset += static_cast<int>(out.Sql.size());
                out.Marks.push_back(mark);
            }
            out << innerOut.Sql << ")";
            // Copied back so binds first seen in this body keep their numbers and the next one
            // continues after them.
            bindIndexes_ = inner.bindIndexes_;
        }
        out << " ";
    }
    WriteQueryBody(out, query, topLevel, false);
    if (!query.OrderBy.empty()) {
        out << " ORDER BY ";
        WriteOrderBy(out, query.OrderBy);
    }
    // SQLite needs a LIMIT before any OFFSET, so an OFFSET alone gets LIMIT -1, which SQLite reads
    // as no limit. MAX(0, FLOOR(...)) drops fractions and clamps negatives: FETCH FIRST 2.7 ROWS
    // gives 2, OFFSET -3 gives 0.
    if (query.Fetch || query.Offset) {
        out << " LIMIT ";
        if (query.Fetch) {
            out << "MAX(0, FLOOR(";
            WriteExpr(out, *query.Fetch);
            out << "))";
        } else {
            out << "-1";
        }
        if (query.Offset) {
            out << " OFFSET MAX(0, FLOOR(";
            WriteExpr(out, *query.Offset);
            out << "))";
        }
    }
    // FOR UPDATE is accepted only on the statement's own query; any nested query carrying it
    // raises ORA-01786 after being written.
    if (query.ForUpdate && !topLevel) {
        throw OraError(1786, "FOR UPDATE of this query expression is not allowed", query.Pos.Line,
                       query.Pos.Column);
    }
    commonTables_.pop_back();
}

namespace {

// The most arguments the translation passes to one call of a function: the
// storage engine refuses more than 127.
constexpr std::size_t kOperandsPerCall = 100;

// The precedence of a binary operator written as SQL's own; 0 for the
// comparisons, which do not chain.
int PrecedenceOf(const std::string& op) {
    // Larger numbers bind tighter. WriteOperatorChain drops the parentheses around a left operand
    // only when it has the same nonzero precedence, so a OR b OR c is written flat. "/" and all
    // other operators get 0 and are never flattened.
    if (op == "OR") {
        return 1;
    }
    if (op == "AND") {
        return 2;
    }
    if (op == "+" || op == "-") {
        return 3;
    }
    if (op == "*") {
        return 4;
    }
    return 0;
}

// An expression as GROUP BY compares it: names by their last part, the
// rest by structure.
std::string GroupingKey(const TExpr& expr) {
    // Names reduce to their last part, so E.DEPTNO and DEPTNO give the same key. String literals
    // are quoted, so 'X' does not match a column X. A one-element list is unwrapped, so (DEPTNO)
    // matches DEPTNO. Any other node gives its kind number, its text, its name parts and the keys
    // of its arguments, so equal expressions written alike give equal keys.
    switch (expr.Kind) {
        case TSqlExprKind::Name:
            return expr.Parts.back().Name;
        case TSqlExprKind::Number:
        case TSqlExprKind::Bind:
            return expr.Text;
        case TSqlExprKind::String:
            return "'" + expr.Text + "'";
        case TSqlExprKind::List:
            if (expr.Args.size() == 1) {
                return GroupingKey(*expr.Args[0]);
            }
            break;
        default:
            break;
    }
    std::string key = std::to_string(static_cast<int>(expr.Kind)) + expr.Text + "(";
    for (const TIdent& part : expr.Parts) {
        key += part.Name + ".";
    }
    for (const TExprPtr& arg : expr.Args) {
        key += GroupingKey(*arg) + ",";
    }
    return key + ")";
}

// The same test ContainsAggregate applies, but to this node alone and not its arguments.
bool IsAggregateCall(const TExpr& expr) {
    if (expr.Kind != TSqlExprKind::Function || expr.Over || expr.Parts.size() != 1) {
        return false;
    }
    const TSqlFunctionInfo* info = FindSqlFunction(expr.Parts[0].Name);
    return info != nullptr && info->Aggregate;
}

// Raises ORA-00979 at the first column of Expr that is neither grouped nor
// inside an aggregate.
void CheckGrouped(const TExpr& expr, const std::set<std::string>& keys) {
    // A subtree that matches a GROUP BY key, or is an aggregate call, is accepted whole without
    // looking inside. So COUNT(ENAME) passes though ENAME is not grouped, and with GROUP BY DEPTNO
    // the item DEPTNO + 1 passes through its DEPTNO argument.
    if (keys.count(GroupingKey(expr)) != 0 || IsAggregateCall(expr)) {
        return;
    }
    switch (expr.Kind) {
        case TSqlExprKind::Name: {
            // These pseudo-columns carry no per-row source value, so they may appear ungrouped.
            const bool pseudo =
                expr.Parts.size() == 1 && !expr.Parts[0].Quoted &&
                (expr.Parts[0].Name == "SYSDATE" || expr.Parts[0].Name == "SYSTIMESTAMP" ||
                 expr.Parts[0].Name == "USER" || expr.Parts[0].Name == "UID" ||
                 expr.Parts[0].Name == "LEVEL" || expr.Parts[0].Name == "ROWNUM" ||
                 expr.Parts[0].Name == "CURRENT_DATE" ||
                 expr.Parts[0].Name == "CURRENT_TIMESTAMP" ||
                 expr.Parts[0].Name == "LOCALTIMESTAMP");
            // A sequence reference such as S.NEXTVAL is not a column and passes too.
            const bool sequence = expr.Parts.size() >= 2 && (expr.Parts.back().Name == "NEXTVAL" ||
                                                             expr.Parts.back().Name == "CURRVAL");
            if (!pseudo && !sequence) {
                throw OraError(979, "not a GROUP BY expression", expr.Pos.Line, expr.Pos.Column);
            }
            return;
        }
        // Subqueries and EXISTS are not checked here; a star is refused by the caller before this
        // is reached.
        case TSqlExprKind::Subquery:
        case TSqlExprKind::Exists:
        case TSqlExprKind::Star:
            return;
        default:
            break;
    }
    // Other nodes are fine when each argument and window expression is; the first bare ungrouped
    // column found raises the error.
    for (const TExprPtr& arg : expr.Args) {
        CheckGrouped(*arg, keys);
    }
    if (expr.Over) {
        for (const TExprPtr& e : expr.Over->PartitionBy) {
            CheckGrouped(*e, keys);
        }
        for (const TOrderItem& item : expr.Over->OrderBy) {
            CheckGrouped(*item.Expr, keys);
        }
    }
}

// Uses the same test as WriteBlock: a top-level AND-ed comparison with ROWNUM on either side,
// which WriteBlock turns into a LIMIT.
bool BlockHasRownumLimit(const TQueryBlock& block) {
    std::vector<const TExpr*> conjuncts;
    SplitConjuncts(block.Where.get(), conjuncts);
    for (const TExpr* c : conjuncts) {
        if (c->Kind == TSqlExprKind::Binary && (IsRownum(*c->Args[0]) || IsRownum(*c->Args[1]))) {
            return true;
        }
    }
    return false;
}

// A query that cannot stand as a member of a SQLite compound select.
bool NeedsWrapping(const TQuery& query) {
    // A member of a SQLite compound cannot carry its own WITH, ORDER BY or LIMIT. A parenthesized
    // query may hold any of them, and a ROWNUM condition produces a LIMIT, so all of these are
    // wrapped as SELECT * FROM (...).
    if (!query.With.empty() || !query.OrderBy.empty() || query.Fetch || query.Offset ||
        query.Inner) {
        return true;
    }
    if (query.Block) {
        return BlockHasRownumLimit(*query.Block);
    }
    return false;
}

}  // namespace

// A block is written directly and a parenthesized query is written as a full query with its own
// scope. Otherwise this is a set operation with Left and Right.
void TSqlTranslator::WriteQueryBody(TWriter& out, const TQuery& query, bool topLevel,
                                    bool asCompoundMember) {
    if (asCompoundMember && NeedsWrapping(query)) {
        out << "SELECT * FROM (";
        WriteQuery(out, query, false);
        out << ")";
        return;
    }
    if (query.Block) {
        WriteBlock(out, *query.Block, topLevel, &query);
        return;
    }
    if (query.Inner) {
        WriteQuery(out, *query.Inner, topLevel);
        return;
    }
    // A set operation: the left side may be a compound itself, the right
    // side must be a simple select.
    WriteQueryBody(out, *query.Left, topLevel, query.Left->Block == nullptr && !query.Left->Left);
    // Oracle's MINUS is SQLite's EXCEPT; other set operators pass through as written.
    const std::string op = query.SetOperator == "MINUS" ? "EXCEPT" : query.SetOperator;
    out << " " << op << " ";
    // A compound on the right must stay grouped: written flat, a UNION (b MINUS c) would read as
    // (a UNION b) EXCEPT c.
    if (query.Right->Left) {
        out << "SELECT * FROM (";
        WriteQuery(out, *query.Right, false);
        out << ")";
    } else {
        WriteQueryBody(out, *query.Right, false, true);
    }
}

// CONNECT BY blocks have their own writer. Without one, ORDER SIBLINGS BY has nothing to order by
// and raises ORA-30929.
void TSqlTranslator::WriteBlock(TWriter& out, const TQueryBlock& block, bool topLevel,
                                const TQuery* owner) {
    if (block.ConnectBy) {
        WriteHierarchicalBlock(out, block, topLevel);
        return;
    }
    if (!block.OrderSiblingsBy.empty()) {
        throw OraError(30929, "ORDER SIBLINGS BY clause not allowed here", block.Pos.Line,
                       block.Pos.Column);
    }
    // ROWNUM comparisons among the top-level conditions become a LIMIT.
    std::vector<const TExpr*> conjuncts;
    SplitConjuncts(block.Where.get(), conjuncts);
    std::vector<std::function<void(TWriter&)>> limits;
    std::vector<const TExpr*> rest;
    bool noRows = false;
    // Each top-level condition is either a ROWNUM comparison, which becomes a limit or no
    // condition at all, or a plain condition kept in Rest; ROWNUM anywhere else is refused.
    for (const TExpr* c : conjuncts) {
        if (c->Kind == TSqlExprKind::Binary && (IsRownum(*c->Args[0]) || IsRownum(*c->Args[1]))) {
            std::string op = c->Text;
            const TExpr* bound = c->Args[1].get();
            if (IsRownum(*c->Args[1])) {
                bound = c->Args[0].get();
                // «5 > ROWNUM» is «ROWNUM < 5».
                if (op == ">") {
                    op = "<";
                } else if (op == ">=") {
                    op = "<=";
                } else if (op == "<") {
                    op = ">";
                } else if (op == "<=") {
                    op = ">=";
                }
            }
            // The bound must not itself use ROWNUM, so ROWNUM < ROWNUM + 1 is refused.
            if (ContainsRownum(*bound)) {
                throw NotSupportedAt("this ROWNUM condition",
                                     tokens_[static_cast<std::size_t>(c->FirstToken)]);
            }
            // ROWNUM < n allows CEIL(n) - 1 rows and ROWNUM <= n allows FLOOR(n), both clamped at
            // 0: ROWNUM < 3.5 gives 4 - 1 = 3 rows, ROWNUM <= 2.5 gives 2, ROWNUM < 0 gives 0. The
            // bound is written later, when the LIMIT is.
            if (op == "<" || op == "<=") {
                limits.push_back([this, bound, op](TWriter& w) {
                    w << (op == "<" ? "MAX(0, CEIL(" : "MAX(0, FLOOR(");
                    WriteExpr(w, *bound);
                    w << (op == "<" ? ") - 1)" : "))");
                });
            } else if (op == "=" && bound->Kind == TSqlExprKind::Number && bound->Text == "1") {
                limits.push_back([](TWriter& w) { w << "1"; });
            } else if ((op == ">" && bound->Kind == TSqlExprKind::Number && bound->Text == "0") ||
                       (op == ">=" && bound->Kind == TSqlExprKind::Number && bound->Text == "1")) {
                // Always true.
            } else if (op == "=" || op == ">" || op == ">=") {
                // ROWNUM = 2, ROWNUM > 1: no row ever qualifies.
                noRows = true;
            } else {
                // Any other operator with ROWNUM is refused.
                throw NotSupportedAt("this ROWNUM condition",
                                     tokens_[static_cast<std::size_t>(c->FirstToken)]);
            }
        } else {
            if (ContainsRownum(*c)) {
                throw NotSupportedAt("ROWNUM in this condition",
                                     tokens_[static_cast<std::size_t>(c->FirstToken)]);
            }
            rest.push_back(c);
        }
    }
    // One impossible condition overrides all others: the block becomes LIMIT 0 whatever else it
    // asks.
    if (noRows) {
        limits.clear();
        limits.push_back([](TWriter& w) { w << "0"; });
    }
    // Several limits combine with MIN: ROWNUM < 10 AND ROWNUM <= 3 gives LIMIT MIN(MAX(0, CEIL(10)
    // - 1), MAX(0, FLOOR(3))), which is 3.
    auto writeLimit = [&](TWriter& w) {
        w << " LIMIT ";
        if (limits.size() == 1) {
            limits[0](w);
            return;
        }
        w << "MIN(";
        for (std::size_t i = 0; i < limits.size(); ++i) {
            if (i > 0) {
                w << ", ";
            }
            limits[i](w);
        }
        w << ")";
    };
    // Joins the conditions with AND without extra parentheses; WriteExpr already writes
    // comparisons, AND and OR inside parentheses, so each condition keeps its meaning.
    auto writeRest = [&](TWriter& w, const std::vector<const TExpr*>& conditions) {
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            if (i > 0) {
                w << " AND ";
            }
            WriteExpr(w, *conditions[i]);
        }
    };
    // Aggregated means output rows need not map one-to-one to source rows (DISTINCT, GROUP BY,
    // HAVING or an aggregate in the select list). Grouped leaves out DISTINCT, which alone does
    // not require columns to be grouped.
    bool aggregated = block.Distinct || !block.GroupBy.empty() || block.Having;
    bool grouped = !block.GroupBy.empty() || block.Having;
    for (const TSelectItem& item : block.Items) {
        aggregated = aggregated || ContainsAggregate(*item.Expr);
        grouped = grouped || ContainsAggregate(*item.Expr);
    }
    if (grouped) {
        // Oracle's rule that SQLite does not make: every column of a grouped
        // query is grouped or aggregated.
        std::set<std::string> keys;
        // With no GROUP BY but an aggregate in the list, the key set is empty, so each bare column
        // raises ORA-00979, as in SELECT ENAME, COUNT(*) FROM EMP.
        for (const TExprPtr& key : block.GroupBy) {
            keys.insert(GroupingKey(*key));
        }
        for (const TSelectItem& item : block.Items) {
            // A star cannot be checked column by column, so a grouped query refuses it outright.
            if (item.Expr->Kind == TSqlExprKind::Star) {
                throw OraError(979, "not a GROUP BY expression", item.Expr->Pos.Line,
                               item.Expr->Pos.Column);
            }
            CheckGrouped(*item.Expr, keys);
        }
        if (block.Having) {
            CheckGrouped(*block.Having, keys);
        }
    }
    // The enclosing query sorts or fetches these rows, so a LIMIT written after this block would
    // cut them too late.
    const bool ownerSorts =
        owner != nullptr && (!owner->OrderBy.empty() || owner->Fetch || owner->Offset);
    // Tested ahead of writing because a limit moved inside a subquery cannot also carry (+) joins.
    const bool hasOuterJoins = std::any_of(rest.begin(), rest.end(), [](const TExpr* c) {
        return OuterJoinQualifier(*c).has_value();
    });

    out << "SELECT ";
    if (block.Distinct) {
        out << "DISTINCT ";
    }
    WriteSelectList(out, block, topLevel);
    out << " FROM ";
    // Oracle numbers rows as they are read, before grouping, DISTINCT and sorting, so the limit
    // must cut the source first: SELECT * FROM EMP WHERE ROWNUM <= 3 ORDER BY SAL sorts the first
    // three rows read, not the three lowest salaries.
    const bool limitInside = !limits.empty() && (aggregated || ownerSorts);
    if (limitInside) {
        // The rows are numbered before grouping and sorting: cut the
        // source before them.
        if (block.From.size() != 1 || block.From[0]->Kind == TTableRefKind::Join || hasOuterJoins) {
            throw NotSupported("ROWNUM with several tables and GROUP BY, DISTINCT or ORDER BY");
        }
        const TTableRef& ref = *block.From[0];
        const std::string alias = ExposedName(ref);
        // Materialized, so that SQLite takes the first rows as they come
        // instead of the ones the outer ORDER BY would put first.
        out << "(WITH \"QM$ROWS\" AS MATERIALIZED (SELECT * FROM ";
        // The remaining conditions go inside, with the limit, because ROWNUM counts only rows that
        // have passed WHERE.
        WriteTableRef(out, ref);
        if (!rest.empty()) {
            out << " WHERE ";
            writeRest(out, rest);
        }
        writeLimit(out);
        out << ") SELECT * FROM \"QM$ROWS\")";
        // The cut rows are exposed under the source's own name, so references like EMP.SAL in the
        // select list still resolve.
        if (!alias.empty()) {
            out << " AS " << QuoteIdentifier(alias);
        }
    } else {
        // Oracle's (+) outer joins become LEFT JOINs.
        std::map<std::string, std::vector<const TExpr*>> joinConditions;
        std::vector<const TExpr*> where;
        for (const TExpr* c : rest) {
            if (auto qualifier = OuterJoinQualifier(*c)) {
                joinConditions[*qualifier].push_back(c);
            } else {
                where.push_back(c);
            }
        }
        // Tables named by a (+) qualifier leave the comma list and follow it as LEFT JOINs with
        // their conditions as ON: FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO(+) becomes the
        // source of E, then LEFT JOIN the source of D ON that condition.
        std::vector<const TTableRef*> optional;
        bool first = true;
        for (const TTableRefPtr& ref : block.From) {
            // A table matches by exposed name, so with an alias the (+) qualifier must use the
            // alias; join items are never made optional.
            if (ref->Kind != TTableRefKind::Join && joinConditions.count(ExposedName(*ref)) != 0) {
                optional.push_back(ref.get());
                continue;
            }
            if (!first) {
                out << ", ";
            }
            first = false;
            WriteTableRef(out, *ref);
        }
        // If every table is outer-joined, none is left to join to.
        if (first && !optional.empty()) {
            throw OraError(1416, "two tables cannot be outer-joined to each other");
        }
        for (const TTableRef* ref : optional) {
            out << " LEFT JOIN ";
            WriteTableRef(out, *ref);
            out << " ON ";
            writeRest(out, joinConditions[ExposedName(*ref)]);
            // Erased once used, so whatever remains after the loop names no table of this FROM
            // list.
            joinConditions.erase(ExposedName(*ref));
        }
        // A (+) qualifier that matches no table raises ORA-00904 on the first such name, in map
        // order.
        if (!joinConditions.empty()) {
            throw OraError(904, QuotedName(joinConditions.begin()->first) + ": invalid identifier");
        }
        if (!where.empty()) {
            out << " WHERE ";
            writeRest(out, where);
        }
    }
    if (!block.GroupBy.empty()) {
        out << " GROUP BY ";
        for (std::size_t i = 0; i < block.GroupBy.size(); ++i) {
            if (i > 0) {
                out << ", ";
            }
            WriteExpr(out, *block.GroupBy[i]);
        }
    }
    if (block.Having) {
        out << " HAVING ";
        WriteExpr(out, *block.Having);
    }
    // A limit not moved inside goes last, after any GROUP BY and HAVING.
    if (!limits.empty() && !limitInside) {
        writeLimit(out);
    }
}

void TSqlTranslator::WriteSelectList(TWriter& out, const TQueryBlock& block, bool topLevel) {
    // Forced names come from WriteQuantified and apply only to the top-level block of that
    // subquery, which must have exactly as many items. A star counts as one more than needed, so
    // it always raises ORA-00913.
    const bool forced = topLevel && !forcedNames_.empty();
    if (forced) {
        std::size_t count = 0;
        for (const TSelectItem& item : block.Items) {
            if (item.Expr->Kind == TSqlExprKind::Star) {
                count = forcedNames_.size() + 1;
                break;
            }
            ++count;
        }
        if (count < forcedNames_.size()) {
            throw OraError(947, "not enough values", block.Pos.Line, block.Pos.Column);
        }
        if (count > forcedNames_.size()) {
            throw OraError(913, "too many values", block.Pos.Line, block.Pos.Column);
        }
    }
    for (std::size_t i = 0; i < block.Items.size(); ++i) {
        const TSelectItem& item = block.Items[i];
        if (i > 0) {
            out << ", ";
        }
        if (item.Expr->Kind == TSqlExprKind::Star && hierarchy_ != nullptr &&
            hierarchy_->Phase == THierarchy::TPhase::Outer) {
            // The hierarchy's own columns stay hidden.
            const std::vector<std::string>& columns = hierarchyColumns_;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                out << (c > 0 ? ", " : "") << hierarchy_->Alias << "."
                    << QuoteIdentifier(columns[c]);
            }
            continue;
        }
        WriteExpr(out, *item.Expr);
        if (item.Expr->Kind == TSqlExprKind::Star) {
            continue;
        }
        // Each expression is named by its Oracle heading or forced name, so SQLite's column names
        // match what Oracle would show; a star keeps the names of its columns.
        out << " AS " << QuoteIdentifier(forced ? forcedNames_[i] : Heading(item));
    }
    // The rowid column is added only for a top-level, non-hierarchical, outermost query over one
    // named table that is not a table function, and only once per result: the flag keeps a later
    // block, such as a second compound branch, from adding another.
    if (topLevel && rowidColumn_ && hierarchy_ == nullptr && depth_ == 0 &&
        block.From.size() == 1 && block.From[0]->Kind == TTableRefKind::Named &&
        !block.From[0]->TableFunction && result_ != nullptr && !result_->RowidColumn) {
        out << ", " << QuoteIdentifier(ExposedName(*block.From[0])) << ".rowid AS "
            << QuoteIdentifier(kRowidHeading);
        result_->RowidColumn = true;
    }
}

void TSqlTranslator::WriteOrderBy(TWriter& out, const std::vector<TOrderItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TOrderItem& item = items[i];
        if (i > 0) {
            out << ", ";
        }
        WriteExpr(out, *item.Expr);
        out << (item.Descending ? " DESC" : " ASC");
        // Oracle sorts Nulls as the largest values.
        const bool nullsFirst = item.NullsFirst.value_or(item.Descending);
        out << (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
    }
}

// Order of lookup: a table function, then a WITH name from the innermost scope outward, then the
// resolver. Quoted and unquoted single names are checked against the same set, as WITH names are
// stored in the form Oracle keeps them.
std::string TSqlTranslator::TableSource(const TTableRef& ref) {
    if (ref.TableFunction) {
        return TableFunctionSource(ref);
    }
    if (ref.Name.size() == 1 && !ref.Name[0].Quoted) {
        for (auto scope = commonTables_.rbegin(); scope != commonTables_.rend(); ++scope) {
            if (scope->count(ref.Name[0].Name) != 0) {
                return QuoteIdentifier(ref.Name[0].Name);
            }
        }
    }
    if (ref.Name.size() == 1 && ref.Name[0].Quoted) {
        for (auto scope = commonTables_.rbegin(); scope != commonTables_.rend(); ++scope) {
            if (scope->count(ref.Name[0].Name) != 0) {
                return QuoteIdentifier(ref.Name[0].Name);
            }
        }
    }
    // The resolver reports in Via the objects it went through to reach the table; at depth 0 they
    // and the table or view are recorded as references of the statement.
    std::vector<TReferencedObject> via;
    const TResolvedTable table = resolver_.ResolveTable(ref.Name, schema_, via);
    if (depth_ == 0) {
        for (const TReferencedObject& object : via) {
            result_->References.insert(object);
        }
        if (table.Kind == TResolvedTable::TKind::Table ||
            table.Kind == TResolvedTable::TKind::View) {
            result_->References.insert(
                TReferencedObject{table.Owner, table.Name, table.ObjectType, table.ObjectId});
        }
    }
    switch (table.Kind) {
        // A base table is recorded for locking only at depth 0, but its source entry is recorded
        // at any depth where there is a result.
        case TResolvedTable::TKind::Table:
            if (result_ != nullptr && depth_ == 0) {
                result_->LockedTables.insert(table.SqlName);
            }
            if (result_ != nullptr) {
                result_->Sources.push_back(TPlanSource{ExposedName(ref), table.Owner, table.Name,
                                                       table.SqlName, table.ObjectId});
            }
            return table.SqlName;
        case TResolvedTable::TKind::Dictionary:
            return table.SqlName;
        // DUAL becomes a one-row subquery with the single column DUMMY holding 'X'.
        case TResolvedTable::TKind::Dual:
            return "(SELECT 'X' AS \"DUMMY\")";
        // A view is inlined as its query text in parentheses, so SQLite reads its rows in place.
        case TResolvedTable::TKind::View:
            return "(" + resolver_.ViewQuery(table) + ")";
    }
    return table.SqlName;
}

// Only DBMS_XPLAN.DISPLAY is accepted as a table function, optionally qualified by SYS. Its
// literal arguments are stored in result_->PlanDisplay, and the rows come from the plan output
// table ordered by rowid, so they keep the order they were written in.
std::string TSqlTranslator::TableFunctionSource(const TTableRef& ref) {
    std::vector<std::string> parts;
    for (const TIdent& part : ref.Name) {
        parts.push_back(part.Name);
    }
    if (parts.size() == 3 && parts[0] == "SYS") {
        parts.erase(parts.begin());
    }
    if (parts != std::vector<std::string>{"DBMS_XPLAN", "DISPLAY"}) {
        std::string name;
        for (const std::string& part : parts) {
            name += (name.empty() ? "" : ".") + part;
        }
        throw OraError(
            3001,
            "unimplemented feature: TABLE(" + name + ") in FROM is not supported by the sandbox",
            ref.Pos.Line, ref.Pos.Column);
    }
    // The arguments are read before the query runs: literals only.
    TPlanDisplayCall call;
    // The two arrays run in parallel: a positional argument fills the parameter at its position, a
    // named one the parameter with its name. So DISPLAY(NULL, NULL, 'BASIC') and DISPLAY(FORMAT =>
    // 'BASIC') both set only Format.
    std::optional<std::string>* targets[] = {&call.TableName, &call.StatementId, &call.Format};
    constexpr std::string_view kParameters[] = {"TABLE_NAME", "STATEMENT_ID", "FORMAT"};
    for (std::size_t i = 0; i < ref.Arguments.size(); ++i) {
        const TExpr& argument = *ref.Arguments[i];
        std::size_t parameter = i;
        if (!ref.ArgumentNames[i].empty()) {
            parameter =
                std::find(std::begin(kParameters), std::end(kParameters), ref.ArgumentNames[i]) -
                std::begin(kParameters);
            if (parameter == std::size(kParameters)) {
                throw OraError(3001,
                               "unimplemented feature: DBMS_XPLAN.DISPLAY parameter " +
                                   ref.ArgumentNames[i] + " is not supported by the sandbox",
                               argument.Pos.Line, argument.Pos.Column);
            }
        } else if (i >= std::size(kParameters)) {
            throw OraError(3001,
                           "unimplemented feature: DBMS_XPLAN.DISPLAY with more than 3 arguments "
                           "is not supported by the sandbox",
                           ref.Pos.Line, ref.Pos.Column);
        }
        if (argument.Kind == TSqlExprKind::String) {
            // An empty literal is Null in Oracle, so it leaves the parameter unset, just as NULL
            // does.
            if (!argument.Text.empty()) {
                *targets[parameter] = argument.Text;
            }
        } else if (argument.Kind != TSqlExprKind::Null) {
            throw OraError(3001,
                           "unimplemented feature: DBMS_XPLAN.DISPLAY arguments other than text "
                           "literals are not supported by the sandbox",
                           argument.Pos.Line, argument.Pos.Column);
        }
    }
    if (result_ != nullptr) {
        result_->PlanDisplay = call;
    }
    return "(SELECT \"PLAN_TABLE_OUTPUT\" FROM " + std::string(kPlanOutputSqlName) +
           " ORDER BY rowid)";
}

void TSqlTranslator::WriteTableRef(TWriter& out, const TTableRef& ref) {
    switch (ref.Kind) {
        case TTableRefKind::Named: {
            // A named source is always given its exposed name as an alias, so columns qualified by
            // table name or alias resolve even when the source is a subquery.
            out.Mark(ref.Pos);
            out << TableSource(ref);
            out << " AS " << QuoteIdentifier(ExposedName(ref));
            return;
        }
        case TTableRefKind::Subquery: {
            // The hierarchy is cleared while the subquery is written, so its columns and LEVEL are
            // not rewritten for the enclosing CONNECT BY; it is restored afterward.
            THierarchy* saved = hierarchy_;
            hierarchy_ = nullptr;
            out << "(";
            WriteQuery(out, *ref.Query, false);
            out << ")";
            hierarchy_ = saved;
            if (ref.Alias) {
                out << " AS " << QuoteIdentifier(ref.Alias->Name);
            }
            return;
        }
        case TTableRefKind::Join: {
            WriteTableRef(out, *ref.Left);
            out << " ";
            if (ref.Natural) {
                out << "NATURAL ";
            }
            // INNER is written as plain JOIN; any other join type text is written before JOIN as
            // given.
            out << (ref.JoinType == "INNER" ? "JOIN" : ref.JoinType + " JOIN") << " ";
            WriteTableRef(out, *ref.Right);
            // ON wins over USING; a join with neither, such as a NATURAL join, gets no condition.
            if (ref.On) {
                out << " ON ";
                WriteExpr(out, *ref.On);
            } else if (!ref.Using.empty()) {
                out << " USING (";
                for (std::size_t i = 0; i < ref.Using.size(); ++i) {
                    out << (i > 0 ? ", " : "") << QuoteIdentifier(ref.Using[i].Name);
                }
                out << ")";
            }
            return;
        }
    }
}

// ---- Expressions ----

void TSqlTranslator::WriteExpr(TWriter& out, const TExpr& expr) {
    switch (expr.Kind) {
        case TSqlExprKind::Number:
            out.Mark(expr.Pos);
            // Only exact literals pass, and they are written exactly as typed.
            if (const auto number = ParseDecimal(expr.Text); number && !number->IsExact()) {
                // SQLite would keep it as a double, changed in its last digits.
                throw InexactNumberError(expr.Text, expr.Pos.Line, expr.Pos.Column);
            }
            out << expr.Text;
            return;
        case TSqlExprKind::String:
            out.Mark(expr.Pos);
            // An empty text is Null in Oracle.
            out << (expr.Text.empty() ? std::string("NULL") : QuoteLiteral(expr.Text));
            return;
        case TSqlExprKind::Null:
            out << "NULL";
            return;
        case TSqlExprKind::DateLiteral:
            out.Mark(expr.Pos);
            // The date becomes its canonical stored text, so it compares as text against stored
            // dates.
            out << QuoteLiteral(CanonicalDateLiteral(expr));
            return;
        case TSqlExprKind::Bind: {
            out.Mark(expr.Pos);
            // Each distinct bind name gets the next number on first use and keeps it: :A + :B + :A
            // is written ?1, ?2, ?1, so one value serves every use. Nested translators carry the
            // numbering on and copy it back.
            auto found = bindIndexes_.find(expr.Text);
            if (found == bindIndexes_.end()) {
                found = bindIndexes_.emplace(expr.Text, static_cast<int>(bindIndexes_.size()) + 1)
                            .first;
            }
            out << "?" << std::to_string(found->second);
            return;
        }
        case TSqlExprKind::Name:
            WriteName(out, expr);
            return;
        // A qualified star keeps only the last qualifier part, matching the alias WriteTableRef
        // gives each source.
        case TSqlExprKind::Star:
            if (expr.Parts.empty()) {
                out << "*";
            } else {
                out << QuoteIdentifier(expr.Parts.back().Name) << ".*";
            }
            return;
        case TSqlExprKind::Unary:
            // PRIOR is valid only while the recursive step is written; InPrior is saved and
            // restored so that only names inside its operand refer to the parent row.
            if (expr.Text == "PRIOR") {
                if (hierarchy_ == nullptr || hierarchy_->Phase != THierarchy::TPhase::Recursive) {
                    throw OraError(976, "Specified pseudocolumn or operator not allowed here.",
                                   expr.Pos.Line, expr.Pos.Column);
                }
                const bool saved = hierarchy_->InPrior;
                hierarchy_->InPrior = true;
                out << "(";
                WriteExpr(out, *expr.Args[0]);
                out << ")";
                hierarchy_->InPrior = saved;
                return;
            }
            if (expr.Text == "CONNECT_BY_ROOT") {
                // ExtraIndex finds this exact expression among the extra columns the hierarchy
                // computes; the outer query then reads that column, QM$X followed by its index,
                // from the hierarchy's alias.
                const int index = hierarchy_ != nullptr ? hierarchy_->ExtraIndex(&expr) : -1;
                if (index < 0 || hierarchy_->Phase != THierarchy::TPhase::Outer) {
                    throw OraError(976, "Specified pseudocolumn or operator not allowed here.",
                                   expr.Pos.Line, expr.Pos.Column);
                }
                out << hierarchy_->Alias << ".\"QM$X" << std::to_string(index) << "\"";
                return;
            }
            if (expr.Text == "NOT") {
                out << "(NOT ";
                WriteExpr(out, *expr.Args[0]);
                out << ")";
                return;
            }
            // A unary plus changes nothing and is dropped.
            if (expr.Text == "+") {
                WriteExpr(out, *expr.Args[0]);
                return;
            }
            out << "(- ";
            WriteExpr(out, *expr.Args[0]);
            out << ")";
            return;
        case TSqlExprKind::Binary:
            WriteBinary(out, expr);
            return;
        case TSqlExprKind::Function:
            WriteFunction(out, expr);
            return;
        case TSqlExprKind::Case: {
            out << "CASE";
            std::size_t i = 0;
            // Args hold an optional operand, then WHEN and THEN pairs, then an optional ELSE. For
            // CASE x WHEN 1 THEN 'a' ELSE 'b' END they are x, 1, 'a', 'b': the pairs start at 1
            // and end before the ELSE at 3, giving one pair.
            if (expr.HasOperand) {
                out << " ";
                WriteExpr(out, *expr.Args[0]);
                i = 1;
            }
            const std::size_t end = expr.Args.size() - (expr.HasElse ? 1 : 0);
            for (; i + 1 < end + 1 && i < end; i += 2) {
                out << " WHEN ";
                WriteExpr(out, *expr.Args[i]);
                out << " THEN ";
                WriteExpr(out, *expr.Args[i + 1]);
            }
            if (expr.HasElse) {
                out << " ELSE ";
                WriteExpr(out, *expr.Args.back());
            }
            out << " END";
            return;
        }
        case TSqlExprKind::Cast: {
            // The type name is checked with FromSqliteType (unknown names raise ORA-00902), and
            // the call gets the SQLite type name as its second argument.
            const auto type = FromSqliteType(expr.TypeName);
            if (!type) {
                throw OraError(902, "invalid datatype", expr.Pos.Line, expr.Pos.Column);
            }
            out << "QM_CAST(";
            WriteExpr(out, *expr.Args[0]);
            out << ", " << QuoteLiteral(type->SqliteType()) << ")";
            return;
        }
        case TSqlExprKind::Extract:
            // The field name goes first, as a text literal, and the value second.
            out << "QM_EXTRACT(" << QuoteLiteral(expr.Text) << ", ";
            WriteExpr(out, *expr.Args[0]);
            out << ")";
            return;
        case TSqlExprKind::Trim:
            // The source is the last argument and is written first; a trim set, when given, is the
            // first argument and is written second, with the mode text from expr.Text at the
            // front.
            out << "QM_TRIM(" << QuoteLiteral(expr.Text) << ", ";
            WriteExpr(out, *expr.Args.back());
            if (expr.Args.size() > 1) {
                out << ", ";
                WriteExpr(out, *expr.Args[0]);
            }
            out << ")";
            return;
        case TSqlExprKind::Subquery:
        case TSqlExprKind::Exists: {
            // A subquery is written without the hierarchy context, which is restored afterward.
            THierarchy* saved = hierarchy_;
            hierarchy_ = nullptr;
            out << (expr.Kind == TSqlExprKind::Exists ? "EXISTS (" : "(");
            WriteQuery(out, *expr.Query, false);
            out << ")";
            hierarchy_ = saved;
            return;
        }
        case TSqlExprKind::In: {
            out << "(";
            const TExpr& left = *expr.Args[0];
            WriteExpr(out, left);
            out << (expr.Negated ? " NOT IN (" : " IN (");
            if (expr.Query) {
                THierarchy* saved = hierarchy_;
                hierarchy_ = nullptr;
                WriteQuery(out, *expr.Query, false);
                hierarchy_ = saved;
            } else {
                // A row on the left needs its values as rows: (A, B) IN ((1, 2), (3, 4)) becomes
                // ((A, B) IN (VALUES (1, 2), (3, 4))).
                const bool rows = left.Kind == TSqlExprKind::List && left.Args.size() > 1;
                if (rows) {
                    out << "VALUES ";
                }
                for (std::size_t i = 1; i < expr.Args.size(); ++i) {
                    if (i > 1) {
                        out << ", ";
                    }
                    WriteExpr(out, *expr.Args[i]);
                }
            }
            out << "))";
            return;
        }
        case TSqlExprKind::Between:
            out << "(";
            WriteExpr(out, *expr.Args[0]);
            out << (expr.Negated ? " NOT BETWEEN " : " BETWEEN ");
            WriteExpr(out, *expr.Args[1]);
            out << " AND ";
            WriteExpr(out, *expr.Args[2]);
            out << ")";
            return;
        case TSqlExprKind::Like:
            out << "(";
            WriteExpr(out, *expr.Args[0]);
            out << (expr.Negated ? " NOT LIKE " : " LIKE ");
            WriteExpr(out, *expr.Args[1]);
            if (expr.Args.size() > 2) {
                out << " ESCAPE ";
                WriteExpr(out, *expr.Args[2]);
            }
            out << ")";
            return;
        case TSqlExprKind::IsNull:
            out << "(";
            WriteExpr(out, *expr.Args[0]);
            out << (expr.Negated ? " IS NOT NULL)" : " IS NULL)");
            return;
        case TSqlExprKind::Quantified:
            WriteQuantified(out, expr);
            return;
        case TSqlExprKind::List:
            // Nested one-element parentheses collapse to a single pair; lists of several elements
            // keep theirs.
            if (expr.Args.size() == 1 && expr.Args[0]->Kind == TSqlExprKind::List &&
                expr.Args[0]->Args.size() == 1) {
                // ((x)) is (x): redundant parentheses cost the engine's parser stack.
                WriteExpr(out, *expr.Args[0]);
                return;
            }
            out << "(";
            for (std::size_t i = 0; i < expr.Args.size(); ++i) {
                if (i > 0) {
                    out << ", ";
                }
                WriteExpr(out, *expr.Args[i]);
            }
            out << ")";
            return;
    }
}

void TSqlTranslator::WriteName(TWriter& out, const TExpr& expr) {
    const std::vector<TIdent>& parts = expr.Parts;
    out.Mark(expr.Pos);
    // The pseudo-columns apply only to single unquoted names, so a quoted "USER" is an ordinary
    // column.
    if (parts.size() == 1 && !parts[0].Quoted) {
        const std::string& name = parts[0].Name;
        if (name == "SYSDATE" || name == "CURRENT_DATE") {
            out << "QM_SYSDATE()";
            return;
        }
        if (name == "SYSTIMESTAMP" || name == "CURRENT_TIMESTAMP" || name == "LOCALTIMESTAMP") {
            out << "QM_SYSTIMESTAMP()";
            return;
        }
        if (name == "USER") {
            out << "QM_USER()";
            return;
        }
        if (name == "UID") {
            out << "QM_UID()";
            return;
        }
        // ROWNUM outside a limiting WHERE condition numbers the rows of the result as SQLite
        // produces them.
        if (name == "ROWNUM") {
            out << "ROW_NUMBER() OVER ()";
            return;
        }
        // LEVEL depends on the part being written: anchor rows are level 1, each recursive row is
        // one more than its parent row under kPrior, and the outer query reads the stored
        // QM$LEVEL.
        if (name == "LEVEL") {
            if (hierarchy_ == nullptr) {
                throw OraError(1788, "CONNECT BY clause required in this query block",
                               expr.Pos.Line, expr.Pos.Column);
            }
            switch (hierarchy_->Phase) {
                case THierarchy::TPhase::Anchor:
                    out << "1";
                    return;
                case THierarchy::TPhase::Recursive:
                    out << "(" << kPrior << ".\"QM$LEVEL\" + 1)";
                    return;
                case THierarchy::TPhase::Outer:
                    out << hierarchy_->Alias << ".\"QM$LEVEL\"";
                    return;
            }
        }
        if (name == "ROWID") {
            out << "rowid";
            return;
        }
        if (name == "NULL") {
            out << "NULL";
            return;
        }
    }
    // seq.NEXTVAL, owner.seq.CURRVAL
    if (parts.size() >= 2 && parts.size() <= 3 && !parts.back().Quoted &&
        (parts.back().Name == "NEXTVAL" || parts.back().Name == "CURRVAL")) {
        std::vector<TIdent> name(parts.begin(), parts.end() - 1);
        const TReferencedObject sequence = resolver_.ResolveSequence(name, schema_);
        if (depth_ == 0) {
            result_->References.insert(sequence);
        }
        out << (parts.back().Name == "NEXTVAL" ? "QM_NEXTVAL(" : "QM_CURRVAL(")
            << QuoteLiteral(sequence.Owner) << ", " << QuoteLiteral(sequence.Name) << ")";
        return;
    }
    // Beyond owner.table.column a name cannot be a column and raises ORA-00904.
    if (parts.size() > 3) {
        throw OraError(904, QuotedName(parts.back().Name) + ": invalid identifier", expr.Pos.Line,
                       expr.Pos.Column);
    }
    const TIdent& column = parts.back();
    const bool isRowid = !column.Quoted && column.Name == "ROWID";
    const std::string columnSql = isRowid ? std::string("rowid") : QuoteIdentifier(column.Name);
    // While the anchor or recursive step is written, an unqualified column or one qualified by the
    // source's alias (compared in quoted form) belongs to the hierarchy's row, or under PRIOR to
    // the parent row kPrior.
    if (hierarchy_ != nullptr && hierarchy_->Phase != THierarchy::TPhase::Outer) {
        // Inside the hierarchy's own parts, columns of the source belong to
        // the row being added or, under PRIOR, to its parent.
        const std::string source = hierarchy_->Alias;
        const bool ownColumn =
            parts.size() == 1 || QuoteIdentifier(parts[parts.size() - 2].Name) == source;
        if (ownColumn) {
            out << (hierarchy_->InPrior ? std::string(kPrior) : source) << "." << columnSql;
            return;
        }
    }
    // Only the part before the column is kept, so SCOTT.EMP.SAL is written "EMP"."SAL", matching
    // the alias each source is given.
    if (parts.size() >= 2) {
        out << QuoteIdentifier(parts[parts.size() - 2].Name) << ".";
    }
    out << columnSql;
}

void TSqlTranslator::WriteBinary(TWriter& out, const TExpr& expr) {
    const std::string& op = expr.Text;
    if (op == "||") {
        // Flatten a chain of concatenations into one call.
        std::vector<const TExpr*> operands;
        // Flattens nested concatenations on both sides, so a || (b || c) also becomes one list of
        // three operands.
        std::function<void(const TExpr&)> gather = [&](const TExpr& e) {
            if (e.Kind == TSqlExprKind::Binary && e.Text == "||") {
                gather(*e.Args[0]);
                gather(*e.Args[1]);
            } else {
                operands.push_back(&e);
            }
        };
        gather(expr);
        // A call takes only so many arguments: the operands past them go to
        // a concatenation in the last argument's place.
        std::size_t calls = 0;
        // Each call takes up to 99 operands, and the next call opens as its last argument: 250
        // operands give calls starting at 0, 99 and 198 with 99, 99 and 52 operands, none of them
        // over 100 arguments, and all calls are closed together at the end.
        for (std::size_t first = 0; first < operands.size(); first += kOperandsPerCall - 1) {
            out << (first > 0 ? ", " : "") << "QM_CONCAT(";
            ++calls;
            const std::size_t last = std::min(operands.size(), first + kOperandsPerCall - 1);
            for (std::size_t i = first; i < last; ++i) {
                if (i > first) {
                    out << ", ";
                }
                WriteExpr(out, *operands[i]);
            }
        }
        for (std::size_t i = 0; i < calls; ++i) {
            out << ")";
        }
        return;
    }
    // Arithmetic on decimal digits, with Oracle's date rules (see
    // DecimalArithmetic.h): SQLite's own operators would compute in doubles.
    const char* arithmetic = op == "+"   ? "QM_ADD("
                             : op == "-" ? "QM_SUBTRACT("
                             : op == "*" ? "QM_MULTIPLY("
                             : op == "/" ? "QM_DIVIDE("
                                         : nullptr;
    // + and - first try the long-chain form; short chains fall through to a two-argument call.
    if (arithmetic != nullptr && (op == "+" || op == "-") && WriteAdditiveChain(out, expr)) {
        return;
    }
    // Multiplication and division always become calls, nested as the tree is.
    if (arithmetic != nullptr) {
        out << arithmetic;
        WriteExpr(out, *expr.Args[0]);
        out << ", ";
        WriteExpr(out, *expr.Args[1]);
        out << ")";
        return;
    }
    // Comparisons, AND, OR and any other operators stay SQL's own, in parentheses.
    out << "(";
    WriteOperatorChain(out, expr);
    out << ")";
}

// A long chain of one additive operator, «a + b + c + ...» (parsed as nested
// to the left), as one call of up to kMaxChainOperands operands, or calls
// nested once per that many: generated SQL sums dozens of terms. Shorter
// chains are written call by call. False when the chain is short.
bool TSqlTranslator::WriteAdditiveChain(TWriter& out, const TExpr& expr) {
    // Collects the operands down the left side while the operator stays the same: ((a + b) + c)
    // gives c, b, a, reversed to a, b, c. A different operator ends the chain, so in a - b + c the
    // whole a - b is one operand of the + chain.
    constexpr std::size_t kLongChain = 16;
    std::vector<const TExpr*> operands;
    const TExpr* left = &expr;
    while (left->Kind == TSqlExprKind::Binary && left->Text == expr.Text) {
        operands.push_back(&*left->Args[1]);
        left = &*left->Args[0];
    }
    operands.push_back(left);
    if (operands.size() <= kLongChain) {
        return false;
    }
    std::reverse(operands.begin(), operands.end());
    const std::string call = expr.Text == "+" ? "QM_ADD(" : "QM_SUBTRACT(";
    const std::size_t perCall = static_cast<std::size_t>(kMaxChainOperands);
    // The first call takes perCall operands and each later one perCall - 1 more beside the inner
    // result, so n operands need 1 + ceil((n - perCall) / (perCall - 1)) calls.
    std::size_t calls = 1;
    for (std::size_t covered = perCall; covered < operands.size(); covered += perCall - 1) {
        ++calls;
    }
    // All calls are opened first; the innermost takes the first operands and closes, then each
    // enclosing call adds the next ones after it, so operands keep their written order and the
    // chain stays left to right.
    for (std::size_t i = 0; i < calls; ++i) {
        out << call;
    }
    std::size_t next = 0;
    for (; next < std::min(operands.size(), perCall); ++next) {
        out << (next > 0 ? ", " : "");
        WriteExpr(out, *operands[next]);
    }
    out << ")";
    while (next < operands.size()) {
        for (std::size_t k = 0; k + 1 < perCall && next < operands.size(); ++k, ++next) {
            out << ", ";
            WriteExpr(out, *operands[next]);
        }
        out << ")";
    }
    return true;
}

// «a op b» without parentheses, and so the left operand when it is a chain of
// operators of the same precedence: a long chain of them, written with
// parentheses around each, would nest too deep for the engine's parser.
void TSqlTranslator::WriteOperatorChain(TWriter& out, const TExpr& expr) {
    // Only the left operand is flattened; the right one goes through WriteExpr with its own
    // parentheses, so a AND (b OR c) keeps its meaning. Comparisons have precedence 0 and are
    // never flattened.
    const TExpr& left = *expr.Args[0];
    if (IsPlainOperator(left) && PrecedenceOf(expr.Text) > 0 &&
        PrecedenceOf(left.Text) == PrecedenceOf(expr.Text)) {
        WriteOperatorChain(out, left);
    } else {
        WriteExpr(out, left);
    }
    out << " " << expr.Text << " ";
    WriteExpr(out, *expr.Args[1]);
}

// A binary operator WriteBinary writes as SQL's own operator.
bool TSqlTranslator::IsPlainOperator(const TExpr& expr) const {
    // Concatenation and division never count; + and - count only when both operands are hinted
    // Number; any other binary operator counts.
    if (expr.Kind != TSqlExprKind::Binary || expr.Text == "||" || expr.Text == "/") {
        return false;
    }
    if (expr.Text == "+" || expr.Text == "-") {
        return HintOf(*expr.Args[0]) == TTypeHint::Number &&
               HintOf(*expr.Args[1]) == TTypeHint::Number;
    }
    return true;
}

void TSqlTranslator::WriteQuantified(TWriter& out, const TExpr& expr) {
    const std::string& op = expr.Operator;
    const bool all = expr.Text == "ALL";
    // A list becomes one comparison per element: X > ANY (1, 2) gives ((X > 1) OR (X > 2)), and
    // ALL joins them with AND. The left operand is written again in each comparison.
    if (!expr.Query) {
        // A list: a chain of comparisons.
        out << "(";
        for (std::size_t i = 1; i < expr.Args.size(); ++i) {
            if (i > 1) {
                out << (all ? " AND " : " OR ");
            }
            out << "(";
            WriteExpr(out, *expr.Args[0]);
            out << " " << op << " ";
            WriteExpr(out, *expr.Args[i]);
            out << ")";
        }
        out << ")";
        return;
    }
    THierarchy* saved = hierarchy_;
    hierarchy_ = nullptr;
    // Compare with every row of the subquery, whose first column is named QM$C.
    TSqlTranslator inner(resolver_, schema_, tokens_);
    inner.result_ = result_;
    inner.commonTables_ = commonTables_;
    inner.bindIndexes_ = bindIndexes_;
    inner.depth_ = depth_;
    TWriter innerOut;
    const TQuery* first = expr.Query.get();
    while (!first->Block) {
        first = first->Inner ? first->Inner.get() : first->Left.get();
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < first->Block->Items.size(); ++i) {
        names.push_back("QM$C" + std::to_string(i));
    }
    inner.forcedNames_ = names;
    inner.WriteQuery(innerOut, *expr.Query, true);
    bindIndexes_ = inner.bindIndexes_;
    hierarchy_ = saved;
    // ANY is true when some row's comparison is true. ALL is true when no row's comparison is
    // false or unknown: coalesce turns an unknown comparison into 0, so 5 > ALL over rows 3 and
    // NULL is false. With no rows, ALL is true and ANY false.
    out << (all ? "(NOT EXISTS (SELECT 1 FROM (" : "(EXISTS (SELECT 1 FROM (") << innerOut.Sql
        << ") AS \"QM$Q\" WHERE ";
    if (all) {
        out << "NOT coalesce((";
    } else {
        out << "(";
    }
    WriteExpr(out, *expr.Args[0]);
    out << " " << op << " \"QM$Q\".\"QM$C0\")";
    if (all) {
        out << ", 0)";
    }
    out << "))";
}

void TSqlTranslator::WriteFunction(TWriter& out, const TExpr& expr) {
    const std::vector<TIdent>& parts = expr.Parts;
    const TIdent& name = parts.back();
    // Built-in functions are looked up only for a single unquoted name; anything else goes through
    // the checks below.
    const TSqlFunctionInfo* info =
        parts.size() == 1 && !name.Quoted ? FindSqlFunction(name.Name) : nullptr;
    if (info == nullptr) {
        if (parts.size() == 1 && !name.Quoted &&
            (name.Name == "SYS_CONNECT_BY_PATH" || name.Name == "CONNECT_BY_ISLEAF")) {
            // Like CONNECT_BY_ROOT, these read a column the hierarchy computes ahead, so they are
            // allowed only in its outer query.
            const int index = hierarchy_ != nullptr ? hierarchy_->ExtraIndex(&expr) : -1;
            if (index < 0 || hierarchy_->Phase != THierarchy::TPhase::Outer) {
                throw OraError(30002, "SYS_CONNECT_BY_PATH function is not allowed here",
                               expr.Pos.Line, expr.Pos.Column);
            }
            out << hierarchy_->Alias << ".\"QM$X" << std::to_string(index) << "\"";
            return;
        }
        // Both the full name and the name without its last part are checked, so PKG.FUNC is found
        // as function FUNC of package PKG. The whole dotted name goes to QM_PLSQL, and each
        // argument follows it.
        std::vector<TIdent> codeName = parts;
        if (codeName.size() > 1) {
            codeName.pop_back();
        }
        if (resolver_.IsStoredCode(parts, schema_) ||
            (parts.size() > 1 && resolver_.IsStoredCode(codeName, schema_))) {
            // A stored function: the session's PL/SQL runs it, and the
            // statement depends on it (or on its package).
            std::optional<TReferencedObject> code = resolver_.StoredCodeObject(parts, schema_);
            if (!code && parts.size() > 1) {
                code = resolver_.StoredCodeObject(codeName, schema_);
            }
            if (code) {
                result_->References.insert(*code);
            }
            std::string dotted;
            for (const TIdent& part : parts) {
                dotted += (dotted.empty() ? "" : ".") + part.Name;
            }
            out.Mark(expr.Pos);
            out << "QM_PLSQL(" << QuoteLiteral(dotted);
            for (const auto& argument : expr.Args) {
                out << ", ";
                WriteExpr(out, *argument);
            }
            out << ")";
            return;
        }
        // DBMS_ packages that are not stored code raise ORA-03001 by package name.
        if (parts.size() > 1 && !parts[0].Quoted &&
            ascii::Upper(parts[0].Name).rfind("DBMS_", 0) == 0) {
            throw OraError(3001,
                           "unimplemented feature: the package " + parts[0].Name +
                               " is not supported by the sandbox yet",
                           expr.Pos.Line, expr.Pos.Column);
        }
        if (parts.size() == 1 && !name.Quoted && plsql::TStandardNames::IsStandard(name.Name)) {
            // A function of Oracle's own the sandbox does not have.
            throw NotSupportedAt("the function " + name.Name, expr.Pos);
        }
        // Any other name is unknown; the parts are passed through QuotedName and joined with dots
        // for ORA-00904.
        std::string shown;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            shown += (i > 0 ? "." : "") + QuotedName(parts[i].Name);
        }
        throw OraError(904, shown + ": invalid identifier", expr.Pos.Line, expr.Pos.Column);
    }
    // A star counts as one argument, so COUNT(*) checks as one; a negative MaxArgs means no upper
    // bound.
    const int argc = static_cast<int>(expr.Args.size()) + (expr.StarArgument ? 1 : 0);
    if (argc < info->MinArgs || (info->MaxArgs >= 0 && argc > info->MaxArgs)) {
        throw OraError(909, "invalid number of arguments", expr.Pos.Line, expr.Pos.Column);
    }
    if (expr.StarArgument && name.Name != "COUNT") {
        throw OraError(936, "missing expression", expr.Pos.Line, expr.Pos.Column);
    }
    if (info->WindowOnly && !expr.Over) {
        throw OraError(30484, "missing window clause for this function", expr.Pos.Line,
                       expr.Pos.Column);
    }
    if (expr.Distinct && expr.Over) {
        throw OraError(3001,
                       "unimplemented feature: DISTINCT in an analytic function is not supported "
                       "by the sandbox",
                       expr.Pos.Line, expr.Pos.Column);
    }
    if (expr.Distinct && !info->Aggregate) {
        throw OraError(30482, "DISTINCT option not allowed for this function", expr.Pos.Line,
                       expr.Pos.Column);
    }
    out.Mark(expr.Pos);
    if (name.Name == "LISTAGG") {
        if (expr.Over) {
            throw NotSupported("LISTAGG with OVER");
        }
        // Written as value, delimiter or NULL, a constant 0, then for each WITHIN GROUP key the
        // key and 1 for DESC or 0 for ASC: LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY SAL DESC)
        // becomes QM_LISTAGG(ENAME, ',', 0, SAL, 1).
        out << "QM_LISTAGG(";
        WriteExpr(out, *expr.Args[0]);
        out << ", ";
        if (expr.Args.size() > 1) {
            WriteExpr(out, *expr.Args[1]);
        } else {
            out << "NULL";
        }
        out << ", 0";
        for (const TOrderItem& item : expr.WithinGroup) {
            out << ", ";
            WriteExpr(out, *item.Expr);
            out << (item.Descending ? ", 1" : ", 0");
        }
        out << ")";
        return;
    }
    // WITHIN GROUP is handled only for LISTAGG; any other function with it raises ORA-30491.
    if (!expr.WithinGroup.empty()) {
        throw OraError(30491, "missing ORDER BY clause", expr.Pos.Line, expr.Pos.Column);
    }
    if (name.Name == "DECODE" && expr.Args.size() > kOperandsPerCall) {
        // More pairs than one call takes: the pairs past them go to a DECODE
        // in the default's place.
        const std::size_t pairs = (expr.Args.size() - 1) / 2;
        const bool hasDefault = (expr.Args.size() - 1) % 2 == 1;
        const std::size_t pairsPerCall = (kOperandsPerCall - 2) / 2;
        std::size_t calls = 0;
        for (std::size_t first = 0; first < pairs; first += pairsPerCall) {
            out << (first > 0 ? ", " : "") << info->SqlName << "(";
            ++calls;
            WriteExpr(out, *expr.Args[0]);
            for (std::size_t p = first; p < std::min(pairs, first + pairsPerCall); ++p) {
                out << ", ";
                WriteExpr(out, *expr.Args[1 + 2 * p]);
                out << ", ";
                WriteExpr(out, *expr.Args[2 + 2 * p]);
            }
        }
        if (hasDefault) {
            out << ", ";
            WriteExpr(out, *expr.Args.back());
        }
        for (std::size_t i = 0; i < calls; ++i) {
            out << ")";
        }
        return;
    }
    out << info->SqlName << "(";
    if (expr.Distinct) {
        out << "DISTINCT ";
    }
    if (expr.StarArgument) {
        out << "*";
    }
    for (std::size_t i = 0; i < expr.Args.size(); ++i) {
        if (i > 0) {
            out << ", ";
        }
        WriteExpr(out, *expr.Args[i]);
    }
    out << ")";
    // The window keeps its parts in order; the frame text is passed through as written.
    if (expr.Over) {
        out << " OVER (";
        bool any = false;
        if (!expr.Over->PartitionBy.empty()) {
            out << "PARTITION BY ";
            for (std::size_t i = 0; i < expr.Over->PartitionBy.size(); ++i) {
                if (i > 0) {
                    out << ", ";
                }
                WriteExpr(out, *expr.Over->PartitionBy[i]);
            }
            any = true;
        }
        if (!expr.Over->OrderBy.empty()) {
            out << (any ? " " : "") << "ORDER BY ";
            WriteOrderBy(out, expr.Over->OrderBy);
            any = true;
        }
        if (!expr.Over->Frame.empty()) {
            out << (any ? " " : "") << expr.Over->Frame;
        }
        out << ")";
    }
}

// ---- Headings and types ----

std::string TSqlTranslator::Heading(const TSelectItem& item) const {
    // An alias wins, and a plain column gives its last part, so E.SAL is headed SAL; a sequence
    // reference instead keeps its written form through the token rebuild below.
    if (item.Alias) {
        return item.Alias->Name;
    }
    const TExpr& expr = *item.Expr;
    if (expr.Kind == TSqlExprKind::Name && !expr.Parts.empty() &&
        !(expr.Parts.size() >= 2 &&
          (expr.Parts.back().Name == "NEXTVAL" || expr.Parts.back().Name == "CURRVAL"))) {
        return expr.Parts.back().Name;
    }
    // Oracle shows an expression as written, upper case, without blanks.
    std::string heading;
    // The heading is rebuilt from the item's tokens without spaces: words in upper case, quoted
    // names with their quotes and case, string contents in upper case with quotes doubled, binds
    // with their colon. So nvl(comm, 0) + 1 becomes NVL(COMM,0)+1.
    for (int i = item.FirstToken; i <= item.LastToken; ++i) {
        const TToken& token = tokens_[static_cast<std::size_t>(i)];
        switch (token.Kind) {
            case TSqlTokenKind::Word:
                heading += token.Name();
                break;
            case TSqlTokenKind::QuotedName:
                heading += "\"" + token.Text + "\"";
                break;
            case TSqlTokenKind::String: {
                std::string literal = "'";
                for (char c : token.Text) {
                    literal += ascii::Upper(c);
                    if (c == '\'') {
                        literal += '\'';
                    }
                }
                heading += literal + "'";
                break;
            }
            case TSqlTokenKind::Bind:
                heading += ":" + token.Text;
                break;
            default:
                heading += token.Text;
                break;
        }
    }
    return heading;
}

// A rough static type from the expression's form alone; plain columns give Unknown, as no table
// columns are consulted. It labels result columns and decides whether + and - count as plain
// operators.
TTypeHint TSqlTranslator::HintOf(const TExpr& expr) const {
    switch (expr.Kind) {
        case TSqlExprKind::Number:
            return TTypeHint::Number;
        case TSqlExprKind::String:
            return TTypeHint::String;
        case TSqlExprKind::DateLiteral:
            return TTypeHint::Date;
        case TSqlExprKind::Name: {
            if (expr.Parts.size() == 1 && !expr.Parts[0].Quoted) {
                const std::string& name = expr.Parts[0].Name;
                if (name == "SYSDATE" || name == "CURRENT_DATE" || name == "SYSTIMESTAMP" ||
                    name == "CURRENT_TIMESTAMP" || name == "LOCALTIMESTAMP") {
                    return TTypeHint::Date;
                }
                if (name == "USER") {
                    return TTypeHint::String;
                }
                if (name == "ROWNUM" || name == "LEVEL" || name == "UID") {
                    return TTypeHint::Number;
                }
            }
            if (expr.Parts.size() >= 2 &&
                (expr.Parts.back().Name == "NEXTVAL" || expr.Parts.back().Name == "CURRVAL")) {
                return TTypeHint::Number;
            }
            return TTypeHint::Unknown;
        }
        case TSqlExprKind::Unary:
            if (expr.Text == "-" || expr.Text == "+") {
                return TTypeHint::Number;
            }
            return HintOf(*expr.Args[0]);
        case TSqlExprKind::Binary: {
            const std::string& op = expr.Text;
            if (op == "||") {
                return TTypeHint::String;
            }
            // Date minus date is a number of days; a date with a number stays a date; two numbers
            // give a number; anything else is Unknown.
            if (op == "+" || op == "-") {
                const TTypeHint left = HintOf(*expr.Args[0]);
                const TTypeHint right = HintOf(*expr.Args[1]);
                if (op == "-" && left == TTypeHint::Date && right == TTypeHint::Date) {
                    return TTypeHint::Number;
                }
                if (left == TTypeHint::Date || right == TTypeHint::Date) {
                    return TTypeHint::Date;
                }
                if (left == TTypeHint::Number && right == TTypeHint::Number) {
                    return TTypeHint::Number;
                }
                return TTypeHint::Unknown;
            }
            if (op == "*" || op == "/") {
                return TTypeHint::Number;
            }
            return TTypeHint::Unknown;
        }
        case TSqlExprKind::Function: {
            if (expr.Parts.size() != 1) {
                return TTypeHint::Unknown;
            }
            const std::string& name = expr.Parts[0].Name;
            if (name == "SYS_CONNECT_BY_PATH") {
                return TTypeHint::String;
            }
            const TSqlFunctionInfo* info = FindSqlFunction(name);
            if (info == nullptr) {
                return TTypeHint::Unknown;
            }
            // A function's listed result type wins. Otherwise TRUNC and ROUND keep a date, DECODE
            // follows its first result, NVL2 its second argument, and the rest follow their first
            // argument.
            if (info->Result != TTypeHint::Unknown) {
                return info->Result;
            }
            if (expr.Args.empty()) {
                return TTypeHint::Unknown;
            }
            if (name == "TRUNC" || name == "ROUND") {
                return HintOf(*expr.Args[0]) == TTypeHint::Date ? TTypeHint::Date
                                                                : TTypeHint::Unknown;
            }
            if (name == "DECODE" && expr.Args.size() > 2) {
                return HintOf(*expr.Args[2]);
            }
            if (name == "NVL2" && expr.Args.size() > 1) {
                return HintOf(*expr.Args[1]);
            }
            return HintOf(*expr.Args[0]);
        }
        case TSqlExprKind::Case:
            // A CASE takes the hint of its first THEN result, which follows the operand when there
            // is one.
            if (expr.Args.size() > (expr.HasOperand ? 2U : 1U)) {
                return HintOf(*expr.Args[expr.HasOperand ? 2 : 1]);
            }
            return TTypeHint::Unknown;
        case TSqlExprKind::Cast: {
            const auto type = FromSqliteType(expr.TypeName);
            if (!type) {
                return TTypeHint::Unknown;
            }
            return type->IsDateTime()  ? TTypeHint::Date
                   : type->IsNumeric() ? TTypeHint::Number
                                       : TTypeHint::String;
        }
        case TSqlExprKind::Extract:
            return TTypeHint::Number;
        case TSqlExprKind::Trim:
            return TTypeHint::String;
        case TSqlExprKind::List:
            return expr.Args.size() == 1 ? HintOf(*expr.Args[0]) : TTypeHint::Unknown;
        case TSqlExprKind::Subquery: {
            // A scalar subquery takes the hint of the first item of its leftmost block.
            const TQuery* first = expr.Query.get();
            while (!first->Block) {
                first = first->Inner ? first->Inner.get() : first->Left.get();
            }
            if (first->Block->Items.empty()) {
                return TTypeHint::Unknown;
            }
            return HintOf(*first->Block->Items[0].Expr);
        }
        default:
            return TTypeHint::Unknown;
    }
}

}  // namespace quillmark::sandbox
