// The exit statuses of quillmark-cli.
#pragma once

namespace quillmark::cli {

inline constexpr int kExitOk = 0;
// Commands of the script failed, or a compilation was interrupted.
inline constexpr int kExitCommandsFailed = 1;
// The command could not do its work: wrong arguments, settings or files that
// cannot be read, a failed logon.
inline constexpr int kExitFailure = 2;
// Critical objects stopped the run, or were found where they fail the command.
inline constexpr int kExitCriticalObjects = 3;

}  // namespace quillmark::cli
