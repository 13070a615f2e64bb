#include "engine/CommandSource.h"

#include "base/LineReader.h"
#include "base/VlStrUtils.h"
#include "engine/ScriptText.h"
#include "engine/ScriptWords.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

namespace {

// Whether Line holds text once comments are removed and blanks trimmed;
// InComment carries an open "/*" comment from line to line.
bool HoldsText(std::string_view line, bool& inComment, std::string& buffer) {
    buffer.clear();
    AppendWithoutComments(line, inComment, buffer);
    return !Trim(buffer).empty();
}

}  // namespace

std::string CommandSource(const TVlOracleCommand& command) {
    TLineReader reader(command.SourceText);
    std::string_view line;
    std::string buffer;
    bool inComment = false;
    while (reader.Next(line)) {
        if (!HoldsText(line, inComment, buffer)) {
            continue;
        }
        // This line and the rest, each followed by CR LF.
        std::string source;
        do {
            source += line;
            source += "\r\n";
        } while (reader.Next(line));
        return source;
    }
    return command.SourceText;
}

std::string NormalizeSource(std::string_view sourceText) {
    std::string text;
    std::string squeezed;
    bool inComment = false;
    TLineReader reader(sourceText);
    std::string_view line;
    while (reader.Next(line)) {
        squeezed.clear();
        AppendWithoutComments(line, inComment, squeezed);
        SqueezeSpacesInPlace(squeezed);
        if (squeezed.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += squeezed;
    }
    return RemoveTrailingTerminator(text, ';');
}

std::string CommandTextAsWritten(const TVlOracleCommand& command) {
    std::string text = NormalizeSource(command.SourceText);
    return UpperCaseAscii(text) == command.Text ? text : command.Text;
}

std::string CommandArguments(const TVlOracleCommand& command) {
    const std::size_t start = WordStart(command.Text, 2);
    if (start > command.Text.size()) {
        return {};
    }
    return UpperCaseAscii(SqueezeSpaces(std::string_view(command.Text).substr(start - 1)));
}

std::string AssignedValue(const TVlOracleCommand& command) {
    return std::string(Trim(RemoveChars(ExtractAfter(CommandSource(command), "=", ""), "\"")));
}

}  // namespace quillmark
