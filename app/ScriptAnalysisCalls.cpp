#include "app/ScriptAnalysisCalls.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "base/VlStrUtils.h"
#include "engine/CommandWords.h"
#include "engine/ExitActions.h"
#include "engine/RunControlCommands.h"
#include "engine/ScriptFileCall.h"
#include "engine/ScriptFiles.h"
#include "engine/ScriptVariables.h"
#include "engine/SessionCommands.h"
#include "engine/SettingsCommands.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

std::string NameOfPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToCp1251(std::string(utf8.begin(), utf8.end()));
}

// The same file however it was reached ("a/../b.sql" and "b.sql").
std::filesystem::path Identity(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path identity = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : identity;
}

// The variable a command gives a value only while it runs: ACCEPT's, and
// the NEW_VALUE and OLD_VALUE variables of COLUMN. Upper case; none for
// other commands.
std::vector<std::string> RunTimeVariables(const TVlOracleCommand& command) {
    const std::vector<std::string> words = SplitWords(command.Text);
    std::vector<std::string> variables;
    if (command.Kind == ckAccept && words.size() > 1) {
        variables.push_back(words[1]);
    } else if (command.Kind == ckColumn) {
        for (std::size_t i = 2; i + 1 < words.size(); ++i) {
            if (words[i].starts_with("NEW_V") || words[i].starts_with("OLD_V")) {
                variables.push_back(words[i + 1]);
            }
        }
    }
    return variables;
}

class TCallFollower {
public:
    TCallFollower(const TVlOracleScript& script, std::string defaultOwner,
                  TChangedObjectNames& names)
        : defaultOwner_(std::move(defaultOwner)), names_(names) {
        script.CopySettingsTo(state_);
        state_.ScriptFile = script.ScriptFile;
        state_.NestingLevel = script.NestingLevel;
        if (!script.ScriptFile.empty()) {
            running_.push_back(Identity(script.ScriptFile));
        }
    }

    void Walk(const TVlOracleCommands& commands, const std::string& callerFile, int32_t depth) {
        for (std::size_t i = 0; i < commands.Count(); ++i) {
            const TVlOracleCommand& command = commands.Items(i);
            switch (command.Kind) {
                case ckDefine:
                    Replay(ExecuteDefineCommand, command);
                    break;
                case ckUndefine:
                    Replay(ExecuteUndefineCommand, command);
                    break;
                case ckSet:
                    if (WordIndex(CommandWord(command, 2), {"DEF", "DEFINE", "SCA", "SCAN"}) >= 0) {
                        Replay(ExecuteSetCommand, command);
                    }
                    break;
                case ckAccept:
                case ckColumn:
                    for (std::string& variable : RunTimeVariables(command)) {
                        runTimeVariables_.insert(std::move(variable));
                    }
                    break;
                case ckRunScript:
                case ckStart:
                    Follow(command, callerFile, depth);
                    break;
                default:
                    break;
            }
        }
    }

    std::vector<TScriptCall> TakeCalls() { return std::move(calls_); }

private:
    // Runs a command that only changes the variables or the substitution
    // settings on the analysis' own state; what it prints goes nowhere, and
    // its errors are the run's to report.
    template <typename THandler>
    void Replay(THandler handler, const TVlOracleCommand& command) {
        TVlOracleCommand copy = command;
        TCommandContext context;
        try {
            handler(state_, copy, context);
        } catch (const std::exception&) {
        }
        state_.ClearOutput();
    }

