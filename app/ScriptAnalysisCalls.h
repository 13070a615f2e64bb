// The script files the analysis follows through "@", "@@" and START: which
// file each call runs, or why it cannot be told before the run, and the
// objects the files reached change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandRows.h"
#include "app/ScriptAnalysis.h"

namespace quillmark {

class TVlOracleScript;
class TVlOracleCommands;

// One "@", "@@" or START command met by the analysis.
struct TScriptCall {
    // The file holding the command (Windows-1251); empty for the analysed
    // text itself.
    std::string CallerFile;
    // The command's first line in it (from 0).
    int32_t StartLine = 0;
    // The command as written, "&" references replaced as the run replaces them.
    std::string Text;
    // 1 for the commands of the analysed text, one more per file below it.
    int32_t Depth = 1;
    // The file the command runs (Windows-1251); empty when it is not known.
    std::string File;
    // Why the command cannot be followed: a variable that has no value
    // before the run, a missing or unreadable file, nesting too deep, a file
    // that runs itself. Empty when the file was followed.
    std::string Problem;

    bool operator==(const TScriptCall&) const = default;
};

// How many calls one analysis follows at most: a tree of files that run each
// other many times over is cut there, the rest reported as not followed.
inline constexpr std::size_t kMaxFollowedScriptCalls = 2000;

// Follows the "@", "@@" and START commands of Commands into the files they
// name, and on into the files those run, in the order a run meets them.
// Each file is found as the run of Commands from Script would find it (see
// ReadScriptFileCall and FindCalledScript): from Script's variables, settings
// and file on, with the DEFINE, UNDEFINE, SET DEFINE and SET SCAN commands
// met on the way and the arguments of each call replayed as the run would do
// them. A variable that only the run gives a value (ACCEPT, COLUMN ...
// NEW_VALUE, or none at all) leaves its call unresolved. Script is not
// changed. The objects that the commands of the files reached change join
// Names (as ChangedObjectNames takes them, DefaultOwner for objects named
// without a schema).
std::vector<TScriptCall> FollowScriptCalls(const TVlOracleScript& script,
                                           const TVlOracleCommands& commands,
                                           const std::string& defaultOwner,
                                           TChangedObjectNames& names);

// The row the analysis shows for a call: indented by four blanks per level
// below the first, "( ", for a nested file its name and ", ", the line
// (from 1), " ) ", the command, " : ", then the file, or the problem in red.
TCommandRow ScriptCallRow(const TScriptCall& call);
std::vector<TCommandRow> ScriptCallRows(const std::vector<TScriptCall>& calls);

}  // namespace quillmark
