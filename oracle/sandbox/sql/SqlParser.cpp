/*
 * Parses Oracle SQL statements from the token stream tokens_ into the syntax tree of SqlAst.h by
 * recursive descent. Each statement entry point reads its whole statement and ends with ExpectEnd.
 * Expressions go down the chain condition, OR, AND, NOT, predicate, additive, multiplicative,
 * unary and primary, and each level calls the next for its operands. The nesting_ counter, raised
 * through TNesting at query and expression levels, turns runaway nesting into error 3095. Syntax
 * errors go through tokens_.Fail with Oracle error numbers, and constructs the sandbox cannot run
 * raise NotSupportedAt at the token where they begin.
 */
#include "oracle/sandbox/sql/SqlParser.h"

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Only symbol tokens compare. «!=», «^=» and «~=» are accepted here and turned into «<>» by
// ParsePredicate.
bool IsComparison(const TToken& token) {
    if (token.Kind != TSqlTokenKind::Symbol) {
        return false;
    }
    const std::string& s = token.Text;
    return s == "=" || s == "<>" || s == "!=" || s == "^=" || s == "~=" || s == "<" || s == ">" ||
           s == "<=" || s == ">=";
}

// The words that end a select item or a table reference where an alias
// could stand.
bool EndsAliasPosition(const TToken& token) {
    // Anything but a plain word, and any reserved word, ends the position. Quoted names are not
    // Word tokens, so callers test for them separately.
    return token.Kind != TSqlTokenKind::Word || IsReservedWord(token.Text);
}

// The deepest nesting of expressions and queries a statement may have.
constexpr int kMaxNesting = 1000;

}  // namespace

// Each call raises the parser's shared count by one. The call that takes it past kMaxNesting, the
// 1001st level, throws 3095 at the given token.
void TSqlParser::TNesting::Deeper(const TToken& at) {
    if (++parser_.nesting_ > kMaxNesting) {
        throw OraErrorAt(
            3095, "expression level is too deep, maximum " + std::to_string(kMaxNesting), at);
    }
}

// FirstToken is found by subtracting the token array's start from the address of at, so at must be
// a reference into tokens_.Tokens() and not a copy.
TExprPtr TSqlParser::NewExpr(TSqlExprKind kind, const TToken& at) {
    auto expr = std::make_unique<TExpr>();
    expr->Kind = kind;
    expr->Pos = TSqlPos::Of(at);
    expr->FirstToken = static_cast<int>(&at - tokens_.Tokens().data());
    return expr;
}

// Index() is the next unread token, so Finish must be called only after the node's last token is
// consumed; LastToken is then the index just before it.
TExprPtr TSqlParser::Finish(TExprPtr expr) {
    expr->LastToken = tokens_.Index() - 1;
    return expr;
}

// ---- Statements ----

TQueryPtr TSqlParser::ParseSelectStatement() {
    // The query must use every token; anything left over fails in ExpectEnd.
    TQueryPtr query = ParseQuery();
    tokens_.ExpectEnd();
    return query;
}

std::unique_ptr<TInsert> TSqlParser::ParseInsertStatement() {
    tokens_.Expect("INSERT", 900);
    if (tokens_.IsWord("ALL") || tokens_.IsWord("FIRST")) {
        throw NotSupportedAt("multitable INSERT", tokens_.Peek());
    }
    tokens_.Expect("INTO", 925);
    auto insert = std::make_unique<TInsert>();
    insert->Target = ParseDmlTarget();
    // A parenthesis followed by SELECT or WITH opens a query, as in «INSERT INTO t (SELECT ...)»,
    // and is not a column list.
    if (tokens_.IsSymbol("(") && !tokens_.IsWord("SELECT", 1) && !tokens_.IsWord("WITH", 1)) {
        insert->Columns = ParseColumnList();
    }
    if (tokens_.Accept("VALUES")) {
        tokens_.ExpectSymbol("(");
        do {
            if (tokens_.IsWord("DEFAULT")) {
                // Next consumes DEFAULT, and the node takes its position from that token.
                TExprPtr value = NewExpr(TSqlExprKind::Null, tokens_.Next());
                value->Text = "DEFAULT";
                insert->Values.push_back(Finish(std::move(value)));
            } else {
                insert->Values.push_back(ParseExpression());
            }
        } while (tokens_.AcceptSymbol(","));
        tokens_.ExpectSymbol(")");
    } else if (tokens_.IsWord("SELECT") || tokens_.IsWord("WITH") || tokens_.IsSymbol("(")) {
        // Without VALUES the rows must come from a query, possibly parenthesized; anything else is
        // error 926.
        insert->Query = ParseQuery();
    } else {
        tokens_.Fail(926, ParseErrorText(926));
    }
    // This is checked before ExpectEnd, so a RETURNING clause is reported as unsupported rather
    // than as text after the end of the statement.
    if (tokens_.IsWord("RETURNING") || tokens_.IsWord("RETURN")) {
        throw NotSupportedAt("RETURNING outside PL/SQL", tokens_.Peek());
    }
    tokens_.ExpectEnd();
    return insert;
}

std::unique_ptr<TUpdate> TSqlParser::ParseUpdateStatement() {
    tokens_.Expect("UPDATE", 900);
    auto update = std::make_unique<TUpdate>();
    update->Target = ParseDmlTarget();
    tokens_.Expect("SET", 971);
    do {
        update->Sets.push_back(ParseSetClause());
    } while (tokens_.AcceptSymbol(","));
    if (tokens_.Accept("WHERE")) {
        update->Where = ParseCondition();
    }
    if (tokens_.IsWord("RETURNING") || tokens_.IsWord("RETURN")) {
        throw NotSupportedAt("RETURNING outside PL/SQL", tokens_.Peek());
    }
    tokens_.ExpectEnd();
    return update;
}

std::unique_ptr<TDelete> TSqlParser::ParseDeleteStatement() {
    tokens_.Expect("DELETE", 900);
    // FROM is optional, so «DELETE emp» and «DELETE FROM emp» give the same tree.
    tokens_.Accept("FROM");
    auto remove = std::make_unique<TDelete>();
    remove->Target = ParseDmlTarget();
    if (tokens_.Accept("WHERE")) {
        remove->Where = ParseCondition();
    }
    if (tokens_.IsWord("RETURNING") || tokens_.IsWord("RETURN")) {
        throw NotSupportedAt("RETURNING outside PL/SQL", tokens_.Peek());
    }
    tokens_.ExpectEnd();
    return remove;
}