    void Follow(const TVlOracleCommand& command, const std::string& callerFile, int32_t depth) {
        TScriptCall call;
        call.CallerFile = callerFile;
        call.StartLine = command.StartLine;
        call.Depth = depth;
        call.Text = command.Text;
        if (followed_ >= kMaxFollowedScriptCalls) {
            call.Problem = "Не просмотрен: анализ следует не более чем за "_cp +
                           std::to_string(kMaxFollowedScriptCalls) + " вызовами скриптов"_cp;
            calls_.push_back(std::move(call));
            return;
        }
        ++followed_;
        std::filesystem::path path;
        TScriptFileCall fileCall;
        std::string content;
        try {
            fileCall = ReadScriptFileCall(state_, command);
            call.Text = std::string(TrimRight(fileCall.Text));
            path = FindCalledScript(state_, fileCall);
            call.File = NameOfPath(path);
            if (std::find(running_.begin(), running_.end(), Identity(path)) != running_.end()) {
                call.Problem = "Файл скрипта \""_cp + fileCall.Name +
                               "\" запускает сам себя: вложенность \"@\" превысит "_cp +
                               std::to_string(kMaxScriptNesting) + " уровней"_cp;
                calls_.push_back(std::move(call));
                return;
            }
            content = ReadWholeFile(path, fileCall.Name);
        } catch (const std::exception& error) {
            call.File.clear();
            call.Problem = ProblemOf(call.Text, error);
            calls_.push_back(std::move(call));
            return;
        }
        calls_.push_back(call);

        TVlOracleScript file;
        file.SetLines(SplitLines(content));
        const TVlOracleCommands& commands = std::as_const(file).Commands();
        AddChangedObjectNames(names_, commands, defaultOwner_);

        for (std::size_t i = 0; i < fileCall.Arguments.size(); ++i) {
            DefineVariable(state_, std::to_string(i + 1), fileCall.Arguments[i]);
        }
        const std::filesystem::path callerPath = std::exchange(state_.ScriptFile, path);
        ++state_.NestingLevel;
        running_.push_back(Identity(path));
        Walk(commands, call.File, depth + 1);
        running_.pop_back();
        --state_.NestingLevel;
        state_.ScriptFile = callerPath;
    }

    // A name that is still a reference after substitution has no value now:
    // that, rather than the missing file it leads to, is the problem.
    std::string ProblemOf(const std::string& text, const std::exception& error) const {
        std::vector<std::string> unknown;
        if (state_.Substitution && state_.DefineChar != '\0') {
            for (std::string name : FindSubstitutions(text, state_.DefineChar)) {
                name.erase(0, name.find_first_not_of(state_.DefineChar));
                if (!name.empty() && name.back() == '.') {
                    name.pop_back();
                }
                name = UpperCaseAscii(name);
                if (!name.empty() &&
                    std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
                    unknown.push_back(name);
                }
            }
        }
        if (unknown.empty()) {
            return error.what();
        }
        std::string problem;
        for (const std::string& name : unknown) {
            if (!problem.empty()) {
                problem += "; ";
            }
            problem += "Переменная "_cp + name;
            problem += runTimeVariables_.contains(name)
                           ? " получает значение только при выполнении"_cp
                           : " не определена"_cp;
        }
        return problem;
    }

    TVlOracleScript state_;
    std::string defaultOwner_;
    TChangedObjectNames& names_;
    // The files being followed, from the analysed one down to the current one.
    std::vector<std::filesystem::path> running_;
    std::set<std::string> runTimeVariables_;
    std::vector<TScriptCall> calls_;
    std::size_t followed_ = 0;
};

}  // namespace

std::vector<TScriptCall> FollowScriptCalls(const TVlOracleScript& script,
                                           const TVlOracleCommands& commands,
                                           const std::string& defaultOwner,
                                           TChangedObjectNames& names) {
    TCallFollower follower(script, defaultOwner, names);
    follower.Walk(commands, {}, 1);
    return follower.TakeCalls();
}

TCommandRow ScriptCallRow(const TScriptCall& call) {
    TCommandRow row;
    row.Text.assign(static_cast<std::size_t>(std::max(call.Depth - 1, 0)) * 4, ' ');
    row.Text += "( ";
    if (!call.CallerFile.empty()) {
        row.Text += NameOfPath(PathOfName(call.CallerFile).filename());
        row.Text += ", ";
    }
    row.Text += std::to_string(call.StartLine + 1);
    row.Text += " ) ";
    row.Text += call.Text;
    row.Text += " : ";
    if (call.Problem.empty()) {
        row.Text += call.File;
    } else {
        row.Text += call.Problem;
        row.Color = clRed;
    }
    return row;
}

std::vector<TCommandRow> ScriptCallRows(const std::vector<TScriptCall>& calls) {
    std::vector<TCommandRow> rows;
    rows.reserve(calls.size());
    for (const TScriptCall& call : calls) {
        rows.push_back(ScriptCallRow(call));
    }
    return rows;
}

}  // namespace quillmark
