// Oracle errors as the sandbox raises them: «ORA-00942: table or view does
// not exist» with the line and column of the fault when there is one.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "oracle/OracleError.h"

namespace quillmark::sandbox {

// «ORA-nnnnn: Text».
EOracleError OraError(int code, std::string_view text, int line = 0, int column = 0);
// Anything that knows its line and column in a statement's text (a token,
// a name of the syntax tree).
template <typename T>
concept CTextPlace = requires(const T& at) {
    { at.Line } -> std::convertible_to<int>;
    { at.Column } -> std::convertible_to<int>;
};

// The same, at the token's place.
template <CTextPlace TPlace>
EOracleError OraErrorAt(int code, std::string_view text, const TPlace& at) {
    return OraError(code, text, at.Line, at.Column);
}

// What the sandbox does not do: «ORA-03001: unimplemented feature: What is
// not supported by the sandbox».
EOracleError NotSupported(std::string_view what, int line = 0, int column = 0);
template <CTextPlace TPlace>
EOracleError NotSupportedAt(std::string_view what, const TPlace& at) {
    return NotSupported(what, at.Line, at.Column);
}

// An identifier in double quotes, as Oracle's messages show it: «"SCOTT"."EMP"».
std::string QuotedName(std::string_view owner, std::string_view name);
std::string QuotedName(std::string_view name);

}  // namespace quillmark::sandbox
