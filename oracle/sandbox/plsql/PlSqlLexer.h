// Splits PL/SQL source into tokens.
#pragma once

#include <string>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlToken.h"

namespace quillmark::sandbox::plsql {

class TPlSqlLexer {
public:
    // One entry per source line; a trailing line break in an entry is ignored.
    explicit TPlSqlLexer(const std::vector<std::string>& lines);

    // Every token up to and including the EndOfFile token; comments and blanks
    // are dropped. Never fails: a character the language does not know becomes
    // a Symbol token for the parser to reject. A string, quoted identifier or
    // comment left open ends the token list (the EndOfFile token then sits
    // where it began) and LexicalError says so.
    std::vector<TPlSqlToken> Tokenize();

    // An error the tokens alone show ("PLS-00112: end-of-line in quoted
    // identifier"), empty when none; the first one only.
    const std::string& LexicalError() const { return lexicalError_; }
    TSourcePos LexicalErrorPos() const { return lexicalErrorPos_; }

private:
    char Peek(std::size_t ahead = 0) const;
    void Advance();
    void SkipBlanksAndComments();
    bool ReadToken(TPlSqlToken& token);
    void ReadWord(TPlSqlToken& token);
    bool ReadQuotedIdentifier(TPlSqlToken& token);
    void ReadNumber(TPlSqlToken& token);
    bool ReadString(TPlSqlToken& token, std::size_t prefixLength, bool alternative);
    void SetError(const std::string& text, TSourcePos pos);

    std::string text_;
    std::size_t at_ = 0;
    int line_ = 1;
    int column_ = 1;
    bool stopped_ = false;
    TSourcePos stopPos_;
    std::string lexicalError_;
    TSourcePos lexicalErrorPos_;
};

// Letters, digits and the characters "_", "$", "#" continue a name; the
// Every letter of Windows-1251 counts as a letter.
bool IsNameStart(char c);
bool IsNamePart(char c);

}  // namespace quillmark::sandbox::plsql
