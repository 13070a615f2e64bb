#include "engine/CommandSource.h"

#include "engine/ScriptText.h"
#include "engine/TextLines.h"
#include "engine/VlOracleCommand.h"
#include "engine/VlStrUtils.h"

namespace quillmark {

std::string CommandSource(const TVlOracleCommand& command) {
    const TStringList lines = SplitLines(command.SourceText);
    bool inComment = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SqueezeSpaces(StripComments(lines[i], inComment)).empty()) {
            return JoinLines(
                TStringList(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()));
        }
    }
    return command.SourceText;
}

std::string NormalizeSource(std::string_view sourceText) {
    std::string text;
    bool inComment = false;
    for (const std::string& line : SplitLines(sourceText)) {
        const std::string squeezed = SqueezeSpaces(StripComments(line, inComment));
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
