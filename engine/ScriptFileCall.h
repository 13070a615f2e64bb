// What an "@", "@@" or START command runs: the call read from the command
// with the script's substitution variables, and the file it finds. The run
// and the analysis both go through these, so that what the analysis follows
// is what the run will run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {

class TVlOracleScript;
class TVlOracleCommand;

// How deep script files may run one another; a file that runs itself stops here.
inline constexpr int32_t kMaxScriptNesting = 20;

struct TScriptFileCall {
    // The command's lines as written, substitution done.
    std::string Text;
    // The file name as it is looked for: as written, ".sql" added when it
    // has no extension.
    std::string Name;
    // The words after the name: the substitution variables 1, 2, ... of the
    // file.
    std::vector<std::string> Arguments;
};

// The call of Command (kind ckRunScript or ckStart), its "&" references
// replaced with Script's variables (unless substitution is off): "@@name" is
// "@name", START's own word goes. Raises EScriptFileError when it names no file.
TScriptFileCall ReadScriptFileCall(TVlOracleScript& script, const TVlOracleCommand& command);

// The file Call runs from Script, found as FindScriptFile finds it from
// Script's own file. Raises EScriptFileError when Script runs
// kMaxScriptNesting deep already, or when no such file exists.
std::filesystem::path FindCalledScript(const TVlOracleScript& script, const TScriptFileCall& call);

}  // namespace quillmark
