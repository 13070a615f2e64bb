// Oracle errors as the sandbox raises them: «ORA-00942: table or view does
// not exist» with the line and column of the fault when there is one.
#pragma once

#include <string>
#include <string_view>

#include "oracle/OracleError.h"
#include "oracle/sandbox/SqlTokenizer.h"

namespace quillmark::sandbox {

// «ORA-nnnnn: Text».
EOracleError OraError(int code, std::string_view text, int line = 0, int column = 0);
// The same, at the token's place.
EOracleError OraErrorAt(int code, std::string_view text, const TToken& at);

// What the sandbox does not do: «ORA-03001: unimplemented feature: What is
// not supported by the sandbox».
EOracleError NotSupported(std::string_view what);
EOracleError NotSupportedAt(std::string_view what, const TToken& at);

// An identifier in double quotes, as Oracle's messages show it: «"SCOTT"."EMP"».
std::string QuotedName(std::string_view owner, std::string_view name);
std::string QuotedName(std::string_view name);

}  // namespace quillmark::sandbox
