// A recursive-descent parser of the Oracle SQL the sandbox runs: queries
// (joins, set operations, subqueries, hierarchical clauses, analytic
// functions), INSERT, UPDATE, DELETE and MERGE. Syntax errors are raised as
// Oracle raises them (ORA-00936, ORA-00907, ORA-00933, ...) at the token.
#pragma once

#include <memory>
#include <string_view>

#include "oracle/sandbox/sql/SqlAst.h"
#include "oracle/sandbox/sql/TokenStream.h"

namespace quillmark::sandbox {

class TSqlParser {
public:
    explicit TSqlParser(TTokenStream& tokens) : tokens_(tokens) {}

    // Whole statements: the parse must reach the end of the text.
    TQueryPtr ParseSelectStatement();
    std::unique_ptr<TInsert> ParseInsertStatement();
    std::unique_ptr<TUpdate> ParseUpdateStatement();
    std::unique_ptr<TDelete> ParseDeleteStatement();
    std::unique_ptr<TMerge> ParseMergeStatement();

    // Parts, for the DDL parser: a query, a value expression, a condition.
    TQueryPtr ParseQuery();
    TExprPtr ParseExpression();
    TExprPtr ParseCondition();

private:
    TQueryPtr ParseSetExpression();
    TQueryPtr ParseQueryTerm();
    std::unique_ptr<TQueryBlock> ParseQueryBlock();
    void ParseQueryTail(TQuery& query);
    TSelectItem ParseSelectItem();
    TTableRefPtr ParseTableReference();
    TTableRefPtr ParseTablePrimary();
    TTableRefPtr ParseDmlTarget();
    std::optional<TIdent> ParseTableAlias();
    std::vector<TOrderItem> ParseOrderByList();
    std::vector<TIdent> ParseColumnList();
    TSetClause ParseSetClause();

    TExprPtr ParseOr();
    TExprPtr ParseAnd();
    TExprPtr ParseLogicalChain(std::string_view word, TExprPtr (TSqlParser::*operand)());
    TExprPtr ParseNot();
    TExprPtr ParsePredicate();
    TExprPtr ParseAdditive();
    TExprPtr ParseMultiplicative();
    TExprPtr ParseUnary();
    TExprPtr ParsePrimary();
    TExprPtr ParseParenthesized(const TToken& open);
    TExprPtr ParseCase(const TToken& start);
    TExprPtr ParseNameOrFunction();
    void ParseFunctionArguments(TExpr& call);
    std::unique_ptr<TWindowClause> ParseWindow();
    void ParseInList(TExpr& in);

    TExprPtr NewExpr(TSqlExprKind kind, const TToken& at);
    TExprPtr Finish(TExprPtr expr);

    // One level of nesting for as long as it lives: a nested expression or
    // query, or (through Deeper) one more operand of an operator chain, whose
    // tree grows one level per operand. Past the limit the parse stops with
    // ORA-03095, well before the stack of this parser, of the translator or
    // of the tree's destruction could run out.
    class TNesting {
    public:
        explicit TNesting(TSqlParser& parser) : parser_(parser), saved_(parser.nesting_) {}
        ~TNesting() { parser_.nesting_ = saved_; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;
        void Deeper(const TToken& at);

    private:
        TSqlParser& parser_;
        int saved_;
    };

    TTokenStream& tokens_;
    int nesting_ = 0;
};

}  // namespace quillmark::sandbox
