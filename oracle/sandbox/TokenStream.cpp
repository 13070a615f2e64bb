#include "oracle/sandbox/TokenStream.h"

#include <algorithm>
#include <array>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 121> kReservedWords = {
    "ACCESS",    "ADD",       "ALL",        "ALTER",   "AND",        "ANY",        "AS",
    "ASC",       "AUDIT",     "BETWEEN",    "BY",      "CHAR",       "CHECK",      "CLUSTER",
    "COLUMN",    "COMMENT",   "COMPRESS",   "CONNECT", "CREATE",     "CROSS",      "CURRENT",
    "DATE",      "DECIMAL",   "DEFAULT",    "DELETE",  "DESC",       "DISTINCT",   "DROP",
    "ELSE",      "EXCLUSIVE", "EXISTS",     "FETCH",   "FILE",       "FLOAT",      "FOR",
    "FROM",      "FULL",      "GRANT",      "GROUP",   "HAVING",     "IDENTIFIED", "IMMEDIATE",
    "IN",        "INCREMENT", "INDEX",      "INITIAL", "INNER",      "INSERT",     "INTEGER",
    "INTERSECT", "INTO",      "IS",         "JOIN",    "LEFT",       "LEVEL",      "LIKE",
    "LOCK",      "LONG",      "MAXEXTENTS", "MINUS",   "MLSLABEL",   "MODE",       "MODIFY",
    "NATURAL",   "NOAUDIT",   "NOCOMPRESS", "NOT",     "NOWAIT",     "NULL",       "NUMBER",
    "OF",        "OFFLINE",   "OFFSET",     "ON",      "ONLINE",     "OPTION",     "OR",
    "ORDER",     "OUTER",     "PCTFREE",    "PRIOR",   "PRIVILEGES", "PUBLIC",     "RAW",
    "RENAME",    "RESOURCE",  "RETURNING",  "REVOKE",  "RIGHT",      "ROW",        "ROWID",
    "ROWNUM",    "ROWS",      "SELECT",     "SESSION", "SET",        "SHARE",      "SIZE",
    "SMALLINT",  "START",     "SUCCESSFUL", "SYNONYM", "SYSDATE",    "TABLE",      "THEN",
    "TO",        "TRIGGER",   "UID",        "UNION",   "UNIQUE",     "UPDATE",     "USER",
    "USING",     "VALIDATE",  "VALUES",     "VARCHAR", "VARCHAR2",   "VIEW",       "WHENEVER",
    "WHERE",     "WITH"};

}  // namespace

bool IsReservedWord(std::string_view word) {
    const std::string upper = ascii::Upper(word);
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(),
                              std::string_view(upper));
}

std::string_view ParseErrorText(int code) {
    switch (code) {
        case 900:
            return "invalid SQL statement";
        case 903:
            return "invalid table name";
        case 904:
            return "invalid identifier";
        case 905:
            return "missing keyword";
        case 906:
            return "missing left parenthesis";
        case 907:
            return "missing right parenthesis";
        case 911:
            return "invalid character";
        case 917:
            return "missing comma";
        case 920:
            return "invalid relational operator";
        case 921:
            return "unexpected end of SQL command";
        case 923:
            return "FROM keyword not found where expected";
        case 924:
            return "missing BY keyword";
        case 925:
            return "missing INTO keyword";
        case 926:
            return "missing VALUES keyword";
        case 927:
            return "missing equal sign";
        case 928:
            return "missing SELECT keyword";
        case 931:
            return "missing identifier";
        case 933:
            return "SQL command not properly ended";
        case 936:
            return "missing expression";
        case 940:
            return "invalid ALTER command";
        case 946:
            return "missing TO keyword";
        case 950:
            return "invalid DROP option";
        case 953:
            return "missing or invalid index name";
        case 969:
            return "missing ON keyword";
        case 971:
            return "missing SET keyword";
        case 2000:
            return "missing keyword";
        case 902:
            return "invalid datatype";
        case 922:
            return "missing or invalid option";
        case 901:
            return "invalid CREATE command";
        case 1735:
            return "invalid ALTER TABLE option";
        default:
            return "syntax error";
    }
}

TTokenStream::TTokenStream(std::vector<TToken> tokens) : tokens_(std::move(tokens)) {
    if (tokens_.empty() || tokens_.back().Kind != TSqlTokenKind::End) {
        tokens_.push_back(TToken{});
    }
}

const TToken& TTokenStream::Peek(int ahead) const {
    const auto i =
        static_cast<std::size_t>(std::min(index_ + ahead, static_cast<int>(tokens_.size()) - 1));
    return tokens_[i];
}

const TToken& TTokenStream::Next() {
    const TToken& token = Peek();
    if (token.Kind != TSqlTokenKind::End) {
        ++index_;
    }
    return token;
}

const TToken& TTokenStream::Previous() const {
    return tokens_[static_cast<std::size_t>(std::max(index_ - 1, 0))];
}

bool TTokenStream::Accept(std::string_view keyword) {
    if (Peek().Is(keyword)) {
        ++index_;
        return true;
    }
    return false;
}

bool TTokenStream::AcceptSymbol(std::string_view symbol) {
    if (Peek().IsSymbol(symbol)) {
        ++index_;
        return true;
    }
    return false;
}

void TTokenStream::Expect(std::string_view keyword, int code) {
    if (!Accept(keyword)) {
        Fail(code, ParseErrorText(code));
    }
}

void TTokenStream::ExpectSymbol(std::string_view symbol) {
    if (AcceptSymbol(symbol)) {
        return;
    }
    const int code = symbol == "("   ? 906
                     : symbol == ")" ? 907
                     : symbol == "," ? 917
                     : symbol == "=" ? 927
                                     : 933;
    Fail(code, ParseErrorText(code));
}

bool TTokenStream::PeekIsIdentifier(int ahead) const {
    const TToken& token = Peek(ahead);
    return token.Kind == TSqlTokenKind::QuotedName ||
           (token.Kind == TSqlTokenKind::Word && !IsReservedWord(token.Text));
}

TIdent TTokenStream::ExpectIdentifier(int code) {
    if (!PeekIsIdentifier()) {
        if (code == 904 && Peek().Kind == TSqlTokenKind::End) {
            Fail(921, ParseErrorText(921));
        }
        Fail(code, ParseErrorText(code));
    }
    const TToken& token = Next();
    return TIdent{token.Name(), token.Kind == TSqlTokenKind::QuotedName, TSqlPos::Of(token)};
}

std::vector<TIdent> TTokenStream::ExpectQualifiedName(int code) {
    std::vector<TIdent> parts;
    parts.push_back(ExpectIdentifier(code));
    while (IsSymbol(".") && (Peek(1).IsName())) {
        Next();
        const TToken& token = Next();
        parts.push_back(
            TIdent{token.Name(), token.Kind == TSqlTokenKind::QuotedName, TSqlPos::Of(token)});
    }
    return parts;
}

void TTokenStream::ExpectEnd(int code) {
    if (AtEnd()) {
        return;
    }
    if (IsSymbol(";")) {
        Fail(911, ParseErrorText(911));
    }
    Fail(code, ParseErrorText(code));
}

void TTokenStream::Fail(int code, std::string_view text) const {
    throw OraErrorAt(code, text, Peek());
}

}  // namespace quillmark::sandbox
