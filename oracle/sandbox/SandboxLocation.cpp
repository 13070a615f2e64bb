#include "oracle/sandbox/SandboxLocation.h"

#include <cstdlib>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "oracle/OracleError.h"

namespace quillmark::sandbox {

namespace {

constexpr std::string_view kPrefix = "SANDBOX";

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::filesystem::path DefaultDirectory(std::optional<std::string> (*environment)(const char*)) {
    if (const auto dataHome = environment("XDG_DATA_HOME")) {
        return std::filesystem::path(*dataHome) / "quillmark" / "sandbox";
    }
    if (const auto home = environment("HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / "quillmark" / "sandbox";
    }
    throw EOracleError(
        "ORA-12154: TNS:could not resolve the connect identifier specified "
        "(neither XDG_DATA_HOME nor HOME is set to hold the default sandbox)",
        12154);
}

}  // namespace

std::optional<TSandboxLocation> ParseSandboxLocation(
    std::string_view database, std::optional<std::string> (*environment)(const char* name)) {
    if (environment == nullptr) {
        environment = ProcessEnvironment;
    }
    database = ascii::Trim(database);
    if (database.size() < kPrefix.size() ||
        !ascii::SameText(database.substr(0, kPrefix.size()), kPrefix)) {
        return std::nullopt;
    }
    std::string_view rest = database.substr(kPrefix.size());
    if (rest.empty()) {
        return TSandboxLocation{TSandboxKind::Default, DefaultDirectory(environment)};
    }
    if (rest.front() != ':') {
        return std::nullopt;
    }
    rest = ascii::Trim(rest.substr(1));
    if (rest.empty()) {
        return TSandboxLocation{TSandboxKind::Default, DefaultDirectory(environment)};
    }
    if (ascii::SameText(rest, "MEMORY")) {
        return TSandboxLocation{TSandboxKind::Memory, {}};
    }
    // Database names are Windows-1251; file names are UTF-8.
    return TSandboxLocation{TSandboxKind::Directory, std::filesystem::path(Cp1251ToUtf8(rest))};
}

}  // namespace quillmark::sandbox
