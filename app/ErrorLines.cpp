#include "app/ErrorLines.h"

#include <charconv>
#include <string_view>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/CommandSource.h"
#include "engine/ScriptText.h"
#include "engine/VlOracleCommand.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

namespace {

// Reads a run of digits at the start of Text (at least one, value above
// 0) and removes it from Text.
std::optional<int32_t> TakeNumber(std::string_view& text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value <= 0) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Removes the blanks at the start of Text; whether there were any.
bool TakeBlanks(std::string_view& text) {
    const std::size_t before = text.size();
    text = TrimLeft(text);
    return text.size() < before;
}

// "Ошибка в строке N:" printed under a failed statement: N counts the lines
// of the statement's text from 1.
std::optional<int32_t> StatementErrorLine(std::string_view line) {
    static const std::string prefix = "Ошибка в строке "_cp;
    if (!line.starts_with(prefix)) {
        return std::nullopt;
    }
    line.remove_prefix(prefix.size());
    const std::optional<int32_t> number = TakeNumber(line);
    return number && line == ":" ? number : std::nullopt;
}

// The caret line above "Ошибка в строке": blanks, then "*" under the
// position of the error.
int32_t CaretColumn(std::string_view line) {
    const std::size_t star = line.find_first_not_of(' ');
    return star != std::string_view::npos && line.substr(star) == "*" ? static_cast<int32_t>(star)
                                                                      : 0;
}

bool StartsCompileListing(std::string_view line) {
    static const std::string prefix = "Внимание: объект "_cp;
    static const std::string suffix = " создан с ошибками компиляции."_cp;
    return line.starts_with(prefix) && line.ends_with(suffix);
}

struct TListingRow {
    int32_t Line = 0;
    int32_t Position = 0;
};

// A row of the compile error listing: LINE, POSITION, then a message that
// begins with a code such as "PLS-00103:" or "ORA-00942:".
std::optional<TListingRow> CompileListingRow(std::string_view line) {
    TakeBlanks(line);
    const std::optional<int32_t> number = TakeNumber(line);
    if (!number || !TakeBlanks(line)) {
        return std::nullopt;
    }
    const std::optional<int32_t> position = TakeNumber(line);
    if (!position || !TakeBlanks(line)) {
        return std::nullopt;
    }
    const bool coded =
        line.size() > 4 && line[3] == '-' &&
        (line.starts_with("PLS") || line.starts_with("ORA") || line.starts_with("PLW")) &&
        line[4] >= '0' && line[4] <= '9';
    if (!coded) {
        return std::nullopt;
    }
    return TListingRow{*number, *position};
}

// "ORA-06512: at line N": the line of an anonymous block the error passed.
std::optional<int32_t> BlockTraceLine(std::string_view line) {
    static constexpr std::string_view prefix = "ORA-06512: at line ";
    if (!line.starts_with(prefix)) {
        return std::nullopt;
    }
    line.remove_prefix(prefix.size());
    const std::optional<int32_t> number = TakeNumber(line);
    return number && line.empty() ? number : std::nullopt;
}

bool IsStoredUnit(int32_t kind) {
    return kind >= ckCreateFunction && kind <= ckCreateType;
}

bool OnlyCreateWords(std::string_view text) {
    std::string_view rest = Trim(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(" \t");
        const std::string word = UpperCaseAscii(rest.substr(0, end));
        if (word != "CREATE" && word != "OR" && word != "REPLACE" && word != "EDITIONABLE" &&
            word != "NONEDITIONABLE") {
            return false;
        }
        rest = end == std::string_view::npos ? std::string_view() : Trim(rest.substr(end));
    }
    return true;
}

}  // namespace

int32_t CommandTextFirstLine(const TVlOracleCommand& command) {
    const std::size_t all = SplitLines(command.SourceText).size();
    const std::size_t fromCommand = SplitLines(CommandSource(command)).size();
    return command.StartLine - static_cast<int32_t>(all - fromCommand);
}

