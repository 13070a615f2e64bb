// Word lists and the expected-symbol lists of PLS-00103 that the parser of
// PL/SQL shares between its parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::sandbox::plsql::grammar {

using TExpected = std::vector<std::string>;

// Splits a list written as in Oracle's messages: blanks separate the
// symbols, "<...>" stays one symbol.
TExpected List(std::string_view text);

// What may start a statement, with the words that may also end the list of
// statements here (END, EXCEPTION, ELSE, ...).
TExpected StatementStart(const std::vector<std::string_view>& terminators);

// What may follow a complete expression when one of Symbols or Words would
// end it here (";", "then", ...); Leading symbols go first (")" ",").
TExpected AfterExpression(const std::vector<std::string>& symbols,
                          const std::vector<std::string>& words,
                          const std::vector<std::string>& leading = {});

TExpected ExpressionStart();
TExpected Identifier();
TExpected IdentifierOrKeyword();
TExpected TypeStart();

// Words of embedded SQL that are never the names of tables or PL/SQL items.
bool IsSqlKeyword(std::string_view upperWord);

}  // namespace quillmark::sandbox::plsql::grammar