std::unique_ptr<TMerge> TSqlParser::ParseMergeStatement() {
    tokens_.Expect("MERGE", 900);
    tokens_.Expect("INTO", 925);
    auto merge = std::make_unique<TMerge>();
    merge->Target = ParseDmlTarget();
    tokens_.Expect("USING", 905);
    merge->Source = ParseTablePrimary();
    tokens_.Expect("ON", 969);
    // The ON condition must stand in parentheses.
    tokens_.ExpectSymbol("(");
    merge->On = ParseCondition();
    tokens_.ExpectSymbol(")");
    // The WHEN clauses may come in either order. Anything after WHEN other than MATCHED must read
    // NOT MATCHED THEN INSERT.
    while (tokens_.Accept("WHEN")) {
        if (tokens_.Accept("MATCHED")) {
            tokens_.Expect("THEN");
            tokens_.Expect("UPDATE");
            tokens_.Expect("SET", 971);
            merge->HasUpdate = true;
            do {
                merge->UpdateSets.push_back(ParseSetClause());
            } while (tokens_.AcceptSymbol(","));
            if (tokens_.Accept("WHERE")) {
                merge->UpdateWhere = ParseCondition();
            }
            // A DELETE after the update's WHERE is refused at its token.
            if (tokens_.IsWord("DELETE")) {
                throw NotSupportedAt("MERGE ... DELETE WHERE", tokens_.Peek());
            }
        } else {
            tokens_.Expect("NOT");
            tokens_.Expect("MATCHED");
            tokens_.Expect("THEN");
            tokens_.Expect("INSERT");
            merge->HasInsert = true;
            if (tokens_.IsSymbol("(")) {
                merge->InsertColumns = ParseColumnList();
            }
            tokens_.Expect("VALUES", 926);
            tokens_.ExpectSymbol("(");
            do {
                merge->InsertValues.push_back(ParseExpression());
            } while (tokens_.AcceptSymbol(","));
            tokens_.ExpectSymbol(")");
            if (tokens_.Accept("WHERE")) {
                merge->InsertWhere = ParseCondition();
            }
        }
    }
    // A MERGE with no WHEN clause at all is error 905.
    if (!merge->HasUpdate && !merge->HasInsert) {
        tokens_.Fail(905, ParseErrorText(905));
    }
    tokens_.ExpectEnd();
    return merge;
}

// There are two forms. «(a, b) = (SELECT ...)» must hold a query (else error 928), and its value
// is a Subquery node starting at the opening parenthesis. «col = expr» or «col = DEFAULT» is the
// other form; for DEFAULT, IsDefault is set and Value stays null.
TSetClause TSqlParser::ParseSetClause() {
    TSetClause clause;
    if (tokens_.IsSymbol("(")) {
        clause.Columns = ParseColumnList();
        tokens_.ExpectSymbol("=");
        // Peek returns a reference into the token array, which NewExpr needs to compute the node's
        // first token.
        const TToken& open = tokens_.Peek();
        tokens_.ExpectSymbol("(");
        if (!tokens_.IsWord("SELECT") && !tokens_.IsWord("WITH")) {
            tokens_.Fail(928, ParseErrorText(928));
        }
        TExprPtr subquery = NewExpr(TSqlExprKind::Subquery, open);
        subquery->Query = ParseQuery();
        tokens_.ExpectSymbol(")");
        clause.Value = Finish(std::move(subquery));
        return clause;
    }
    std::vector<TIdent> name = tokens_.ExpectQualifiedName();
    // Only the last part of a qualified column is kept: «e.sal» gives SAL.
    clause.Columns.push_back(name.back());
    tokens_.ExpectSymbol("=");
    if (tokens_.Accept("DEFAULT")) {
        clause.IsDefault = true;
    } else {
        clause.Value = ParseExpression();
    }
    return clause;
}

std::vector<TIdent> TSqlParser::ParseColumnList() {
    std::vector<TIdent> columns;
    tokens_.ExpectSymbol("(");
    do {
        std::vector<TIdent> name = tokens_.ExpectQualifiedName();
        columns.push_back(name.back());
    } while (tokens_.AcceptSymbol(","));
    tokens_.ExpectSymbol(")");
    return columns;
}

// Parses the target of INSERT, UPDATE, DELETE and MERGE: a plain, possibly qualified table name
// with an optional alias. A subquery or a database link is refused.
TTableRefPtr TSqlParser::ParseDmlTarget() {
    if (tokens_.IsSymbol("(")) {
        throw NotSupportedAt("DML on a subquery", tokens_.Peek());
    }
    auto target = std::make_unique<TTableRef>();
    target->Pos = TSqlPos::Of(tokens_.Peek());
    target->Name = tokens_.ExpectQualifiedName(903);
    if (tokens_.IsSymbol("@")) {
        throw NotSupportedAt("a database link", tokens_.Peek());
    }
    target->Alias = ParseTableAlias();
    return target;
}

// ---- Queries ----

TQueryPtr TSqlParser::ParseQuery() {
    // Adds one nesting level per query, then reads the optional WITH list, parsing each common
    // table's query by a recursive call.
    TNesting nesting(*this);
    nesting.Deeper(tokens_.Peek());
    const TToken& start = tokens_.Peek();
    std::vector<TCommonTable> with;
    if (tokens_.Accept("WITH")) {
        do {
            TCommonTable table;
            table.Name = tokens_.ExpectIdentifier();
            if (tokens_.IsSymbol("(")) {
                table.Columns = ParseColumnList();
            }
            tokens_.Expect("AS");
            tokens_.ExpectSymbol("(");
            table.Query = ParseQuery();
            tokens_.ExpectSymbol(")");
            with.push_back(std::move(table));
        } while (tokens_.AcceptSymbol(","));
    }
    TQueryPtr query = ParseSetExpression();
    if (!with.empty()) {
        // WITH applies to the whole query: wrap a set operation so that the
        // common tables stand before it.
        if (!query->With.empty() || !query->OrderBy.empty()) {
            // When the parsed query already carries its own WITH or ORDER BY, a new outer query
            // wraps it so the two stay apart; otherwise the WITH list is put on the query itself.
            auto outer = std::make_unique<TQuery>();
            outer->Pos = TSqlPos::Of(start);
            outer->Inner = std::move(query);
            query = std::move(outer);
        }
        query->With = std::move(with);
    }
    // The tail clauses are read after the whole set expression, so they apply to all of it.
    ParseQueryTail(*query);
    return query;
}

