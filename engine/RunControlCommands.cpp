#include "engine/RunControlCommands.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandSource.h"
#include "engine/ExitActions.h"
#include "engine/ScriptFiles.h"
#include "engine/ScriptVariables.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

// The command's words after substitution (unless it is off), upper case.
std::vector<std::string> SubstitutedWords(TVlOracleScript& script,
                                          const TVlOracleCommand& command) {
    return SplitWords(script.SubstituteVariables(command.Text));
}

void ExecuteWheneverCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::vector<std::string> words = SubstitutedWords(script, command);
    const std::string condition = words.size() > 1 ? words[1] : std::string();
    const TWheneverAction action =
        ParseWheneverAction({words.begin() + std::min<std::size_t>(2, words.size()), words.end()});
    if (condition == "SQLERROR") {
        script.WheneverSqlError = action;
    } else if (condition == "OSERROR") {
        script.WheneverOsError = action;
    } else {
        throw std::runtime_error("WHENEVER: ожидается SQLERROR или OSERROR"_cp);
    }
}

void ExecuteExitCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::vector<std::string> words = SubstitutedWords(script, command);
    const TExitAction action = ParseExitAction({words.begin() + 1, words.end()});
    script.ExitRun(action, words.front());
}

void ExecuteHostCommand(TVlOracleScript&, TVlOracleCommand&, TCommandContext&) {
    throw EScriptFileError(
        "Команды операционной системы (HOST, \"!\", \"$\") из скрипта не выполняются"_cp, EPERM);
}

void ExecuteSkippedCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::vector<std::string> words = SplitWords(command.Text);
    const bool clear = words[0] == "CL" || words[0] == "CLEAR";
    if (clear && words.size() > 1 && (words[1] == "COL" || words[1] == "COLUMNS")) {
        script.Columns.clear();
        script.AddLine("Параметры столбцов (COLUMN) сброшены"_cp, clNavy);
        return;
    }
    script.AddLine("Команда "_cp + words[0] + " не поддерживается и пропущена"_cp, clNavy);
}

bool IsAbbreviation(const std::string& word, std::string_view full, std::size_t shortest) {
    return word.size() >= shortest && word.size() <= full.size() &&
           std::string_view(full).substr(0, word.size()) == word;
}

bool IsNumber(const std::string& text) {
    if (Trim(text).empty()) {
        return false;
    }
    const std::string trimmed(Trim(text));
    char* end = nullptr;
    errno = 0;
    std::strtod(trimmed.c_str(), &end);
    return errno == 0 && end == trimmed.c_str() + trimmed.size();
}

// ACCEPT variable [NUM[BER] | CHAR | DATE] [FOR[MAT] f] [DEF[AULT] value]
// [PROMPT text | NOPR[OMPT]] [HIDE]
void ExecuteAcceptCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::vector<std::string> words =
        ArgumentWords(script.SubstituteVariables(ArgumentsAsWritten(command)));
    if (words.empty()) {
        throw std::runtime_error(
            "Использование: ACCEPT переменная [NUMBER | CHAR | DATE] "
            "[DEFAULT значение] [PROMPT текст | NOPROMPT] [HIDE]"_cp);
    }
    const std::string name = UpperCaseAscii(words[0]);
    bool number = false;
    bool hide = false;
    std::optional<std::string> defaultValue;
    std::string prompt;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = UpperCaseAscii(words[i]);
        const bool hasNext = i + 1 < words.size();
        if (IsAbbreviation(word, "NUMBER", 3)) {
            number = true;
        } else if (word == "CHAR" || word == "DATE" || word == "BINARY_FLOAT" ||
                   word == "BINARY_DOUBLE") {
            number = word.starts_with("BINARY");
        } else if (IsAbbreviation(word, "FORMAT", 3) && hasNext) {
            ++i;
        } else if (IsAbbreviation(word, "DEFAULT", 3) && hasNext) {
            defaultValue = words[++i];
        } else if (word == "PROMPT" && hasNext) {
            prompt = words[++i];
        } else if (IsAbbreviation(word, "NOPROMPT", 4)) {
            prompt.clear();
        } else if (word == "HIDE") {
            hide = true;
        } else {
            throw std::runtime_error("ACCEPT: неизвестная опция \""_cp + words[i] + "\""_cp);
        }
    }
    std::string value;
    if (script.Input != nullptr) {
        const std::optional<std::string> answer = script.Input->Ask(prompt, hide);
        if (!answer) {
            throw std::runtime_error("Значение переменной "_cp + name + " не введено"_cp);
        }
        value = answer->empty() && defaultValue ? *defaultValue : *answer;
    } else if (defaultValue) {
        value = *defaultValue;
    } else {
        throw std::runtime_error("Значение переменной "_cp + name +
                                 " запросить не у кого, а значения по умолчанию нет"_cp);
    }
    if (number && !IsNumber(value)) {
        throw std::runtime_error("\""_cp + value + "\" не является допустимым числом"_cp);
    }
    DefineVariable(script, name, value);
}

