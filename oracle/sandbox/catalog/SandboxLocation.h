// Where a sandbox lives, read from the database name of a logon:
// "SANDBOX" (any case) is the default sandbox in the user's data directory,
// "SANDBOX:/some/dir" one in that directory, "SANDBOX:MEMORY" a private one
// that lives as long as its sessions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::sandbox {

enum class TSandboxKind { Default, Directory, Memory };

struct TSandboxLocation {
    TSandboxKind Kind = TSandboxKind::Default;
    // The directory of a Default or Directory sandbox; empty for Memory.
    std::filesystem::path Directory;
};

// The location a database name gives; nothing when the name is no sandbox
// name. Blanks around the name and around the part after ":" are ignored.
// Environment gives the value of a variable (nothing when unset); the
// default directory is $XDG_DATA_HOME/quillmark/sandbox, or
// $HOME/.local/share/quillmark/sandbox without XDG_DATA_HOME.
std::optional<TSandboxLocation> ParseSandboxLocation(
    std::string_view database,
    std::optional<std::string> (*environment)(const char* name) = nullptr);

}  // namespace quillmark::sandbox
