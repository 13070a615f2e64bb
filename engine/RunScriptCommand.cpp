// "@": runs a script file in a temporary component of its own, whose output
// joins the running script's output as it is printed.
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"
#include "engine/CommandSource.h"
#include "engine/ScriptFiles.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

// How deep "@" files may run one another; a file that runs itself stops here.
constexpr int32_t kMaxNestingLevel = 20;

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

// The name is the command's word as written, without its first "@" (so
// «@@name» names a file beginning with "@"), with ".sql" added when it has
// no extension. The file runs with the session, Debug, CharWidth,
// MaxRowCount, Invitation and a copy of Defines of the running script;
// everything else starts afresh and is forgotten afterwards. A file with a
// failed command makes the "@" command fail too.
void ExecuteRunScriptCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string written = CommandTextAsWritten(command).substr(1);
    const std::string name = HasFileExtension(written) ? written : written + ".sql";
    if (script.NestingLevel >= kMaxNestingLevel) {
        throw std::runtime_error("Файл скрипта \""_cp + name +
                                 "\" не запущен: вложенность \"@\" больше "_cp +
                                 std::to_string(kMaxNestingLevel) + " уровней"_cp);
    }
    const std::filesystem::path path = FindScriptFile(name, script.ScriptFile);

    TVlOracleScript nested;
    nested.Debug = script.Debug;
    nested.SetSession(script.Session());
    nested.CharWidth = script.CharWidth;
    nested.MaxRowCount = script.MaxRowCount;
    nested.SetLines(SplitLines(ReadWholeFile(path, name)));
    nested.SetDefines(script.Defines());
    nested.SetInvitation(script.Invitation());
    nested.TextFilePrinter = script.TextFilePrinter;
    nested.ScriptFile = path;
    nested.NestingLevel = script.NestingLevel + 1;
    nested.ParentScript = &script;
    nested.Output().AddObserver([&script, &nested](const TOutputPiece& piece) {
        Forward(script, piece,
                nested.Spool() && script.Spool() && nested.SpoolFile() == script.SpoolFile());
    });
    nested.Execute();
    if (nested.ErrorCount() > 0) {
        command.Status = csOracleError;
    }
}

}  // namespace quillmark
