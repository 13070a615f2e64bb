// Errors in the script output that lead to lines of the script: the lines a
// run prints are followed as they arrive, and each that names a line of a
// command of the script being run keeps the place it names. Errors of a file
// run by "@" name lines of that file and lead nowhere in this script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ScriptOutput.h"

namespace quillmark {

class TVlOracleCommand;
class TVlOracleScript;

// A place in the script: line and column, both from 0.
struct TScriptPlace {
    int32_t Line = 0;
    int32_t Column = 0;

    bool operator==(const TScriptPlace&) const = default;
};

// The script line (from 0) on which Command's text as sent to the server
// begins: the blank and comment lines before its first word belong to it.
int32_t CommandTextFirstLine(const TVlOracleCommand& command);

// The script line (from 0) on which a stored unit's source begins, the line
// the dictionary counts as line 1: the first line of the command with text
// beyond the words CREATE, OR, REPLACE, EDITIONABLE and NONEDITIONABLE.
int32_t StoredUnitFirstLine(const TVlOracleCommand& command);

// The script lines (from 0) of the commands that failed in the last run:
// their first lines, in order.
std::vector<int32_t> FailedCommandLines(const TVlOracleScript& script);

class TErrorLines {
public:
    // Follows Script's output from now on; takes Script's OnCommand, calls
    // the handler that was there before and gives it back when destroyed.
    explicit TErrorLines(TVlOracleScript& script);
    ~TErrorLines();
    TErrorLines(const TErrorLines&) = delete;
    TErrorLines& operator=(const TErrorLines&) = delete;

    // Lines printed between these calls belong to the commands of the run.
    void BeginRun();
    void EndRun();
    // The output was emptied: its lines count from 0 again and no line
    // leads anywhere.
    void Clear();

    // The script place the output line (from 0) leads to, if it does.
    std::optional<TScriptPlace> Place(std::size_t outputLine) const;
    // The number of output lines so far, the one being printed included.
    std::size_t LineCount() const { return line_ + 1; }

private:
    // What the output needs of the command that prints: copied when it
    // starts, as the command list may be parsed anew during a run.
    struct TPrintingCommand {
        int32_t Kind = 0;
        int32_t TextFirstLine = 0;
        int32_t UnitFirstLine = 0;
    };

    void AddPiece(const TOutputPiece& piece);
    void EndLine();

    TVlOracleScript& script_;
    std::function<void(TVlOracleScript&, bool&)> previousOnCommand_;
    uint32_t observer_ = 0;
    bool running_ = false;
    std::optional<TPrintingCommand> command_;
    bool inCompileListing_ = false;
    std::size_t line_ = 0;
    std::string text_;
    std::string previousText_;
    std::unordered_map<std::size_t, TScriptPlace> places_;
};

}  // namespace quillmark
