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
        if (squeezed.size() >= 2 && squeezed.ends_with(" -")) {
            // A SQL*Plus line that goes on on the next one.
            squeezed.resize(squeezed.size() - 2);
            SqueezeSpacesInPlace(squeezed);
        }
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

std::string CommandLinesAsWritten(const TVlOracleCommand& command) {
    const std::string source = CommandSource(command);
    std::string text;
    std::string stripped;
    bool inComment = false;
    TLineReader reader(source);
    std::string_view line;
    while (reader.Next(line)) {
        stripped.clear();
        AppendWithoutComments(line, inComment, stripped);
        std::string_view piece = TrimRight(stripped);
        if (piece.size() >= 2 && piece.ends_with(" -")) {
            piece = TrimRight(piece.substr(0, piece.size() - 1));
        }
        if (Trim(piece).empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
            piece = TrimLeft(piece);
        }
        text += piece;
    }
    return RemoveTrailingTerminator(Trim(text), ';');
}

std::string ArgumentsAsWritten(const TVlOracleCommand& command) {
    const std::string text = CommandLinesAsWritten(command);
    const std::size_t wordEnd = text.find_first_of(" \t");
    if (wordEnd == std::string::npos) {
        return {};
    }
    return std::string(TrimLeft(std::string_view(text).substr(wordEnd + 1)));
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