// Reads ORDER BY, OFFSET, FETCH and FOR UPDATE in that fixed order. A clause out of this order is
// not consumed here.
void TSqlParser::ParseQueryTail(TQuery& query) {
    if (tokens_.IsWord("ORDER")) {
        tokens_.Next();
        tokens_.Expect("BY", 924);
        // A query whose ORDER BY is already set takes no second one (error 933).
        if (!query.OrderBy.empty()) {
            tokens_.Fail(933, ParseErrorText(933));
        }
        query.OrderBy = ParseOrderByList();
    }
    if (tokens_.Accept("OFFSET")) {
        query.Offset = ParseExpression();
        // Either ROW or ROWS must follow the count.
        if (!tokens_.Accept("ROWS")) {
            tokens_.Expect("ROW");
        }
    }
    if (tokens_.Accept("FETCH")) {
        if (!tokens_.Accept("FIRST")) {
            tokens_.Expect("NEXT");
        }
        query.Fetch = ParseExpression();
        if (tokens_.IsWord("PERCENT")) {
            throw NotSupportedAt("FETCH ... PERCENT", tokens_.Peek());
        }
        if (!tokens_.Accept("ROWS")) {
            tokens_.Expect("ROW");
        }
        if (tokens_.IsWord("WITH")) {
            throw NotSupportedAt("FETCH ... WITH TIES", tokens_.Peek());
        }
        tokens_.Expect("ONLY");
    }
    if (tokens_.Accept("FOR")) {
        tokens_.Expect("UPDATE");
        query.ForUpdate = true;
        // The OF column list is read and dropped; the tree keeps only ForUpdate.
        if (tokens_.Accept("OF")) {
            do {
                tokens_.ExpectQualifiedName();
            } while (tokens_.AcceptSymbol(","));
        }
        if (tokens_.Accept("NOWAIT")) {
            query.NoWait = true;
        } else if (tokens_.Accept("WAIT")) {
            // WAIT needs a numeric literal, which is consumed and not kept.
            if (tokens_.Peek().Kind != TSqlTokenKind::Number) {
                tokens_.Fail(936, ParseErrorText(936));
            }
            tokens_.Next();
        } else if (tokens_.IsWord("SKIP")) {
            throw NotSupportedAt("SKIP LOCKED", tokens_.Peek());
        }
    }
}

// Set operators are read left to right at one precedence: «A UNION B MINUS C» gives (A UNION B)
// MINUS C, and INTERSECT binds no tighter than the others.
TQueryPtr TSqlParser::ParseSetExpression() {
    TQueryPtr left = ParseQueryTerm();
    for (;;) {
        std::string op;
        if (tokens_.Accept("UNION")) {
            op = tokens_.Accept("ALL") ? "UNION ALL" : "UNION";
        } else if (tokens_.Accept("INTERSECT")) {
            op = "INTERSECT";
        } else if (tokens_.Accept("MINUS")) {
            op = "MINUS";
        } else {
            return left;
        }
        auto combined = std::make_unique<TQuery>();
        combined->Pos = left->Pos;
        combined->Left = std::move(left);
        combined->SetOperator = op;
        combined->Right = ParseQueryTerm();
        left = std::move(combined);
    }
}

// A query term is either a parenthesized query, kept as Inner, or a block that must begin with
// SELECT (else error 928).
TQueryPtr TSqlParser::ParseQueryTerm() {
    TNesting nesting(*this);
    nesting.Deeper(tokens_.Peek());
    auto query = std::make_unique<TQuery>();
    query->Pos = TSqlPos::Of(tokens_.Peek());
    if (tokens_.AcceptSymbol("(")) {
        query->Inner = ParseQuery();
        tokens_.ExpectSymbol(")");
        return query;
    }
    if (!tokens_.IsWord("SELECT")) {
        tokens_.Fail(928, ParseErrorText(928));
    }
    query->Block = ParseQueryBlock();
    return query;
}

std::unique_ptr<TQueryBlock> TSqlParser::ParseQueryBlock() {
    auto block = std::make_unique<TQueryBlock>();
    block->Pos = TSqlPos::Of(tokens_.Peek());
    tokens_.Expect("SELECT");
    // UNIQUE is read as DISTINCT; ALL is read and changes nothing.
    if (tokens_.Accept("DISTINCT") || tokens_.Accept("UNIQUE")) {
        block->Distinct = true;
    } else {
        tokens_.Accept("ALL");
    }
    do {
        block->Items.push_back(ParseSelectItem());
    } while (tokens_.AcceptSymbol(","));
    // SELECT ... INTO belongs to PL/SQL and is reported here as a missing keyword.
    if (tokens_.IsWord("INTO")) {
        throw OraErrorAt(905, "missing keyword", tokens_.Peek());
    }
    if (!tokens_.Accept("FROM")) {
        tokens_.Fail(923, ParseErrorText(923));
    }
    do {
        block->From.push_back(ParseTableReference());
    } while (tokens_.AcceptSymbol(","));
    // The clauses after FROM may come in any order. The two-word clauses look at the next token
    // first, so a START, CONNECT, GROUP or ORDER not followed by its second word ends the block
    // unconsumed, which leaves ORDER BY to ParseQueryTail. Only a second WHERE is error 933.
    for (;;) {
        if (tokens_.Accept("WHERE")) {
            if (block->Where) {
                tokens_.Fail(933, ParseErrorText(933));
            }
            block->Where = ParseCondition();
        } else if (tokens_.IsWord("START") && tokens_.IsWord("WITH", 1)) {
            tokens_.Next();
            tokens_.Next();
            block->StartWith = ParseCondition();
        } else if (tokens_.IsWord("CONNECT") && tokens_.IsWord("BY", 1)) {
            tokens_.Next();
            tokens_.Next();
            block->NoCycle = tokens_.Accept("NOCYCLE");
            block->ConnectBy = ParseCondition();
        } else if (tokens_.IsWord("GROUP") && tokens_.IsWord("BY", 1)) {
            tokens_.Next();
            tokens_.Next();
            // ROLLUP, CUBE and GROUPING SETS are refused at the word.
            if (tokens_.IsWord("ROLLUP") || tokens_.IsWord("CUBE") || tokens_.IsWord("GROUPING")) {
                throw NotSupportedAt("GROUP BY " + tokens_.Peek().Name(), tokens_.Peek());
            }
            do {
                block->GroupBy.push_back(ParseExpression());
            } while (tokens_.AcceptSymbol(","));
        } else if (tokens_.Accept("HAVING")) {
            block->Having = ParseCondition();
        } else if (tokens_.IsWord("ORDER") && tokens_.IsWord("SIBLINGS", 1)) {
            tokens_.Next();
            tokens_.Next();
            tokens_.Expect("BY", 924);
            block->OrderSiblingsBy = ParseOrderByList();
        } else {
            break;
        }
    }
    if (tokens_.IsWord("MODEL") || tokens_.IsWord("PIVOT") || tokens_.IsWord("UNPIVOT")) {
        throw NotSupportedAt(tokens_.Peek().Name(), tokens_.Peek());
    }
    // START WITH needs CONNECT BY. CONNECT BY alone is allowed, and its anchor then takes every
    // source row.
    if (block->StartWith && !block->ConnectBy) {
        throw OraError(1788, "CONNECT BY clause required in this query block", block->Pos.Line,
                       block->Pos.Column);
    }
    return block;
}