// COLUMN name [NEW_V[ALUE] variable | OLD_V[ALUE] variable | HEA[DING] text |
// FOR[MAT] format | NOPRI[NT] | PRI[NT] | other options, accepted]
void ExecuteColumnCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    const std::vector<std::string> words =
        ArgumentWords(script.SubstituteVariables(ArgumentsAsWritten(command)));
    if (words.empty()) {
        return;
    }
    TColumnFormat& format = script.Columns[UpperCaseAscii(words[0])];
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = UpperCaseAscii(words[i]);
        const bool hasNext = i + 1 < words.size();
        if (IsAbbreviation(word, "NEW_VALUE", 5) && hasNext) {
            format.NewValue = UpperCaseAscii(words[++i]);
        } else if (IsAbbreviation(word, "OLD_VALUE", 5) && hasNext) {
            format.OldValue = UpperCaseAscii(words[++i]);
        } else if (IsAbbreviation(word, "HEADING", 3) && hasNext) {
            format.Heading = words[++i];
        } else if (IsAbbreviation(word, "FORMAT", 3) && hasNext) {
            const std::string mask = UpperCaseAscii(words[++i]);
            int width = 0;
            if (mask.size() > 1 && mask[0] == 'A') {
                width = std::atoi(mask.c_str() + 1);
            }
            format.Width = width > 0 ? width : 0;
        } else if (IsAbbreviation(word, "NOPRINT", 5)) {
            format.NoPrint = true;
        } else if (IsAbbreviation(word, "PRINT", 3)) {
            format.NoPrint = false;
        } else if ((word == "ALIAS" || IsAbbreviation(word, "JUSTIFY", 3) || word == "LIKE" ||
                    IsAbbreviation(word, "NULL", 3) || IsAbbreviation(word, "FOLD_AFTER", 6) ||
                    IsAbbreviation(word, "FOLD_BEFORE", 6)) &&
                   hasNext) {
            ++i;
        }
    }
}

}  // namespace

std::vector<std::string> ArgumentWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::string word;
        if (text[i] == '\'' || text[i] == '"') {
            const char quote = text[i++];
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        word += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                word += text[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

void DefineVariable(TVlOracleScript& script, const std::string& name, const std::string& value) {
    TStringList& defines = script.Defines();
    const std::string key = UpperCaseAscii(name);
    const int index = FindDefine(defines, key);
    if (index >= 0) {
        defines[static_cast<std::size_t>(index)] = key + "=" + value;
    } else {
        defines.push_back(key + "=" + value);
    }
}

void RegisterRunControlCommands(TVlOracleScript& script) {
    script.SetCommandHandler(ckWhenever, ExecuteWheneverCommand);
    script.SetCommandHandler(ckExit, ExecuteExitCommand);
    script.SetCommandHandler(ckStart, ExecuteRunScriptCommand);
    script.SetCommandHandler(ckAccept, ExecuteAcceptCommand);
    script.SetCommandHandler(ckColumn, ExecuteColumnCommand);
    script.SetCommandHandler(ckHost, ExecuteHostCommand);
    script.SetCommandHandler(ckSqlPlusOther, ExecuteSkippedCommand);
}

}  // namespace quillmark
