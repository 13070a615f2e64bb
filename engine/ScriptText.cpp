#include "engine/ScriptText.h"

#include "engine/VlStrUtils.h"

namespace quillmark {

std::string StripComments(std::string_view line, bool& inComment) {
    std::string result;
    result.reserve(line.size());
    bool inQuote = false;
    std::size_t i = 0;
    // The text kept is copied in runs: from KeepFrom up to the next comment.
    std::size_t keepFrom = 0;
    while (i < line.size()) {
        if (inComment) {
            const std::size_t close = line.find("*/", i);
            if (close == std::string_view::npos) {
                return result;
            }
            inComment = false;
            i = close + 2;
            keepFrom = i;
            continue;
        }
        const char c = line[i];
        if (c != '\'' && c != '-' && c != '/') {
            ++i;
            continue;
        }
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '\'') {
            inQuote = !inQuote;
        } else if (!inQuote && c == '-' && next == '-') {
            result.append(line.data() + keepFrom, i - keepFrom);
            return result;
        } else if (!inQuote && c == '/' && next == '*') {
            result.append(line.data() + keepFrom, i - keepFrom);
            inComment = true;
            i += 2;
            continue;
        }
        ++i;
    }
    if (!inComment) {
        result.append(line.data() + keepFrom, line.size() - keepFrom);
    }
    return result;
}

namespace {

// True when Tail holds only blanks and comments. Hints ("/*+", "--+") and
// anything else count as text.
bool HoldsNothingButComments(std::string_view tail) {
    std::size_t i = 0;
    while (i < tail.size()) {
        const char c = tail[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        const char next = i + 1 < tail.size() ? tail[i + 1] : '\0';
        const char afterNext = i + 2 < tail.size() ? tail[i + 2] : '\0';
        if (c == '-' && next == '-' && afterNext != '+') {
            const std::size_t eol = tail.find_first_of("\r\n", i + 2);
            if (eol == std::string_view::npos) {
                return true;
            }
            i = eol;
            continue;
        }
        if (c == '/' && next == '*' && afterNext != '+') {
            const std::size_t close = tail.find("*/", i + 2);
            if (close == std::string_view::npos) {
                return true;
            }
            i = close + 2;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

std::string RemoveTrailingTerminator(std::string_view text, char terminator) {
    std::string result(TrimRight(text));
    const std::size_t last = result.rfind(terminator);
    if (last == std::string::npos) {
        return result;
    }
    if (HoldsNothingButComments(std::string_view(result).substr(last + 1))) {
        result.erase(last, 1);
    }
    return result;
}

std::string WrapText(std::string_view text, int width) {
    if (width <= 0) {
        return std::string(text);
    }
    const auto step = static_cast<std::size_t>(width);
    std::string result;
    result.reserve(text.size() + text.size() / step);
    for (std::size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if ((i + 1) % step == 0 && i + 1 < text.size()) {
            result += '\t';
        }
    }
    return result;
}

}  // namespace quillmark
