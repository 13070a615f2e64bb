// The syntax tree of the Oracle SQL statements the sandbox runs: queries,
// INSERT, UPDATE, DELETE and MERGE. Every node keeps where it stands in the
// statement, for error positions and for the headings of unaliased columns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlTokenizer.h"

namespace quillmark::sandbox {

struct TSqlPos {
    int Offset = 0;
    int Line = 0;
    int Column = 0;

    static TSqlPos Of(const TToken& token) { return {token.Offset, token.Line, token.Column}; }
};

// One part of a name: upper case unless it was quoted.
struct TIdent {
    std::string Name;
    bool Quoted = false;
    TSqlPos Pos;
};

struct TExpr;
struct TQuery;
using TExprPtr = std::unique_ptr<TExpr>;
using TQueryPtr = std::unique_ptr<TQuery>;

struct TOrderItem {
    TExprPtr Expr;
    bool Descending = false;
    std::optional<bool> NullsFirst;
};

struct TWindowClause {
    std::vector<TExprPtr> PartitionBy;
    std::vector<TOrderItem> OrderBy;
    // The frame clause (ROWS/RANGE ...) as SQLite reads it; empty when none.
    std::string Frame;
};

enum class TSqlExprKind {
    Number,  // Text: the literal
    String,  // Text: the value
    Null,
    Bind,         // Text: the name
    Name,         // Parts: a column, a pseudocolumn or seq.NEXTVAL
    Star,         // Parts: the qualifier of «t.*», empty for «*»
    Unary,        // Text: "-", "+", "NOT", "PRIOR", "CONNECT_BY_ROOT"; Args[0]
    Binary,       // Text: the operator; Args[0], Args[1]
    Function,     // Parts: the name; Args; Distinct, StarArgument, Over, WithinGroup
    Case,         // Args: [operand] when, then, when, then, ..., [else]; see HasOperand, HasElse
    Cast,         // Args[0]; TypeName
    Extract,      // Text: the field; Args[0]
    Trim,         // Text: LEADING, TRAILING or BOTH; Args: [character,] source
    Subquery,     // Query
    Exists,       // Query
    In,           // Args[0] IN (Args[1..]) or (Query); Negated
    Between,      // Args[0] BETWEEN Args[1] AND Args[2]; Negated
    Like,         // Args[0] LIKE Args[1] [ESCAPE Args[2]]; Negated
    IsNull,       // Args[0]; Negated for IS NOT NULL
    Quantified,   // Args[0] Text ANY|ALL (Query or Args[1..]); Operator
    List,         // (Args[0], Args[1], ...)
    DateLiteral,  // Text: the literal's value; TypeName: DATE or TIMESTAMP
};

struct TExpr {
    TSqlExprKind Kind = TSqlExprKind::Null;
    TSqlPos Pos;
    // The tokens the expression spans (indexes into the statement's tokens).
    int FirstToken = 0;
    int LastToken = 0;
    std::string Text;
    std::string Operator;  // of a quantified comparison
    std::vector<TIdent> Parts;
    std::vector<TExprPtr> Args;
    TQueryPtr Query;
    bool Negated = false;
    bool Distinct = false;
    bool StarArgument = false;  // COUNT(*)
    bool OuterJoin = false;     // a column marked with (+)
    bool HasOperand = false;
    bool HasElse = false;
    std::string TypeName;
    std::unique_ptr<TWindowClause> Over;
    std::vector<TOrderItem> WithinGroup;
};

struct TSelectItem {
    TExprPtr Expr;
    std::optional<TIdent> Alias;
    int FirstToken = 0;
    int LastToken = 0;
};

struct TTableRef;
using TTableRefPtr = std::unique_ptr<TTableRef>;

enum class TTableRefKind { Named, Subquery, Join };

struct TTableRef {
    TTableRefKind Kind = TTableRefKind::Named;
    TSqlPos Pos;
    std::vector<TIdent> Name;  // [owner.]name
    bool HasDbLink = false;
    TQueryPtr Query;
    std::optional<TIdent> Alias;
    // A join: Left JoinType JOIN Right [ON On | USING (Using)].
    TTableRefPtr Left;
    TTableRefPtr Right;
    std::string JoinType;  // INNER, LEFT, RIGHT, FULL, CROSS
    bool Natural = false;
    TExprPtr On;
    std::vector<TIdent> Using;
    // TABLE(name(arguments)): a table function named by Name.
    bool TableFunction = false;
    std::vector<TExprPtr> Arguments;
    // The name of each argument given in named notation; empty for the others.
    std::vector<std::string> ArgumentNames;
};

struct TQueryBlock {
    TSqlPos Pos;
    bool Distinct = false;
    std::vector<TSelectItem> Items;
    std::vector<TTableRefPtr> From;
    TExprPtr Where;
    TExprPtr StartWith;
    TExprPtr ConnectBy;
    bool NoCycle = false;
    std::vector<TOrderItem> OrderSiblingsBy;
    std::vector<TExprPtr> GroupBy;
    TExprPtr Having;
};

struct TCommonTable {
    TIdent Name;
    std::vector<TIdent> Columns;
    TQueryPtr Query;
};

// A query: one block, a set operation of two queries or a query in
// parentheses, with the clauses that apply to the whole.
struct TQuery {
    TSqlPos Pos;
    std::vector<TCommonTable> With;
    std::unique_ptr<TQueryBlock> Block;
    TQueryPtr Left;
    TQueryPtr Right;
    std::string SetOperator;  // UNION, UNION ALL, INTERSECT, MINUS
    TQueryPtr Inner;          // (query)
    std::vector<TOrderItem> OrderBy;
    TExprPtr Offset;
    TExprPtr Fetch;
    bool ForUpdate = false;
    bool NoWait = false;
};

struct TSetClause {
    std::vector<TIdent> Columns;  // one, or several for «(a, b) = (subquery)»
    TExprPtr Value;               // Null for DEFAULT
    bool IsDefault = false;
};

struct TInsert {
    TTableRefPtr Target;
    std::vector<TIdent> Columns;
    std::vector<TExprPtr> Values;  // a VALUES row; DEFAULT is a Null expression with Text "DEFAULT"
    TQueryPtr Query;
};

struct TUpdate {
    TTableRefPtr Target;
    std::vector<TSetClause> Sets;
    TExprPtr Where;
};

struct TDelete {
    TTableRefPtr Target;
    TExprPtr Where;
};

struct TMerge {
    TTableRefPtr Target;
    TTableRefPtr Source;
    TExprPtr On;
    std::vector<TSetClause> UpdateSets;
    TExprPtr UpdateWhere;
    bool HasUpdate = false;
    bool HasInsert = false;
    std::vector<TIdent> InsertColumns;
    std::vector<TExprPtr> InsertValues;
    TExprPtr InsertWhere;
};

}  // namespace quillmark::sandbox
