// Conditional compilation: keeps the tokens of the selected $IF branches and
// drops the directives, as Oracle does before it parses a unit.
#pragma once

#include <string>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlToken.h"

namespace quillmark::sandbox::plsql {

class TConditionalCompiler {
public:
    // Selects branches by their conditions: inquiry directives ($$name) other
    // than Oracle's own are NULL (no compilation flags are set), so are
    // package constants other than DBMS_DB_VERSION's. Throws
    // TPlSqlSyntaxError for a malformed directive structure and for a selected
    // $ERROR (PLS-00179).
    static std::vector<TPlSqlToken> Apply(std::vector<TPlSqlToken> tokens);
};

}  // namespace quillmark::sandbox::plsql