// The span FirstToken..LastToken covers the expression only, not its alias, and a star item takes
// no alias. After AS a name is required (error 923). Without AS, a quoted name or a non-reserved
// word is the alias, so in «SELECT sal total FROM emp» TOTAL is the alias and the reserved FROM
// ends the item.
TSelectItem TSqlParser::ParseSelectItem() {
    TSelectItem item;
    item.FirstToken = tokens_.Index();
    item.Expr = ParseExpression();
    item.LastToken = tokens_.Index() - 1;
    if (item.Expr->Kind == TSqlExprKind::Star) {
        return item;
    }
    if (tokens_.Accept("AS")) {
        item.Alias = tokens_.ExpectIdentifier(923);
    } else if (tokens_.Peek().Kind == TSqlTokenKind::QuotedName ||
               !EndsAliasPosition(tokens_.Peek())) {
        item.Alias = tokens_.ExpectIdentifier();
    }
    return item;
}

// NullsFirst stays unset when NULLS is absent, leaving the default to whatever writes the
// ordering. ASC is read and changes nothing.
std::vector<TOrderItem> TSqlParser::ParseOrderByList() {
    std::vector<TOrderItem> items;
    do {
        TOrderItem item;
        item.Expr = ParseExpression();
        if (tokens_.Accept("DESC")) {
            item.Descending = true;
        } else {
            tokens_.Accept("ASC");
        }
        if (tokens_.IsWord("NULLS")) {
            tokens_.Next();
            if (tokens_.Accept("FIRST")) {
                item.NullsFirst = true;
            } else {
                tokens_.Expect("LAST");
                item.NullsFirst = false;
            }
        }
        items.push_back(std::move(item));
    } while (tokens_.AcceptSymbol(","));
    return items;
}

// An alias is a quoted name or a non-reserved word. SET, VALUES, LOG and PARTITION can pass that
// test but continue the statement, as in «UPDATE emp SET ...», so they are not taken as aliases.
std::optional<TIdent> TSqlParser::ParseTableAlias() {
    const TToken& token = tokens_.Peek();
    if (token.Kind == TSqlTokenKind::QuotedName || !EndsAliasPosition(token)) {
        // Words that continue the statement are no aliases.
        if (token.Is("SET") || token.Is("VALUES") || token.Is("LOG") || token.Is("PARTITION")) {
            return std::nullopt;
        }
        if (token.Is("PIVOT") || token.Is("UNPIVOT") || token.Is("MODEL") ||
            token.Is("MATCH_RECOGNIZE")) {
            throw NotSupportedAt(token.Name(), token);
        }
        return tokens_.ExpectIdentifier();
    }
    return std::nullopt;
}

// Joins are grouped from the left: «a JOIN b ON p LEFT JOIN c ON q» gives (a JOIN b) LEFT JOIN c.
// A comma ends the reference, and ParseQueryBlock reads the next one.
TTableRefPtr TSqlParser::ParseTableReference() {
    TTableRefPtr left = ParseTablePrimary();
    for (;;) {
        // start is the join's first word, NATURAL included, and gives the join node its position.
        const TToken& start = tokens_.Peek();
        std::string joinType;
        bool natural = false;
        if (tokens_.Accept("NATURAL")) {
            natural = true;
        }
        if (tokens_.Accept("JOIN")) {
            joinType = "INNER";
        } else if (tokens_.Accept("INNER")) {
            tokens_.Expect("JOIN");
            joinType = "INNER";
        } else if (tokens_.IsWord("LEFT") || tokens_.IsWord("RIGHT") || tokens_.IsWord("FULL")) {
            joinType = tokens_.Next().Name();
            tokens_.Accept("OUTER");
            tokens_.Expect("JOIN");
        } else if (tokens_.Accept("CROSS")) {
            if (tokens_.IsWord("APPLY")) {
                throw NotSupportedAt("CROSS APPLY", tokens_.Peek());
            }
            tokens_.Expect("JOIN");
            joinType = "CROSS";
        } else if (natural) {
            // NATURAL must be followed by a join keyword, else error 905.
            tokens_.Fail(905, ParseErrorText(905));
        } else {
            return left;
        }
        auto join = std::make_unique<TTableRef>();
        join->Kind = TTableRefKind::Join;
        join->Pos = TSqlPos::Of(start);
        join->JoinType = joinType;
        join->Natural = natural;
        join->Left = std::move(left);
        join->Right = ParseTablePrimary();
        // CROSS and NATURAL joins take no ON or USING. Every other join needs one of them, else
        // error 905.
        if (joinType != "CROSS" && !natural) {
            if (tokens_.Accept("ON")) {
                join->On = ParseCondition();
            } else if (tokens_.Accept("USING")) {
                join->Using = ParseColumnList();
            } else {
                tokens_.Fail(905, ParseErrorText(905));
            }
        }
        left = std::move(join);
    }
}

