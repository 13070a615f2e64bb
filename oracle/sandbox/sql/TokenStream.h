// A cursor over the tokens of one statement, with the checks every parser
// of the sandbox makes and Oracle's messages when they fail.
#pragma once

#include <string_view>
#include <vector>

#include "oracle/sandbox/sql/SqlAst.h"
#include "oracle/sandbox/sql/SqlTokenizer.h"

namespace quillmark::sandbox {

class TTokenStream {
public:
    explicit TTokenStream(std::vector<TToken> tokens);

    const std::vector<TToken>& Tokens() const { return tokens_; }
    int Index() const { return index_; }
    void Rewind(int index) { index_ = index; }

    const TToken& Peek(int ahead = 0) const;
    const TToken& Next();
    const TToken& Previous() const;
    bool AtEnd() const { return Peek().Kind == TSqlTokenKind::End; }

    bool IsWord(std::string_view keyword, int ahead = 0) const { return Peek(ahead).Is(keyword); }
    bool IsSymbol(std::string_view symbol, int ahead = 0) const {
        return Peek(ahead).IsSymbol(symbol);
    }
    bool Accept(std::string_view keyword);
    bool AcceptSymbol(std::string_view symbol);
    // Raises ORA-Code (ORA-00905 missing keyword by default) at the token
    // when the next token is not the keyword.
    void Expect(std::string_view keyword, int code = 905);
    // "(" raises ORA-00906, ")" ORA-00907, "," ORA-00917, others ORA-00933.
    void ExpectSymbol(std::string_view symbol);

    // An identifier (a word that is no reserved word, or a quoted name);
    // raises ORA-Code ("invalid identifier" for 904) otherwise.
    TIdent ExpectIdentifier(int code = 904);
    bool PeekIsIdentifier(int ahead = 0) const;
    // [owner.]name; raises ORA-Code when the first part is missing.
    std::vector<TIdent> ExpectQualifiedName(int code = 904);

    // The statement must be over: a ";" raises ORA-00911, anything else ORA-Code.
    void ExpectEnd(int code = 933);

    // Raises ORA-Code with Text at the next token.
    [[noreturn]] void Fail(int code, std::string_view text) const;

private:
    std::vector<TToken> tokens_;
    int index_ = 0;
};

// Oracle's reserved words, which cannot be unquoted identifiers, plus the
// words the parser needs to stop at (JOIN, LEFT, FETCH, ...).
bool IsReservedWord(std::string_view word);

// The standard texts of the parse errors the sandbox raises.
std::string_view ParseErrorText(int code);

}  // namespace quillmark::sandbox
