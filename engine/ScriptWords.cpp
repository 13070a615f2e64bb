#include "engine/ScriptWords.h"

#include <algorithm>
#include <array>

#include <cstdint>

#include "base/ByteWords.h"
#include "base/VlStrUtils.h"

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
    std::string result(text);
    SqueezeSpacesInPlace(result);
    return result;
}

namespace {

// Position of the first space in Text that a space follows; npos when there
// is none. Eight places are tested at once: a zero byte in the bytes from I
// on and the bytes from I + 1 on, both xor spaces, marks a space followed by
// a space.
std::size_t FindDoubleSpace(std::string_view text) {
    using namespace bytewords;
    constexpr uint64_t kSpaces = kOnes * ' ';
    std::size_t i = 0;
    while (i + sizeof(uint64_t) + 1 <= text.size()) {
        const uint64_t here = Load(text.data() + i) ^ kSpaces;
        const uint64_t next = Load(text.data() + i + 1) ^ kSpaces;
        const uint64_t both = ZeroBytes(here | next);
        if (both != 0) {
            return i + FirstMarked(both);
        }
        i += sizeof(uint64_t);
    }
    for (; i + 1 < text.size(); ++i) {
        if (text[i] == ' ' && text[i + 1] == ' ') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

void SqueezeSpacesInPlace(std::string& text) {
    // Trimming first gives the same text (the ends lose every space either
    // way).
    const std::string_view trimmed = Trim(text);
    const std::size_t begin = static_cast<std::size_t>(trimmed.data() - text.data());
    const std::size_t end = begin + trimmed.size();
    // Up to the first double space (most lines hold none) the text stays as
    // it is; from there on the kept characters move left over the dropped
    // spaces.
    const std::size_t firstDouble = FindDoubleSpace(trimmed);
    if (firstDouble == std::string_view::npos) {
        text.erase(end);
        text.erase(0, begin);
        return;
    }
    std::size_t kept = firstDouble + 1;
    text.erase(0, begin);
    for (std::size_t i = kept; i < end - begin; ++i) {
        const char c = text[i];
        if (c != ' ' || text[kept - 1] != ' ') {
            text[kept++] = c;
        }
    }
    text.resize(kept);
}

std::string ExtractUntil(std::string_view text, const std::vector<std::string_view>& terminators,
                         std::size_t startPos) {
    // The terminators count in their order: "eostr" puts the end at the end
    // of the text whatever was found before it, and a later terminator found
    // nearer wins. So only those after the last "eostr" matter, and of them
    // the nearest: one scan from the start that stops there, rather than a
    // search of the whole command (a package body's thousands of lines) for
    // every terminator in turn.
    const auto lastEnd = std::find(terminators.rbegin(), terminators.rend(), "eostr");
    const bool toEnd = lastEnd != terminators.rend();
    const auto first = lastEnd.base();
    std::array<bool, 256> firstChars{};
    for (auto it = first; it != terminators.end(); ++it) {
        if (!it->empty()) {
            firstChars[static_cast<unsigned char>(it->front())] = true;
        }
    }
    std::size_t endPos = toEnd ? text.size() : 0;
    for (std::size_t i = startPos > 0 ? startPos - 1 : 0; i < text.size(); ++i) {
        if (firstChars[static_cast<unsigned char>(text[i])] &&
            std::any_of(first, terminators.end(), [&](std::string_view terminator) {
                return !terminator.empty() && text.compare(i, terminator.size(), terminator) == 0;
            })) {
            endPos = i + 1;
            break;
        }
    }
    if (endPos == 0 || endPos <= startPos) {
        return {};
    }
    return std::string(Trim(text.substr(startPos - 1, endPos - startPos)));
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

}  // namespace quillmark
