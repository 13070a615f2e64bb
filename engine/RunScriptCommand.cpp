// "@": runs a script file in a temporary component of its own, whose output
// joins the running script's output as it is printed.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/RunControlCommands.h"
#include "engine/ScriptFileCall.h"
#include "engine/ScriptFiles.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

// The file's pieces of output go where the running script's output goes, as
// they are printed: the output buffer, the observers and the running spool
// file, except a piece the file itself spooled into that very file.
void Forward(TVlOracleScript& script, const TOutputPiece& piece, bool spooledAlready) {
    const bool spool = script.Spool();
    script.SetSpool(spool && !spooledAlready);
    try {
        script.AddOutput(piece.Text, piece.Color, piece.Style, piece.Size, piece.NewLine);
    } catch (...) {
        script.SetSpool(spool);
        throw;
    }
    script.SetSpool(spool);
}

}  // namespace

// "@name", "@@name" and "START name" run the same way: the name (after
// substitution, its case kept) is looked for in the folder of the script
// holding the command, then in the current folder, ".sql" added when it has
// no extension; the words after it define the substitution variables 1, 2,
// ... The file runs with the settings and variables of the running script
// and hands them back when it ends (one state for the whole run). A file
// that cannot be found or read, or one nested too deep, fails the command;
// so does a file with a failed command.
void ExecuteRunScriptCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const TScriptFileCall call = ReadScriptFileCall(script, command);
    const std::filesystem::path path = FindCalledScript(script, call);
    const std::string content = ReadWholeFile(path, call.Name);

    TVlOracleScript nested;
    script.CopySettingsTo(nested);
    nested.SetSession(script.Session());
    nested.SetLines(SplitLines(content));
    for (std::size_t i = 0; i < call.Arguments.size(); ++i) {
        DefineVariable(nested, std::to_string(i + 1), call.Arguments[i]);
    }
    nested.ScriptFile = path;
    nested.NestingLevel = script.NestingLevel + 1;
    nested.ParentScript = &script;
    nested.Output().AddObserver([&script, &nested](const TOutputPiece& piece) {
        Forward(script, piece,
                nested.Spool() && script.Spool() && nested.SpoolFile() == script.SpoolFile());
    });
    nested.Execute();
    nested.CopySettingsTo(script);
    if (nested.ErrorCount() > 0) {
        command.Status = csOracleError;
    }
}

}  // namespace quillmark
