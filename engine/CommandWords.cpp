#include "engine/CommandWords.h"

#include <charconv>

#include "base/Cp1251.h"
#include "engine/CommandSource.h"
#include "engine/ScriptWords.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

std::string CommandWord(const TVlOracleCommand& command, int n) {
    return ExtractWord(command.Text, n, " ");
}

std::string CommandWordAsWritten(const TVlOracleCommand& command, int n) {
    return ExtractWord(CommandTextAsWritten(command), n, " ");
}

int32_t WordIndex(std::string_view word, std::initializer_list<std::string_view> list) {
    int32_t index = 0;
    for (std::string_view entry : list) {
        if (entry == word) {
            return index;
        }
        ++index;
    }
    return -1;
}

std::runtime_error UnknownOptionError(std::string_view word, std::string_view command) {
    std::string message = "Неизвестная опция \""_cp;
    message += word;
    message += "\" команды "_cp;
    message += command;
    return std::runtime_error(message);
}

bool TryParseInt32(std::string_view text, int32_t& value) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return false;
        }
    }
    if (digits.empty()) {
        return false;
    }
    int32_t parsed = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, parsed);
    if (error != std::errc() || stop != end) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace quillmark
