// Embedded SQL in PL/SQL: the parser walks the statement's tokens to their
// end, keeps parentheses and CASE ... END balanced, and notes the names that
// stand where a table goes, the sequences, the other name chains and the
// INTO targets. The SQL itself is left to the SQL engine.
#include "oracle/sandbox/plsql/PlSqlGrammar.h"
#include "oracle/sandbox/plsql/PlSqlParser.h"

namespace quillmark::sandbox::plsql {

using namespace grammar;

namespace {

constexpr std::size_t kMaxSqlNesting = 100;

enum class TClause { None, Select, From, Returning, Other };

// One parenthesis level of the statement (the statement itself is level 0).
struct TLevel {
    // A query: FROM starts a list of tables here.
    bool Query = false;
    // This parenthesis stands where a table goes (a subquery or joined tables).
    bool TablePosition = false;
    // The next name is a table.
    bool ExpectTable = false;
    // That table follows INTO: a "(" after it opens its columns, not a table function's arguments.
    bool AfterInto = false;
    // In a FROM list: "," and JOIN bring another table.
    bool InFrom = false;
    TClause Clause = TClause::None;
};

// Words that end a FROM list or start another part of the statement.
bool EndsTableList(const TPlSqlToken& token) {
    for (const char* word :
         {"WHERE",  "GROUP",  "HAVING", "ORDER",  "CONNECT", "START",  "UNION",  "INTERSECT",
          "MINUS",  "EXCEPT", "FETCH",  "OFFSET", "FOR",     "MODEL",  "WINDOW", "SET",
          "VALUES", "WHEN",   "LOG",    "IN",     "PIVOT",   "UNPIVOT"}) {
        if (token.IsWord(word)) {
            return true;
        }
    }
    return false;
}

// Words that stand where a table goes but are no table (TABLE(...), LATERAL (...)).
bool IsTableExpressionWord(const TPlSqlToken& token) {
    for (const char* word : {"TABLE", "LATERAL", "ONLY", "THE", "JSON_TABLE", "XMLTABLE",
                             "CONTAINERS", "SHARDS", "UNNEST", "SELECT", "WITH", "VALUES"}) {
        if (token.IsWord(word)) {
            return true;
        }
    }
    return false;
}

// PL/SQL words that never occur inside an SQL statement: meeting one means
// the statement's ";" is missing.
bool EndsSqlStatement(const TPlSqlToken& token, int caseDepth) {
    if (token.IsWord("END")) {
        return caseDepth == 0;
    }
    for (const char* word : {"BEGIN", "DECLARE", "ELSIF", "EXCEPTION", "IF", "GOTO"}) {
        if (token.IsWord(word)) {
            return true;
        }
    }
    return token.IsSymbol(":=") || token.IsSymbol("<<") || token.IsSymbol(">>");
}

}  // namespace

std::unique_ptr<TSqlStatement> TPlSqlParser::ParseSql(TSqlStop stop) {
    auto sql = std::make_unique<TSqlStatement>();
    sql->Pos = Cur().Pos;
    sql->FirstToken = pos_;
    const std::string verb = AtSymbol("(") || AtWord("WITH") ? "SELECT" : Cur().Value;
    sql->Kind = verb;
    std::vector<TLevel> levels(1);
    levels[0].Query = true;
    int caseDepth = 0;
    if (verb == "UPDATE") {
        Next();
        levels[0].ExpectTable = true;
    } else if (verb == "DELETE") {
        Next();
        AcceptWord("FROM");
        levels[0].ExpectTable = true;
    } else if (verb == "LOCK") {
        Next();
        ExpectWord("TABLE", {"table"});
        levels[0].ExpectTable = true;
        levels[0].InFrom = true;
    } else if (verb == "MERGE" || verb == "INSERT") {
        Next();
        if (verb == "INSERT" && (AtWord("ALL") || AtWord("FIRST"))) {
            Next();
        }
    } else if (verb != "SELECT") {
        Next();
    }
    // What the statement could go on with where it stops short.
    auto expected = [&levels, stop]() {
        if (levels.size() > 1) {
            return AfterExpression({}, {}, {")", ","});
        }
        const std::string end = stop == TSqlStop::Semicolon ? ";" : ")";
        if (levels[0].InFrom) {
            TExpected list = {",", end};
            const TExpected tail =
                List("for group having intersect minus order start union where connect");
            list.insert(list.end(), tail.begin(), tail.end());
            return list;
        }
        return AfterExpression({end}, {});
    };
    while (true) {
        const TPlSqlToken& token = Cur();
        if (token.IsEnd() || EndsSqlStatement(token, caseDepth)) {
            Fail(expected());
        }
        if (token.IsSymbol(";")) {
            if (levels.size() == 1 && stop == TSqlStop::Semicolon) {
                sql->EndToken = pos_;
                Next();
                break;
            }
            Fail(expected());
        }
        if (token.IsSymbol(")")) {
            if (levels.size() == 1) {
                if (stop == TSqlStop::CloseParen) {
                    sql->EndToken = pos_;
                    break;
                }
                Fail(expected());
            }
            levels.pop_back();
            levels.back().ExpectTable = false;
            Next();
            continue;
        }
        if (token.IsSymbol("(")) {
            if (levels.size() >= kMaxSqlNesting) {
                throw TPlSqlSyntaxError("PLS-00123: program too large (nesting too deep)",
                                        token.Pos);
            }
            TLevel inner;
            inner.Query = Peek(1).IsWord("SELECT") || Peek(1).IsWord("WITH");
            if (levels.back().ExpectTable) {
                inner.TablePosition = true;
                inner.ExpectTable = !inner.Query;
                inner.InFrom = !inner.Query;
                levels.back().ExpectTable = false;
            }
            levels.push_back(inner);
            Next();
            continue;
        }
        if (token.IsWord("CASE")) {
            ++caseDepth;
            Next();
            continue;
        }
        if (token.IsWord("END")) {
            --caseDepth;
            Next();
            continue;
        }
        TLevel& level = levels.back();
        if (level.ExpectTable) {
            level.ExpectTable = false;
            if (token.IsName() && !IsTableExpressionWord(token) &&
                !(token.Kind == TTokenKind::Word && IsPlSqlReservedWord(token.Value))) {
                ParseSqlChain(*sql, true, level.AfterInto);
                level.AfterInto = false;
                continue;
            }
            level.AfterInto = false;
        }
        if (token.Kind == TTokenKind::Word) {
            const std::string& word = token.Value;
            const bool top = levels.size() == 1;
            if (word == "SELECT") {
                level.Query = true;
                level.Clause = TClause::Select;
                level.InFrom = false;
                Next();
                continue;
            }
            if (word == "FROM" && level.Query) {
                level.Clause = TClause::From;
                level.InFrom = true;
                level.ExpectTable = true;
                Next();
                continue;
            }
            if (word == "JOIN" && level.InFrom) {
                level.ExpectTable = true;
                Next();
                continue;
            }
            if (word == "INTO" && top && (verb == "INSERT" || verb == "MERGE")) {
                level.ExpectTable = true;
                level.AfterInto = true;
                Next();
                continue;
            }
            if (top && (word == "INTO" || (word == "BULK" && Peek(1).IsWord("COLLECT"))) &&
                (level.Clause == TClause::Select || level.Clause == TClause::Returning) &&
                sql->IntoFirst == sql->IntoEnd) {
                sql->IntoFirst = pos_;
                sql->IntoTargets = ParseIntoTargets(sql->BulkCollect);
                sql->IntoEnd = pos_;
                continue;
            }
            if (word == "USING" && top && verb == "MERGE") {
                level.ExpectTable = true;
                Next();
                continue;
            }
            if ((word == "RETURNING" || word == "RETURN") && top &&
                (verb == "INSERT" || verb == "UPDATE" || verb == "DELETE")) {
                level.Clause = TClause::Returning;
                level.InFrom = false;
                Next();
                continue;
            }
            if (EndsTableList(token)) {
                level.InFrom = false;
                level.Clause = TClause::Other;
                Next();
                continue;
            }
        }
        if (token.IsSymbol(",") && level.InFrom) {
            level.ExpectTable = true;
            Next();
            continue;
        }
        if (token.Kind == TTokenKind::QuotedIdentifier ||
            (token.Kind == TTokenKind::Word && !IsSqlKeyword(token.Value))) {
            ParseSqlChain(*sql, false, false);
            continue;
        }
        Next();
    }
    return sql;
}

void TPlSqlParser::ParseSqlChain(TSqlStatement& sql, bool tablePosition, bool columnsMayFollow) {
    std::vector<TIdentifier> parts;
    parts.push_back(IdentifierOf(Cur()));
    Next();
    while (AtSymbol(".") && Peek(1).IsName()) {
        Next();
        parts.push_back(IdentifierOf(Cur()));
        Next();
    }
    bool remote = false;
    if (AtSymbol("@") && Peek(1).IsName()) {
        remote = true;
        Next();
        Next();
        while (AtSymbol(".") && Peek(1).IsName()) {
            Next();
            Next();
        }
    }
    if (tablePosition) {
        if (AtSymbol("(") && !columnsMayFollow) {
            sql.Names.push_back({std::move(parts), true});
            return;
        }
        sql.Tables.push_back({std::move(parts), remote});
        return;
    }
    const std::string& last = parts.back().Name;
    if (parts.size() >= 2 && (last == "NEXTVAL" || last == "CURRVAL")) {
        parts.pop_back();
        sql.Sequences.push_back({std::move(parts), remote});
        return;
    }
    if (parts.size() == 1 && AtWord("AS") && Peek(1).IsSymbol("(")) {
        sql.QueryNames.push_back(parts[0].Name);
    }
    const bool call = AtSymbol("(");
    if (!remote) {
        sql.Names.push_back({std::move(parts), call});
    }
}

}  // namespace quillmark::sandbox::plsql
