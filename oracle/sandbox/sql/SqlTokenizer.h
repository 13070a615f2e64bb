// Oracle's lexical rules for one SQL statement: unquoted identifiers (letters,
// digits, "_", "$", "#"), quoted identifiers, string literals ('...' with ''
// doubled, q'[...]' with any delimiter, N'...'), numbers, bind variables
// (:name, :1), comments (-- and /* */, which are dropped) and symbols.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::sandbox {

// The character classes of unquoted identifiers and numbers (bytes from 0x80
// up count as letters).
inline bool IsSqlLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

inline bool IsSqlDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool IsSqlNameChar(char c) {
    return IsSqlLetter(c) || IsSqlDigit(c) || c == '_' || c == '$' || c == '#';
}

enum class TSqlTokenKind {
    Word,        // an unquoted identifier or keyword
    QuotedName,  // "name"
    String,      // a string literal
    Number,      // a numeric literal
    Bind,        // a bind variable
    Symbol,      // an operator or punctuation
    End,         // after the last token
};

struct TToken {
    TSqlTokenKind Kind = TSqlTokenKind::End;
    // Word: as written; QuotedName: between the quotes; String: the value;
    // Number: as written; Bind: the name without ":" (upper case unless
    // quoted); Symbol: the symbol ("(", "||", "<=", ...).
    std::string Text;
    // Where the token stands in the statement: offset from 0, length in
    // characters, line and column from 1.
    int Offset = 0;
    int Length = 0;
    int Line = 1;
    int Column = 1;

    // A word equal to Keyword (upper case) without regard to ASCII case.
    bool Is(std::string_view keyword) const;
    bool IsSymbol(std::string_view symbol) const {
        return Kind == TSqlTokenKind::Symbol && Text == symbol;
    }
    bool IsName() const { return Kind == TSqlTokenKind::Word || Kind == TSqlTokenKind::QuotedName; }
    // The identifier as Oracle keeps it: a word in upper case, a quoted name as written.
    std::string Name() const;
};

// The tokens of Text, ending with an End token. Raises EOracleError for an
// unterminated literal (ORA-01756), an unterminated quoted identifier
// (ORA-01740), an empty one (ORA-01741) and an identifier longer than 128
// characters (ORA-00972), with the position of the fault.
std::vector<TToken> Tokenize(std::string_view text);

// Line and column (from 1) of Offset in Text.
void OffsetToLineColumn(std::string_view text, int offset, int& line, int& column);

}  // namespace quillmark::sandbox
