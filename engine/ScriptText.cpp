#include "engine/ScriptText.h"

#include <cstdint>

#include "base/ByteWords.h"
#include "base/VlStrUtils.h"

namespace quillmark {

namespace {

bool MayStartCommentOrQuote(char c) {
    return c == '\'' || c == '-' || c == '/';
}

// Position of the first quote, "-" or "/" in Line from Pos on (the size of
// Line when there is none): only these can start a comment or a quoted
// text. Most of a line holds none, so it is searched eight bytes at a time.
std::size_t FindCommentOrQuote(std::string_view line, std::size_t pos) {
    using namespace bytewords;
    while (pos + sizeof(uint64_t) <= line.size()) {
        const uint64_t word = Load(line.data() + pos);
        const uint64_t found =
            BytesEqualTo(word, '\'') | BytesEqualTo(word, '-') | BytesEqualTo(word, '/');
        if (found != 0) {
            return pos + FirstMarked(found);
        }
        pos += sizeof word;
    }
    while (pos < line.size() && !MayStartCommentOrQuote(line[pos])) {
        ++pos;
    }
    return pos;
}

bool OpensComment(char c, char next) {
    return (c == '-' && next == '-') || (c == '/' && next == '*');
}

// Whether a "--" or a "/*" stands anywhere in Line, quoted or not. Eight
// places are tested at once, with the bytes from I on against those from
// I + 1 on.
bool HoldsCommentOpener(std::string_view line) {
    using namespace bytewords;
    std::size_t i = 0;
    for (; i + sizeof(uint64_t) + 1 <= line.size(); i += sizeof(uint64_t)) {
        const uint64_t here = Load(line.data() + i);
        const uint64_t next = Load(line.data() + i + 1);
        if (((BytesEqualTo(here, '-') & BytesEqualTo(next, '-')) |
             (BytesEqualTo(here, '/') & BytesEqualTo(next, '*'))) != 0) {
            return true;
        }
    }
    for (; i + 1 < line.size(); ++i) {
        if (OpensComment(line[i], line[i + 1])) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AppendWithoutComments(std::string_view line, bool& inComment, std::string& out) {
    // Most lines hold no comment opener at all: then there is nothing to
    // remove, whatever the quotes.
    if (!inComment && !HoldsCommentOpener(line)) {
        out.append(line);
        return;
    }
    bool inQuote = false;
    std::size_t i = 0;
    // The text kept is copied in runs: from KeepFrom up to the next comment.
    std::size_t keepFrom = 0;
    while (i < line.size()) {
        if (inComment) {
            const std::size_t close = line.find("*/", i);
            if (close == std::string_view::npos) {
                return;
            }
            inComment = false;
            i = close + 2;
            keepFrom = i;
            continue;
        }
        i = FindCommentOrQuote(line, i);
        if (i == line.size()) {
            break;
        }
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '\'') {
            inQuote = !inQuote;
        } else if (!inQuote && c == '-' && next == '-') {
            out.append(line.data() + keepFrom, i - keepFrom);
            return;
        } else if (!inQuote && c == '/' && next == '*') {
            out.append(line.data() + keepFrom, i - keepFrom);
            inComment = true;
            i += 2;
            continue;
        }
        ++i;
    }
    if (!inComment) {
        out.append(line.data() + keepFrom, line.size() - keepFrom);
    }
}

std::string StripComments(std::string_view line, bool& inComment) {
    std::string result;
    result.reserve(line.size());
    AppendWithoutComments(line, inComment, result);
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
    std::string result;
    AssignWithoutTrailingTerminator(result, text, terminator);
    return result;
}

void AssignWithoutTrailingTerminator(std::string& target, std::string_view text, char terminator) {
    const std::string_view trimmed = TrimRight(text);
    const std::size_t last = trimmed.rfind(terminator);
    if (last == std::string_view::npos || !HoldsNothingButComments(trimmed.substr(last + 1))) {
        target.assign(trimmed);
        return;
    }
    target.reserve(trimmed.size() - 1);
    target.assign(trimmed.substr(0, last));
    target.append(trimmed.substr(last + 1));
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