// Parses a table name, a parenthesized subquery or join, or TABLE(function(arguments)). Every form
// but the parenthesized join may take an alias.
TTableRefPtr TSqlParser::ParseTablePrimary() {
    auto ref = std::make_unique<TTableRef>();
    ref->Pos = TSqlPos::Of(tokens_.Peek());
    if (tokens_.IsSymbol("(")) {
        // A parenthesis followed by SELECT, WITH or another parenthesis is taken as a query. Any
        // other opens a parenthesized join, which is returned as is with no alias of its own.
        if (tokens_.IsWord("SELECT", 1) || tokens_.IsWord("WITH", 1) || tokens_.IsSymbol("(", 1)) {
            tokens_.Next();
            ref->Kind = TTableRefKind::Subquery;
            ref->Query = ParseQuery();
            tokens_.ExpectSymbol(")");
            ref->Alias = ParseTableAlias();
            return ref;
        }
        tokens_.Next();
        TTableRefPtr inner = ParseTableReference();
        tokens_.ExpectSymbol(")");
        return inner;
    }
    if (tokens_.IsWord("TABLE") && tokens_.IsSymbol("(", 1)) {
        // TABLE(package.function[(arguments)]); which functions are known
        // is the translator's business.
        const TToken& start = tokens_.Next();
        tokens_.Next();
        if (!tokens_.PeekIsIdentifier()) {
            throw NotSupportedAt("TABLE(...) of an expression in FROM", start);
        }
        ref->TableFunction = true;
        ref->Name = tokens_.ExpectQualifiedName(903);
        if (tokens_.AcceptSymbol("(")) {
            if (!tokens_.IsSymbol(")")) {
                do {
                    std::string argumentName;
                    // «name => value» is read as a named argument. ArgumentNames gets one entry
                    // per argument, empty for positional ones, so its indexes match those of
                    // Arguments.
                    if (tokens_.Peek().IsName() && tokens_.IsSymbol("=>", 1)) {
                        argumentName = tokens_.ExpectIdentifier().Name;
                        tokens_.Next();
                    }
                    ref->ArgumentNames.push_back(argumentName);
                    ref->Arguments.push_back(ParseExpression());
                } while (tokens_.AcceptSymbol(","));
            }
            tokens_.ExpectSymbol(")");
        }
        // This closes TABLE(. The inner pair closed the argument list, which may be left out.
        tokens_.ExpectSymbol(")");
        ref->Alias = ParseTableAlias();
        return ref;
    }
    if ((tokens_.IsWord("LATERAL") || tokens_.IsWord("THE")) && tokens_.IsSymbol("(", 1)) {
        throw NotSupportedAt(tokens_.Peek().Name() + "(...) in FROM", tokens_.Peek());
    }
    if (!tokens_.PeekIsIdentifier()) {
        tokens_.Fail(903, ParseErrorText(903));
    }
    ref->Name = tokens_.ExpectQualifiedName(903);
    if (tokens_.IsSymbol("@")) {
        throw NotSupportedAt("a database link", tokens_.Peek());
    }
    // «FROM emp AS e» is error 933. An AS followed by something other than a name is left for the
    // alias test.
    if (tokens_.IsWord("AS") && tokens_.Peek(1).IsName()) {
        // Oracle takes no AS before a table alias.
        tokens_.Fail(933, ParseErrorText(933));
    }
    if (tokens_.IsWord("PARTITION") || tokens_.IsWord("SAMPLE")) {
        throw NotSupportedAt(tokens_.Peek().Name() + " in FROM", tokens_.Peek());
    }
    ref->Alias = ParseTableAlias();
    return ref;
}

// ---- Expressions ----

TExprPtr TSqlParser::ParseExpression() {
    // Expression positions take no comparisons or logical operators; places that accept a
    // condition call ParseCondition.
    return ParseAdditive();
}

TExprPtr TSqlParser::ParseCondition() {
    return ParseOr();
}

TExprPtr TSqlParser::ParseOr() {
    return ParseLogicalChain("OR", &TSqlParser::ParseAnd);
}

TExprPtr TSqlParser::ParseAnd() {
    return ParseLogicalChain("AND", &TSqlParser::ParseNot);
}

// Operand {Word Operand}, grouped from the left.
TExprPtr TSqlParser::ParseLogicalChain(std::string_view word, TExprPtr (TSqlParser::*operand)()) {
    // «a OR b OR c» gives ((a OR b) OR c), and each node starts where its left operand does. Each
    // further operator calls Deeper, so a long flat chain counts against the nesting limit just as
    // deep nesting does.
    TNesting nesting(*this);
    TExprPtr left = (this->*operand)();
    while (tokens_.IsWord(word)) {
        const TToken& op = tokens_.Next();
        nesting.Deeper(op);
        TExprPtr node = NewExpr(TSqlExprKind::Binary, op);
        node->FirstToken = left->FirstToken;
        node->Pos = left->Pos;
        node->Text = std::string(word);
        node->Args.push_back(std::move(left));
        node->Args.push_back((this->*operand)());
        left = Finish(std::move(node));
    }
    return left;
}

// NOT applies to another NOT or to one predicate, so in «NOT a = 1 AND b = 2» it negates only «a =
// 1».
TExprPtr TSqlParser::ParseNot() {
    if (tokens_.IsWord("NOT")) {
        const TToken& op = tokens_.Next();
        TNesting nesting(*this);
        nesting.Deeper(op);
        TExprPtr node = NewExpr(TSqlExprKind::Unary, op);
        node->Text = "NOT";
        node->Args.push_back(ParseNot());
        return Finish(std::move(node));
    }
    return ParsePredicate();
}

