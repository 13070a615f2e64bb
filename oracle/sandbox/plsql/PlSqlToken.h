// A lexical unit of PL/SQL text and the source positions the front end uses.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::sandbox::plsql {

// A place in the unit's source: line and column, both 1-based.
struct TSourcePos {
    int Line = 0;
    int Column = 0;
    bool operator==(const TSourcePos&) const = default;
};

enum class TTokenKind {
    Word,              // unquoted identifier or keyword; Value upper-cased (ASCII letters)
    QuotedIdentifier,  // "Name"; Value is the text between the quotes
    Number,            // Value as written
    String,            // Value is the content, quotes undone; Text shows any N/Q prefix
    BindVariable,      // :name or :1; Value is the name without the colon
    Inquiry,           // $$name; Value is the upper-cased name
    Directive,         // $IF $THEN $ELSIF $ELSE $END $ERROR; Value without the "$"
    Symbol,            // operator or punctuation, also a character the language does not know
    EndOfFile,
};

struct TPlSqlToken {
    TTokenKind Kind = TTokenKind::EndOfFile;
    std::string Text;
    std::string Value;
    TSourcePos Pos;
    // The token's last character.
    TSourcePos EndPos;

    bool IsWord(std::string_view upper) const { return Kind == TTokenKind::Word && Value == upper; }
    bool IsSymbol(std::string_view symbol) const {
        return Kind == TTokenKind::Symbol && Value == symbol;
    }
    bool IsEnd() const { return Kind == TTokenKind::EndOfFile; }
    // Word or quoted identifier.
    bool IsName() const { return Kind == TTokenKind::Word || Kind == TTokenKind::QuotedIdentifier; }
};

}  // namespace quillmark::sandbox::plsql
