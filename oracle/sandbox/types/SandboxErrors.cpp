/*
 * Builds the sandbox's Oracle errors: the ORA code prefix, the unsupported-feature message under
 * code 3001, and double-quoted identifiers for message text.
 */
#include "oracle/sandbox/types/SandboxErrors.h"

#include <cstdio>

namespace quillmark::sandbox {

EOracleError OraError(int code, std::string_view text, int line, int column) {
    char prefix[16];
    // %05d pads the code to five digits, so 942 gives «ORA-00942: », which fits the 16-byte
    // buffer.
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return EOracleError(prefix + std::string(text), code, line, column);
}

EOracleError NotSupported(std::string_view what, int line, int column) {
    return OraError(
        3001, "unimplemented feature: " + std::string(what) + " is not supported by the sandbox",
        line, column);
}

std::string QuotedName(std::string_view owner, std::string_view name) {
    return QuotedName(owner) + "." + QuotedName(name);
}

std::string QuotedName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace quillmark::sandbox
