#include "oracle/DatabaseKind.h"

#include "base/AsciiText.h"

namespace quillmark {

namespace {

constexpr std::string_view kSandboxName = "SANDBOX";

}  // namespace

bool IsSandboxDatabase(std::string_view database) {
    database = ascii::Trim(database);
    if (database.size() < kSandboxName.size() ||
        !ascii::SameText(database.substr(0, kSandboxName.size()), kSandboxName)) {
        return false;
    }
    return database.size() == kSandboxName.size() || database[kSandboxName.size()] == ':';
}

}  // namespace quillmark
