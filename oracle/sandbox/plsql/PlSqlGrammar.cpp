#include "oracle/sandbox/plsql/PlSqlGrammar.h"

#include <algorithm>
#include <iterator>

#include "oracle/sandbox/plsql/PlSqlParser.h"

namespace quillmark::sandbox::plsql {

namespace {

// PL/SQL's reserved words (V$RESERVED_WORDS with RESERVED = 'Y' and the
// words the language reference lists as reserved).
constexpr std::string_view kReservedWords[] = {
    "ALL",     "ALTER",     "AND",       "ANY",        "AS",         "ASC",      "AT",
    "BEGIN",   "BETWEEN",   "BY",        "CASE",       "CHECK",      "CLUSTER",  "CLUSTERS",
    "COLAUTH", "COLUMNS",   "COMPRESS",  "CONNECT",    "CRASH",      "CREATE",   "CURSOR",
    "DECIMAL", "DECLARE",   "DEFAULT",   "DESC",       "DISTINCT",   "DROP",     "ELSE",
    "END",     "EXCEPTION", "EXCLUSIVE", "FETCH",      "FOR",        "FROM",     "FUNCTION",
    "GOTO",    "GRANT",     "GROUP",     "HAVING",     "IDENTIFIED", "IF",       "IN",
    "INDEX",   "INDEXES",   "INSERT",    "INTERSECT",  "INTO",       "IS",       "LIKE",
    "LOCK",    "MINUS",     "MODE",      "NOCOMPRESS", "NOT",        "NOWAIT",   "NULL",
    "OF",      "ON",        "OPTION",    "OR",         "ORDER",      "OVERLAPS", "PROCEDURE",
    "PUBLIC",  "RESOURCE",  "REVOKE",    "SELECT",     "SHARE",      "SIZE",     "SQL",
    "START",   "SUBTYPE",   "TABAUTH",   "TABLE",      "THEN",       "TO",       "TYPE",
    "UNION",   "UNIQUE",    "UPDATE",    "VALUES",     "VIEW",       "VIEWS",    "WHEN",
    "WHERE",   "WITH"};

constexpr std::string_view kSqlKeywords[] = {
    "EXISTS",      "OVER",      "PARTITION", "SOME",      "PRIOR",     "USING",     "ROWS",
    "RANGE",       "DELETE",    "MERGE",     "MATCHED",   "JOIN",      "INNER",     "LEFT",
    "RIGHT",       "FULL",      "OUTER",     "CROSS",     "NATURAL",   "NULLS",     "FIRST",
    "LAST",        "RETURNING", "RETURN",    "BULK",      "COLLECT",   "LIMIT",     "SKIP",
    "LOCKED",      "WAIT",      "OFFSET",    "NEXT",      "ONLY",      "KEEP",      "WITHIN",
    "FILTER",      "IGNORE",    "RESPECT",   "MODEL",     "PIVOT",     "UNPIVOT",   "LATERAL",
    "ROW",         "ESCAPE",    "SET",       "WORK",      "SAVEPOINT", "COMMIT",    "ROLLBACK",
    "TRANSACTION", "MINUS",     "EXCEPT",    "UNBOUNDED", "PRECEDING", "FOLLOWING", "CURRENT",
    "SIBLINGS",    "LEVEL",     "ROWNUM",    "CONSTRAINT"};

}  // namespace

bool IsPlSqlReservedWord(std::string_view upperWord) {
    return std::find(std::begin(kReservedWords), std::end(kReservedWords), upperWord) !=
           std::end(kReservedWords);
}

namespace grammar {

TExpected List(std::string_view text) {
    TExpected items;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] != '>' && text[i + 1] != '<' &&
            text[i + 1] != '=' && text[i + 1] != ' ') {
            end = text.find('>', i);
            end = end == std::string_view::npos ? text.size() : end + 1;
            // "<an exponent (**)>" holds a ">" of its own only at its end.
        } else {
            end = text.find(' ', i);
            end = end == std::string_view::npos ? text.size() : end;
        }
        items.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return items;
}

TExpected StatementStart(const std::vector<std::string_view>& terminators) {
    std::vector<std::string> head = {"begin",  "case",   "declare", "exit",  "for",    "goto",
                                     "if",     "loop",   "mod",     "null",  "pragma", "raise",
                                     "return", "select", "update",  "while", "with"};
    for (std::string_view terminator : terminators) {
        std::string word(terminator);
        for (char& c : word) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        head.push_back(word);
    }
    std::sort(head.begin(), head.end());
    TExpected result = {"("};
    result.insert(result.end(), head.begin(), head.end());
    const TExpected tail = List(
        "<an identifier> <a double-quoted delimited-identifier> <a bind variable> << continue "
        "close current delete fetch lock insert open rollback savepoint set sql execute commit "
        "forall merge pipe purge json_exists json_value json_query json_object json_array");
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

TExpected AfterExpression(const std::vector<std::string>& symbols,
                          const std::vector<std::string>& words,
                          const std::vector<std::string>& leading) {
    TExpected result = leading;
    for (const char* item : {"*", "&", "=", "-", "+"}) {
        result.emplace_back(item);
    }
    result.insert(result.end(), symbols.begin(), symbols.end());
    for (const char* item : {"<", "/", ">", "at", "in", "is", "mod", "remainder", "not", "rem"}) {
        result.emplace_back(item);
    }
    result.insert(result.end(), words.begin(), words.end());
    const TExpected tail = List(
        "<an exponent (**)> <> or != or ~= >= <= <> and or like like2 like4 likec between "
        "|| multiset member submultiset");
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

TExpected ExpressionStart() {
    return List(
        "( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> "
        "<a bind variable> continue avg count current exists max min prior sql stddev sum "
        "variance execute forall merge time timestamp interval date "
        "<a string literal with character set prefix> <a number> "
        "<a single-quoted SQL string> pipe "
        "<an alternatively-quoted string literal with character set prefix> "
        "<an alternatively-quoted SQL string>");
}

TExpected Identifier() {
    return List("<an identifier> <a double-quoted delimited-identifier>");
}

TExpected IdentifierOrKeyword() {
    return List(
        "<an identifier> <a double-quoted delimited-identifier> current delete exists prior");
}

TExpected TypeStart() {
    return List(
        "<an identifier> <a double-quoted delimited-identifier> table long double ref char time "
        "timestamp interval date binary national character nchar");
}

bool IsSqlKeyword(std::string_view upperWord) {
    return IsPlSqlReservedWord(upperWord) ||
           std::find(std::begin(kSqlKeywords), std::end(kSqlKeywords), upperWord) !=
               std::end(kSqlKeywords);
}

}  // namespace grammar

}  // namespace quillmark::sandbox::plsql