// Reads the left operand first, then at most one comparison or predicate keyword. wrap builds a
// node whose position and first token are the left operand's.
TExprPtr TSqlParser::ParsePredicate() {
    if (tokens_.IsWord("EXISTS")) {
        const TToken& start = tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::Exists, start);
        tokens_.ExpectSymbol("(");
        node->Query = ParseQuery();
        tokens_.ExpectSymbol(")");
        return Finish(std::move(node));
    }
    TExprPtr left = ParseAdditive();
    const TToken& token = tokens_.Peek();
    auto wrap = [&](TSqlExprKind kind) {
        TExprPtr node = NewExpr(kind, token);
        node->FirstToken = left->FirstToken;
        node->Pos = left->Pos;
        node->Args.push_back(std::move(left));
        return node;
    };
    if (IsComparison(token)) {
        tokens_.Next();
        std::string op = token.Text;
        // The other spellings of not-equal all become «<>».
        if (op == "!=" || op == "^=" || op == "~=") {
            op = "<>";
        }
        // SOME is stored as ANY. The parenthesized part holds either a query or a list of
        // expressions.
        if (tokens_.IsWord("ANY") || tokens_.IsWord("SOME") || tokens_.IsWord("ALL")) {
            TExprPtr node = wrap(TSqlExprKind::Quantified);
            node->Operator = op;
            node->Text = tokens_.Next().Is("ALL") ? "ALL" : "ANY";
            tokens_.ExpectSymbol("(");
            if (tokens_.IsWord("SELECT") || tokens_.IsWord("WITH")) {
                node->Query = ParseQuery();
            } else {
                do {
                    node->Args.push_back(ParseExpression());
                } while (tokens_.AcceptSymbol(","));
            }
            tokens_.ExpectSymbol(")");
            return Finish(std::move(node));
        }
        TExprPtr node = wrap(TSqlExprKind::Binary);
        node->Text = op;
        node->Args.push_back(ParseAdditive());
        return Finish(std::move(node));
    }
    bool negated = false;
    // NOT is consumed only when IN, LIKE or BETWEEN follows it, so in «x NOT y» it is left for the
    // caller.
    if (token.Is("NOT") &&
        (tokens_.IsWord("IN", 1) || tokens_.IsWord("LIKE", 1) || tokens_.IsWord("BETWEEN", 1))) {
        tokens_.Next();
        negated = true;
    }
    if (tokens_.Accept("IN")) {
        TExprPtr node = wrap(TSqlExprKind::In);
        node->Negated = negated;
        ParseInList(*node);
        return Finish(std::move(node));
    }
    if (tokens_.Accept("BETWEEN")) {
        TExprPtr node = wrap(TSqlExprKind::Between);
        node->Negated = negated;
        node->Args.push_back(ParseAdditive());
        // This AND belongs to BETWEEN. Both bounds are additive expressions, so it is never read
        // as the logical operator.
        tokens_.Expect("AND");
        node->Args.push_back(ParseAdditive());
        return Finish(std::move(node));
    }
    if (tokens_.Accept("LIKE")) {
        TExprPtr node = wrap(TSqlExprKind::Like);
        node->Negated = negated;
        node->Args.push_back(ParseAdditive());
        if (tokens_.Accept("ESCAPE")) {
            node->Args.push_back(ParseAdditive());
        }
        return Finish(std::move(node));
    }
    if (tokens_.IsWord("IS")) {
        tokens_.Next();
        TExprPtr node = wrap(TSqlExprKind::IsNull);
        node->Negated = tokens_.Accept("NOT");
        // Only IS [NOT] NULL is supported. IS OF, IS A SET and IS EMPTY are refused, and anything
        // else is error 908.
        if (!tokens_.Accept("NULL")) {
            if (tokens_.IsWord("OF") || tokens_.IsWord("A") || tokens_.IsWord("EMPTY")) {
                throw NotSupportedAt("IS " + tokens_.Peek().Name(), tokens_.Peek());
            }
            tokens_.Fail(908, "missing NULL keyword");
        }
        return Finish(std::move(node));
    }
    return left;
}

void TSqlParser::ParseInList(TExpr& in) {
    tokens_.ExpectSymbol("(");
    if (tokens_.IsWord("SELECT") || tokens_.IsWord("WITH")) {
        in.Query = ParseQuery();
    } else {
        do {
            in.Args.push_back(ParseExpression());
        } while (tokens_.AcceptSymbol(","));
    }
    tokens_.ExpectSymbol(")");
}

// +, - and || share one level and group from the left: «'a' || 1 + 2» gives ('a' || 1) + 2.
TExprPtr TSqlParser::ParseAdditive() {
    TNesting nesting(*this);
    TExprPtr left = ParseMultiplicative();
    for (;;) {
        const TToken& token = tokens_.Peek();
        if (!token.IsSymbol("+") && !token.IsSymbol("-") && !token.IsSymbol("||")) {
            return left;
        }
        tokens_.Next();
        nesting.Deeper(token);
        TExprPtr node = NewExpr(TSqlExprKind::Binary, token);
        node->FirstToken = left->FirstToken;
        node->Pos = left->Pos;
        node->Text = token.Text;
        node->Args.push_back(std::move(left));
        node->Args.push_back(ParseMultiplicative());
        left = Finish(std::move(node));
    }
}

TExprPtr TSqlParser::ParseMultiplicative() {
    TNesting nesting(*this);
    TExprPtr left = ParseUnary();
    for (;;) {
        const TToken& token = tokens_.Peek();
        // * and / bind tighter than the additive operators.
        if (!token.IsSymbol("*") && !token.IsSymbol("/")) {
            return left;
        }
        tokens_.Next();
        nesting.Deeper(token);
        TExprPtr node = NewExpr(TSqlExprKind::Binary, token);
        node->FirstToken = left->FirstToken;
        node->Pos = left->Pos;
        node->Text = token.Text;
        node->Args.push_back(std::move(left));
        node->Args.push_back(ParseUnary());
        left = Finish(std::move(node));
    }
}

// Every operand passes through here and adds a nesting level. Prefix -, +, PRIOR and
// CONNECT_BY_ROOT apply to the next unary expression, so «- - x» gives two Unary nodes. Text holds
// the symbol, or the word's Name().
TExprPtr TSqlParser::ParseUnary() {
    const TToken& token = tokens_.Peek();
    TNesting nesting(*this);
    nesting.Deeper(token);
    if (token.IsSymbol("-") || token.IsSymbol("+") || token.Is("PRIOR") ||
        token.Is("CONNECT_BY_ROOT")) {
        tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::Unary, token);
        node->Text = token.Kind == TSqlTokenKind::Symbol ? token.Text : token.Name();
        node->Args.push_back(ParseUnary());
        return Finish(std::move(node));
    }
    return ParsePrimary();
}

