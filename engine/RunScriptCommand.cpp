// "@": runs a script file in a temporary component of its own, whose output
// joins the running script's output as it is printed.
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "engine/CommandSource.h"
#include "engine/RunControlCommands.h"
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

// "@name", "@@name" and "START name" run the same way: the name (after
// substitution, its case kept) is looked for in the folder of the script
// holding the command, then in the current folder, ".sql" added when it has
// no extension; the words after it define the substitution variables 1, 2,
// ... The file runs with the settings and variables of the running script
// and hands them back when it ends (one state for the whole run). A file
// that cannot be found or read, or one nested too deep, fails the command;
// so does a file with a failed command.
void ExecuteRunScriptCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    std::string text = CommandLinesAsWritten(command);
    text = script.SubstituteVariables(text);
    std::vector<std::string> words = ArgumentWords(text);
    if (command.Kind == ckStart) {
        // START's own word goes.
        words.erase(words.begin());
    } else if (!words.empty()) {
        std::string& first = words.front();
        first.erase(0, first.find_first_not_of('@'));
        if (first.empty()) {
            words.erase(words.begin());
        }
    }
    if (words.empty() || words.front().empty()) {
        throw EScriptFileError("Не задано имя файла скрипта"_cp, ENOENT);
    }
    const std::string& written = words.front();
    const std::string name = HasFileExtension(written) ? written : written + ".sql";
    if (script.NestingLevel >= kMaxNestingLevel) {
        throw EScriptFileError("Файл скрипта \""_cp + name +
                                   "\" не запущен: вложенность \"@\" больше "_cp +
                                   std::to_string(kMaxNestingLevel) + " уровней"_cp,
                               ELOOP);
    }
    const std::filesystem::path path = FindScriptFile(name, script.ScriptFile);
    const std::string content = ReadWholeFile(path, name);

    TVlOracleScript nested;
    script.CopySettingsTo(nested);
    nested.SetSession(script.Session());
    nested.SetLines(SplitLines(content));
    for (std::size_t i = 1; i < words.size(); ++i) {
        DefineVariable(nested, std::to_string(i), words[i]);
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