int32_t StoredUnitFirstLine(const TVlOracleCommand& command) {
    const TStringList lines = SplitLines(CommandSource(command));
    bool inComment = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = StripComments(lines[i], inComment);
        if (!OnlyCreateWords(text)) {
            return command.StartLine + static_cast<int32_t>(i);
        }
    }
    return command.StartLine;
}

std::vector<int32_t> FailedCommandLines(const TVlOracleScript& script) {
    std::vector<int32_t> lines;
    const TVlOracleCommands& commands = script.Commands();
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& command = commands.Items(i);
        if (command.Status == csOracleError || command.Status == csCompiledWithErrors) {
            lines.push_back(command.StartLine);
        }
    }
    return lines;
}

TErrorLines::TErrorLines(TVlOracleScript& script) : script_(script) {
    observer_ = script.Output().AddObserver([this](const TOutputPiece& piece) { AddPiece(piece); });
    previousOnCommand_ = std::move(script.OnCommand);
    script.OnCommand = [this](TVlOracleScript& sender, bool& handled) {
        if (running_) {
            if (const TVlOracleCommand* command = sender.CurrentCommand()) {
                command_ = TPrintingCommand{command->Kind, CommandTextFirstLine(*command),
                                            StoredUnitFirstLine(*command)};
                inCompileListing_ = false;
            }
        }
        if (previousOnCommand_) {
            previousOnCommand_(sender, handled);
        }
    };
}

TErrorLines::~TErrorLines() {
    script_.Output().RemoveObserver(observer_);
    script_.OnCommand = std::move(previousOnCommand_);
}

void TErrorLines::BeginRun() {
    running_ = true;
    command_.reset();
}

void TErrorLines::EndRun() {
    running_ = false;
    command_.reset();
}

void TErrorLines::Clear() {
    line_ = 0;
    text_.clear();
    previousText_.clear();
    places_.clear();
}

std::optional<TScriptPlace> TErrorLines::Place(std::size_t outputLine) const {
    const auto found = places_.find(outputLine);
    if (found == places_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void TErrorLines::AddPiece(const TOutputPiece& piece) {
    // Every line break in the text ends an output line, as does NewLine.
    std::string_view rest = piece.Text;
    for (;;) {
        const std::size_t lineEnd = rest.find('\n');
        for (char c : rest.substr(0, lineEnd)) {
            if (c != '\r') {
                text_.push_back(c);
            }
        }
        if (lineEnd == std::string_view::npos) {
            break;
        }
        EndLine();
        rest.remove_prefix(lineEnd + 1);
    }
    if (piece.NewLine) {
        EndLine();
    }
}

void TErrorLines::EndLine() {
    // Lines of a file run by "@" name lines of that file.
    if (command_ && command_->Kind != ckRunScript && command_->Kind != ckStart) {
        const std::string_view text = TrimRight(text_);
        std::optional<TScriptPlace> place;
        if (const std::optional<int32_t> line = StatementErrorLine(text)) {
            place = TScriptPlace{command_->TextFirstLine + *line - 1, CaretColumn(previousText_)};
        } else if (IsStoredUnit(command_->Kind) && StartsCompileListing(text)) {
            inCompileListing_ = true;
        } else if (const std::optional<TListingRow> row =
                       inCompileListing_ ? CompileListingRow(text) : std::nullopt) {
            place = TScriptPlace{command_->UnitFirstLine + row->Line - 1, row->Position - 1};
        } else if (const std::optional<int32_t> traced =
                       command_->Kind == ckAnonymousBlock ? BlockTraceLine(text) : std::nullopt) {
            place = TScriptPlace{command_->TextFirstLine + *traced - 1, 0};
        }
        if (place) {
            places_[line_] = *place;
        }
    }
    previousText_.swap(text_);
    text_.clear();
    ++line_;
}

}  // namespace quillmark