TExprPtr TSqlParser::ParsePrimary() {
    const TToken& token = tokens_.Peek();
    switch (token.Kind) {
        case TSqlTokenKind::Number: {
            tokens_.Next();
            TExprPtr node = NewExpr(TSqlExprKind::Number, token);
            node->Text = token.Text;
            return Finish(std::move(node));
        }
        case TSqlTokenKind::String: {
            tokens_.Next();
            TExprPtr node = NewExpr(TSqlExprKind::String, token);
            node->Text = token.Text;
            return Finish(std::move(node));
        }
        case TSqlTokenKind::Bind: {
            tokens_.Next();
            TExprPtr node = NewExpr(TSqlExprKind::Bind, token);
            node->Text = token.Text;
            return Finish(std::move(node));
        }
        // Among symbols only «(» and «*» start an operand; «;» gives error 911 and any other
        // symbol error 936.
        case TSqlTokenKind::Symbol:
            if (token.IsSymbol("(")) {
                tokens_.Next();
                return ParseParenthesized(token);
            }
            if (token.IsSymbol("*")) {
                tokens_.Next();
                return Finish(NewExpr(TSqlExprKind::Star, token));
            }
            if (token.IsSymbol(";")) {
                tokens_.Fail(911, ParseErrorText(911));
            }
            tokens_.Fail(936, ParseErrorText(936));
        case TSqlTokenKind::End:
            tokens_.Fail(936, ParseErrorText(936));
        case TSqlTokenKind::QuotedName:
            return ParseNameOrFunction();
        case TSqlTokenKind::Word:
            break;
    }
    if (token.Is("NULL")) {
        tokens_.Next();
        return Finish(NewExpr(TSqlExprKind::Null, token));
    }
    if (token.Is("CASE")) {
        tokens_.Next();
        return ParseCase(token);
    }
    // DATE and TIMESTAMP are literals only when a string follows, so DATE alone can still be a
    // name.
    if ((token.Is("DATE") || token.Is("TIMESTAMP")) &&
        tokens_.Peek(1).Kind == TSqlTokenKind::String) {
        tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::DateLiteral, token);
        node->TypeName = token.Name();
        node->Text = tokens_.Next().Text;
        return Finish(std::move(node));
    }
    if (token.Is("INTERVAL") && tokens_.Peek(1).Kind == TSqlTokenKind::String) {
        throw NotSupportedAt("INTERVAL literals", token);
    }
    if (token.Is("CAST") && tokens_.IsSymbol("(", 1)) {
        tokens_.Next();
        tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::Cast, token);
        if (tokens_.IsWord("MULTISET")) {
            throw NotSupportedAt("CAST(MULTISET ...)", tokens_.Peek());
        }
        node->Args.push_back(ParseExpression());
        tokens_.Expect("AS");
        // The type name as written, up to the closing parenthesis.
        std::string type;
        // The type is rebuilt from its tokens. Words take their Name() and symbols are joined
        // without spaces, while a space goes between two words or numbers unless the text ends in
        // «(» or «,». «NUMBER ( 10 , 2 )» gives NUMBER(10,2), and «VARCHAR2(20 CHAR)» keeps its
        // space. depth makes the loop stop only at the «)» that closes CAST.
        int depth = 0;
        while (!tokens_.AtEnd() && !(depth == 0 && tokens_.IsSymbol(")"))) {
            const TToken& part = tokens_.Next();
            if (part.IsSymbol("(")) {
                ++depth;
            } else if (part.IsSymbol(")")) {
                --depth;
            }
            if (!type.empty() && part.Kind != TSqlTokenKind::Symbol && type.back() != '(' &&
                type.back() != ',') {
                type += ' ';
            }
            type += part.Kind == TSqlTokenKind::Word ? part.Name() : part.Text;
        }
        if (type.empty()) {
            tokens_.Fail(902, ParseErrorText(902));
        }
        node->TypeName = type;
        tokens_.ExpectSymbol(")");
        return Finish(std::move(node));
    }
    if (token.Is("EXTRACT") && tokens_.IsSymbol("(", 1)) {
        tokens_.Next();
        tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::Extract, token);
        // The field must be a word such as YEAR; anything else is error 907.
        if (tokens_.Peek().Kind != TSqlTokenKind::Word) {
            tokens_.Fail(907, ParseErrorText(907));
        }
        node->Text = tokens_.Next().Name();
        tokens_.Expect("FROM");
        node->Args.push_back(ParseExpression());
        tokens_.ExpectSymbol(")");
        return Finish(std::move(node));
    }
    if (token.Is("TRIM") && tokens_.IsSymbol("(", 1)) {
        tokens_.Next();
        tokens_.Next();
        TExprPtr node = NewExpr(TSqlExprKind::Trim, token);
        node->Text = "BOTH";
        bool explicitSide = false;
        if (tokens_.IsWord("LEADING") || tokens_.IsWord("TRAILING") || tokens_.IsWord("BOTH")) {
            node->Text = tokens_.Next().Name();
            explicitSide = true;
        }
        // There are four forms. TRIM(x) gives [x], TRIM(LEADING FROM x) gives [x], and both
        // TRIM('a' FROM x) and TRIM(LEADING 'a' FROM x) give ['a', x]. The side is BOTH unless one
        // is written.
        if (explicitSide && tokens_.Accept("FROM")) {
            node->Args.push_back(ParseExpression());
        } else {
            TExprPtr first = ParseExpression();
            if (tokens_.Accept("FROM")) {
                node->Args.push_back(std::move(first));
                node->Args.push_back(ParseExpression());
            } else {
                node->Args.push_back(std::move(first));
            }
        }
        tokens_.ExpectSymbol(")");
        return Finish(std::move(node));
    }
    // Reserved words start no expression, except the listed pseudocolumns, which go on to be read
    // as names.
    if (IsReservedWord(token.Text) && !token.Is("ROWNUM") && !token.Is("LEVEL") &&
        !token.Is("SYSDATE") && !token.Is("USER") && !token.Is("UID") && !token.Is("ROWID")) {
        // A keyword, a subquery without its parentheses among them.
        tokens_.Fail(936, ParseErrorText(936));
    }
    return ParseNameOrFunction();
}

// After «(» comes a subquery, a list such as «(a, b)», or one parenthesized condition. Only the
// first list element is parsed as a condition; the rest are expressions.
TExprPtr TSqlParser::ParseParenthesized(const TToken& open) {
    if (tokens_.IsWord("SELECT") || tokens_.IsWord("WITH")) {
        TExprPtr node = NewExpr(TSqlExprKind::Subquery, open);
        node->Query = ParseQuery();
        tokens_.ExpectSymbol(")");
        return Finish(std::move(node));
    }
    TExprPtr first = ParseCondition();
    if (tokens_.IsSymbol(",")) {
        TExprPtr list = NewExpr(TSqlExprKind::List, open);
        list->Args.push_back(std::move(first));
        while (tokens_.AcceptSymbol(",")) {
            list->Args.push_back(ParseExpression());
        }
        tokens_.ExpectSymbol(")");
        return Finish(std::move(list));
    }
    tokens_.ExpectSymbol(")");
    // The parentheses belong to the expression's text (for headings).
    first->FirstToken = static_cast<int>(&open - tokens_.Tokens().data());
    // A single element is wrapped in a one-element List, and both spans are widened to include the
    // parentheses, so «(sal)» keeps «(sal)» as its text.
    first->LastToken = tokens_.Index() - 1;
    TExprPtr wrapped = NewExpr(TSqlExprKind::List, open);
    wrapped->Args.push_back(std::move(first));
    return Finish(std::move(wrapped));
}

