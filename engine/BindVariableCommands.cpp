// VARIABLE and PRINT: the bind variables of the script and the fields of the
// last query.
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

std::shared_ptr<TLobLocator> NewClobLocator(TVlOracleScript& script) {
    return ScriptSession(script).CreateLobLocator(ltClob);
}

// "Значение:    " and the value: a CLOB's on a line of its own in the
// default colour, the assigned text while its locator points nowhere.
void PrintValue(TVlOracleScript& script, const TVariableData& data) {
    if (data.DataType != kClobTypeCode) {
        script.AddLine("Значение:    "_cp + data.Value.AsText(), clNavy);
        return;
    }
    script.AddLine("Значение:    "_cp, clNavy);
    const bool pointsNowhere = !data.Locator || data.Locator->IsNull();
    script.AddLine(pointsNowhere ? data.Value.AsText() : data.Locator->Read(), clDefault);
}

void PrintVariable(TVlOracleScript& script, const TBindVariable& variable) {
    script.AddLine("Переменная:  "_cp + variable.Name, clNavy);
    PrintValue(script, variable.Data);
}

}  // namespace

void ExecuteVariableCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string arguments = CommandArguments(command);
    const std::size_t equals = arguments.find('=');
    if (equals != std::string::npos) {
        const std::string_view name = Trim(std::string_view(arguments).substr(0, equals));
        if (TBindVariable* variable = script.FindBindVariable(name)) {
            variable->Data.Value = TOracleValue(AssignedValue(command));
        }
        return;
    }

    const std::string name = CommandWord(command, 2);
    if (!name.empty()) {
        const int32_t typeCode = TypeCode(CommandWord(command, 3));
        if (typeCode == 0) {
            throw std::runtime_error("Неизвестный тип переменной"_cp);
        }
        const bool isClob = typeCode == kClobTypeCode;
        TBindVariable* variable = script.FindBindVariable(name);
        if (variable == nullptr) {
            TVariableData data;
            data.DataType = typeCode;
            if (isClob) {
                data.Locator = NewClobLocator(script);
            }
            script.BindVariables().push_back({name, std::move(data)});
            return;
        }
        // A variable turned into a CLOB gets a locator; one turned into
        // something else gives its locator up.
        if (isClob && !variable->Data.Locator) {
            variable->Data.Locator = NewClobLocator(script);
        } else if (!isClob) {
            variable->Data.Locator.reset();
        }
        variable->Data.DataType = typeCode;
        return;
    }

    if (script.BindVariables().empty()) {
        throw std::runtime_error("Связываемые переменные не объявлены"_cp);
    }
    script.AddSmallBlankLine(clNavy);
    for (const TBindVariable& variable : script.BindVariables()) {
        script.AddLine("Переменная:  "_cp + variable.Name, clNavy);
        script.AddLine("Тип:         "_cp + TypeName(variable.Data.DataType), clNavy);
    }
}

void ExecutePrintCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::string first = CommandWord(command, 2);
    if (first.empty()) {
        for (const TBindVariable& variable : script.BindVariables()) {
            script.AddSmallBlankLine(clNavy);
            PrintVariable(script, variable);
        }
        return;
    }
    if (first.size() >= 7 && SameTextAscii(std::string_view(first).substr(0, 7), "&FIELD(")) {
        const TFieldReference field = ReadFieldReference(script.SelectDataSet(), first);
        script.AddLine("Поле:  "_cp + field.Name, clNavy);
        script.AddLine("Значение: "_cp + field.Value, clNavy);
        return;
    }
    const int words = static_cast<int>(SpaceCount(command.Text));
    for (int n = 2; n <= words + 1; ++n) {
        script.AddSmallBlankLine(clNavy);
        if (const TBindVariable* variable = script.FindBindVariable(CommandWord(command, n))) {
            PrintVariable(script, *variable);
        }
    }
}

}  // namespace quillmark
