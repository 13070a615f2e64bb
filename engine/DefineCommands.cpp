// DEFINE and UNDEFINE: the substitution variables of the script, kept as
// lines NAME=VALUE in Defines.
#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandSource.h"
#include "engine/CommandWords.h"
#include "engine/ScriptVariables.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

std::runtime_error UndefinedVariableError(const std::string& name) {
    return std::runtime_error("Переменная "_cp + name + " не определена"_cp);
}

}  // namespace

void ExecuteDefineCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string arguments = CommandArguments(command);
    const std::size_t equals = arguments.find('=');
    const bool assigns = equals != std::string::npos;
    const std::string name =
        assigns ? std::string(Trim(std::string_view(arguments).substr(0, equals))) : arguments;
    const std::string value = AssignedValue(command);
    TStringList& defines = script.Defines();

    if (arguments.empty()) {
        if (defines.empty()) {
            throw std::runtime_error("Переменные не определены"_cp);
        }
        std::string list = JoinLines(defines);
        script.AddLine(TrimRight(list), clNavy);
        return;
    }
    if (assigns && name.empty()) {
        throw std::runtime_error("Определите название переменной до знака ="_cp);
    }
    const int index = FindDefine(defines, name);
    if (!value.empty()) {
        if (index < 0) {
            defines.push_back(name + "=" + value);
        } else {
            const std::string& line = defines[index];
            defines[index] = line.substr(0, line.find('=')) + "=" + value;
        }
        return;
    }
    if (assigns) {
        throw std::runtime_error("Определите значение переменной "_cp + name + " после знака ="_cp);
    }
    if (index < 0) {
        throw UndefinedVariableError(name);
    }
    script.AddLine(name + " = " + DefineValue(defines[index]), clNavy);
}

void ExecuteUndefineCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const int words = static_cast<int>(SpaceCount(command.Text));
    TStringList& defines = script.Defines();
    for (int n = 2; n <= words + 1; ++n) {
        const std::string word = CommandWord(command, n);
        const int index = FindDefine(defines, word);
        if (index < 0) {
            throw UndefinedVariableError(word);
        }
        defines.erase(defines.begin() + index);
    }
}

}  // namespace quillmark