// A token other than WHEN after CASE starts the operand of a simple CASE. The WHEN values of a
// simple CASE are expressions, while those of a searched CASE are conditions. «CASE x WHEN 1 THEN
// 'a' ELSE 'b' END» gives Args [x, 1, 'a', 'b'] with HasOperand and HasElse set.
TExprPtr TSqlParser::ParseCase(const TToken& start) {
    TExprPtr node = NewExpr(TSqlExprKind::Case, start);
    if (!tokens_.IsWord("WHEN")) {
        node->HasOperand = true;
        node->Args.push_back(ParseExpression());
    }
    // With or without an operand, at least one WHEN is required, else error 905.
    if (!tokens_.IsWord("WHEN")) {
        tokens_.Fail(905, ParseErrorText(905));
    }
    while (tokens_.Accept("WHEN")) {
        node->Args.push_back(node->HasOperand ? ParseExpression() : ParseCondition());
        tokens_.Expect("THEN");
        node->Args.push_back(ParseExpression());
    }
    if (tokens_.Accept("ELSE")) {
        node->HasElse = true;
        node->Args.push_back(ParseExpression());
    }
    tokens_.Expect("END");
    return Finish(std::move(node));
}

TExprPtr TSqlParser::ParseNameOrFunction() {
    const TToken& start = tokens_.Peek();
    TExprPtr node = NewExpr(TSqlExprKind::Name, start);
    {
        const TToken& first = tokens_.Next();
        node->Parts.push_back(
            TIdent{first.Name(), first.Kind == TSqlTokenKind::QuotedName, TSqlPos::Of(first)});
    }
    // Collects the dotted parts. «e.*» turns the node into a Star with the parts before it as
    // qualifier. A dot followed by no name is error 904, raised after the dot is consumed.
    while (tokens_.IsSymbol(".")) {
        const TToken& after = tokens_.Peek(1);
        if (after.IsSymbol("*")) {
            tokens_.Next();
            tokens_.Next();
            node->Kind = TSqlExprKind::Star;
            return Finish(std::move(node));
        }
        if (!after.IsName()) {
            tokens_.Next();
            tokens_.Fail(904, ParseErrorText(904));
        }
        tokens_.Next();
        const TToken& part = tokens_.Next();
        node->Parts.push_back(
            TIdent{part.Name(), part.Kind == TSqlTokenKind::QuotedName, TSqlPos::Of(part)});
    }
    if (tokens_.IsSymbol("@")) {
        throw NotSupportedAt("a database link", tokens_.Peek());
    }
    if (tokens_.IsSymbol("(")) {
        // «col(+)» marks an outer join column.
        if (tokens_.IsSymbol("+", 1) && tokens_.IsSymbol(")", 2)) {
            tokens_.Next();
            tokens_.Next();
            tokens_.Next();
            node->OuterJoin = true;
            return Finish(std::move(node));
        }
        node->Kind = TSqlExprKind::Function;
        ParseFunctionArguments(*node);
    }
    return Finish(std::move(node));
}

// Empty parentheses may still be followed by OVER. A «*» argument counts as COUNT-style only in
// the form «(*)»; any other «*» is parsed as an expression. Named arguments, and ORDER BY, IGNORE
// or RESPECT inside the call, are refused, as is KEEP after it. WITHIN GROUP and OVER are read
// after the closing parenthesis.
void TSqlParser::ParseFunctionArguments(TExpr& call) {
    tokens_.ExpectSymbol("(");
    if (tokens_.AcceptSymbol(")")) {
        if (tokens_.Accept("OVER")) {
            call.Over = ParseWindow();
        }
        return;
    }
    if (tokens_.Accept("DISTINCT") || tokens_.Accept("UNIQUE")) {
        call.Distinct = true;
    } else {
        tokens_.Accept("ALL");
    }
    if (tokens_.IsSymbol("*") && tokens_.IsSymbol(")", 1)) {
        tokens_.Next();
        call.StarArgument = true;
    } else {
        do {
            if (tokens_.Peek().IsName() && tokens_.IsSymbol("=>", 1)) {
                throw NotSupportedAt("named arguments in SQL", tokens_.Peek());
            }
            call.Args.push_back(ParseExpression());
        } while (tokens_.AcceptSymbol(","));
    }
    if (tokens_.IsWord("ORDER") || tokens_.IsWord("IGNORE") || tokens_.IsWord("RESPECT")) {
        throw NotSupportedAt(tokens_.Peek().Name() + " inside a function call", tokens_.Peek());
    }
    tokens_.ExpectSymbol(")");
    if (tokens_.IsWord("WITHIN") && tokens_.IsWord("GROUP", 1)) {
        tokens_.Next();
        tokens_.Next();
        tokens_.ExpectSymbol("(");
        tokens_.Expect("ORDER");
        tokens_.Expect("BY", 924);
        call.WithinGroup = ParseOrderByList();
        tokens_.ExpectSymbol(")");
    }
    if (tokens_.IsWord("KEEP")) {
        throw NotSupportedAt("KEEP (DENSE_RANK ...)", tokens_.Peek());
    }
    if (tokens_.Accept("OVER")) {
        call.Over = ParseWindow();
    }
}

std::unique_ptr<TWindowClause> TSqlParser::ParseWindow() {
    auto window = std::make_unique<TWindowClause>();
    tokens_.ExpectSymbol("(");
    if (tokens_.IsWord("PARTITION")) {
        tokens_.Next();
        tokens_.Expect("BY", 924);
        do {
            window->PartitionBy.push_back(ParseExpression());
        } while (tokens_.AcceptSymbol(","));
    }
    if (tokens_.IsWord("ORDER")) {
        tokens_.Next();
        tokens_.Expect("BY", 924);
        window->OrderBy = ParseOrderByList();
    }
    // The frame is kept as its words and numbers joined by single spaces, words taking their
    // Name(), so «ROWS BETWEEN 1 PRECEDING AND CURRENT ROW» keeps that shape. Any other token,
    // such as a bind variable or an operator, is error 907.
    if (tokens_.IsWord("ROWS") || tokens_.IsWord("RANGE")) {
        // The frame clause reads the same in SQLite.
        std::string frame;
        while (!tokens_.AtEnd() && !tokens_.IsSymbol(")")) {
            const TToken& part = tokens_.Next();
            if (part.Kind != TSqlTokenKind::Word && part.Kind != TSqlTokenKind::Number) {
                tokens_.Fail(907, ParseErrorText(907));
            }
            if (!frame.empty()) {
                frame += ' ';
            }
            frame += part.Kind == TSqlTokenKind::Word ? part.Name() : part.Text;
        }
        window->Frame = frame;
    }
    tokens_.ExpectSymbol(")");
    return window;
}

}  // namespace quillmark::sandbox
