#include "base/VlStrUtils.h"

namespace quillmark {

std::string PadRight(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) {
        result.append(width - result.size(), ' ');
    }
    return result;
}

std::size_t PieceCount(std::string_view text, std::string_view characters) {
    if (text.empty()) {
        return 0;
    }
    std::size_t count = 1;
    for (char c : text) {
        if (characters.find(c) != std::string_view::npos) {
            ++count;
        }
    }
    return count;
}

std::size_t SpaceCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (c == ' ') {
            ++count;
        }
    }
    return count;
}

std::string RemoveChars(std::string_view text, std::string_view characters) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (characters.find(c) == std::string_view::npos) {
            result += c;
        }
    }
    return result;
}

}  // namespace quillmark
