#include "oracle/sandbox/SandboxErrors.h"

#include <cstdio>

namespace quillmark::sandbox {

EOracleError OraError(int code, std::string_view text, int line, int column) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return EOracleError(prefix + std::string(text), code, line, column);
}

EOracleError OraErrorAt(int code, std::string_view text, const TToken& at) {
    return OraError(code, text, at.Line, at.Column);
}

EOracleError NotSupported(std::string_view what) {
    return OraError(
        3001, "unimplemented feature: " + std::string(what) + " is not supported by the sandbox");
}

EOracleError NotSupportedAt(std::string_view what, const TToken& at) {
    return OraErrorAt(
        3001, "unimplemented feature: " + std::string(what) + " is not supported by the sandbox",
        at);
}

std::string QuotedName(std::string_view owner, std::string_view name) {
    return QuotedName(owner) + "." + QuotedName(name);
}

std::string QuotedName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace quillmark::sandbox
