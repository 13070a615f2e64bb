#include "engine/ScriptFileCall.h"

#include <cerrno>

#include "base/Cp1251.h"
#include "engine/CommandSource.h"
#include "engine/RunControlCommands.h"
#include "engine/ScriptFiles.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

TScriptFileCall ReadScriptFileCall(TVlOracleScript& script, const TVlOracleCommand& command) {
    TScriptFileCall call;
    call.Text = script.SubstituteVariables(CommandLinesAsWritten(command));
    std::vector<std::string> words = ArgumentWords(call.Text);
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
    call.Name = HasFileExtension(written) ? written : written + ".sql";
    call.Arguments.assign(words.begin() + 1, words.end());
    return call;
}

std::filesystem::path FindCalledScript(const TVlOracleScript& script, const TScriptFileCall& call) {
    if (script.NestingLevel >= kMaxScriptNesting) {
        throw EScriptFileError("Файл скрипта \""_cp + call.Name +
                                   "\" не запущен: вложенность \"@\" больше "_cp +
                                   std::to_string(kMaxScriptNesting) + " уровней"_cp,
                               ELOOP);
    }
    return FindScriptFile(call.Name, script.ScriptFile);
}

}  // namespace quillmark
