// SPOOL and PROMPT: the copy of the output in a file, and printed words.
#include <stdexcept>

#include "base/Cp1251.h"
#include "engine/CommandWords.h"
#include "engine/ScriptFiles.h"
#include "engine/SessionCommands.h"
#include "engine/SpoolFile.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

void PrintNoSpooling(TVlOracleScript& script) {
    script.AddLine("Нет текущего спулинга"_cp, clNavy);
}

}  // namespace

// SPOOL name appends to the file; it is opened (created when missing) at
// once, so a name that cannot be written is reported here and spooling stays
// as it was, instead of failing the next piece of output. The keywords are
// read from the upper-cased text, the file name as the user wrote it; a
// relative name is resolved against the current folder.
void ExecuteSpoolCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string word = CommandWord(command, 2);
    if (word == "OFF") {
        script.SetSpool(false);
    } else if (word == "OUT") {
        if (!script.Spool()) {
            PrintNoSpooling(script);
        } else if (script.TextFilePrinter == nullptr) {
            throw std::runtime_error("Ошибка печати текста."_cp);
        } else {
            script.TextFilePrinter->PrintTextFile(script.SpoolFile());
        }
    } else if (word.empty()) {
        if (script.Spool()) {
            script.AddLine("Текущий спулинг в "_cp + script.SpoolFile(), clNavy);
        } else {
            PrintNoSpooling(script);
        }
    } else {
        const std::string written = CommandWordAsWritten(command, 2);
        const std::string fileName = HasFileExtension(written) ? written : written + ".lst";
        AppendToSpoolFile(fileName, "", false);
        script.SetSpoolFile(fileName);
        script.SetSpool(true);
    }
}

void ExecutePromptCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    script.AddOutput(CommandWord(command, 2), clDefault, {}, 10, true);
}

}  // namespace quillmark
