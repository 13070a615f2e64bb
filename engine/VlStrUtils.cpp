#include "engine/VlStrUtils.h"

namespace quillmark {

std::string ExtractWord(std::string_view text, int n, std::string_view delimiters) {
    int counter = 0;
    std::size_t wordBegin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (delimiters.find(text[i]) == std::string_view::npos) {
            continue;
        }
        ++counter;
        if (counter == n) {
            return std::string(text.substr(wordBegin, i - wordBegin));
        }
        wordBegin = i + 1;
    }
    if (counter < n - 1) {
        return {};
    }
    return std::string(text.substr(wordBegin));
}

std::size_t WordStart(std::string_view text, int n) {
    int spaces = 0;
    if (n <= 1) {
        return 1;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && ++spaces == n - 1) {
            return i + 2;
        }
    }
    return text.size() + 1;
}

std::string JoinWords(std::string_view text, std::initializer_list<int> words) {
    std::string result;
    for (int n : words) {
        result += ' ';
        result += ExtractWord(text, n, " ");
    }
    return std::string(TrimLeft(result));
}

std::string SqueezeSpaces(std::string_view text) {
    // Trimming first gives the same text (the ends lose every space either
    // way) and leaves the middle to be copied in runs between double spaces.
    text = Trim(text);
    std::string result;
    result.reserve(text.size());
    std::size_t runStart = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ' ' && text[i - 1] == ' ') {
            result.append(text.data() + runStart, i - runStart);
            runStart = i + 1;
        }
    }
    result.append(text.data() + runStart, text.size() - runStart);
    return result;
}

std::string ExtractUntil(std::string_view text, const std::vector<std::string_view>& terminators,
                         std::size_t startPos) {
    std::size_t endPos = 0;
    const std::size_t from = startPos > 0 ? startPos - 1 : 0;
    for (std::string_view terminator : terminators) {
        if (terminator == "eostr") {
            endPos = text.size();
            continue;
        }
        if (from > text.size()) {
            continue;
        }
        const std::size_t found = text.find(terminator, from);
        if (found == std::string_view::npos) {
            continue;
        }
        const std::size_t pos = found + 1;
        if (endPos == 0 || pos < endPos) {
            endPos = pos;
        }
    }
    if (endPos == 0 || endPos <= startPos) {
        return {};
    }
    return std::string(Trim(text.substr(startPos - 1, endPos - startPos)));
}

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

std::string ExtractAfter(std::string_view text, std::string_view marker,
                         std::string_view terminators) {
    const std::size_t found = text.find(marker);
    if (found == std::string_view::npos) {
        return {};
    }
    std::string_view rest = text.substr(found + marker.size());
    if (!terminators.empty()) {
        rest = rest.substr(0, rest.find_first_of(terminators));
    }
    return std::string(Trim(rest));
}

std::string_view TrimLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

std::string_view TrimRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) {
        --n;
    }
    return text.substr(0, n);
}

std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

std::string UpperCaseAscii(std::string_view text) {
    std::string result(text);
    UpperCaseAsciiInPlace(result);
    return result;
}

void UpperCaseAsciiInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace quillmark
