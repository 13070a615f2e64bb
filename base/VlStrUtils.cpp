#include "base/VlStrUtils.h"

#include <cstdint>

#include "base/ByteWords.h"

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

namespace {

char UpperCaseAsciiChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Word with its lower-case ASCII letters upper-cased, eight bytes at once: a
// byte is such a letter when its high bit is clear and its low seven bits lie
// from 'a' to 'z' (added to a bias, they carry into the byte's high bit from
// 'a' on and, with a smaller bias, past 'z'); its 0x20 bit is then cleared.
uint64_t UpperCaseAsciiWord(uint64_t word) {
    using namespace bytewords;
    const uint64_t low = word & ~kHighBits;
    const uint64_t fromA = low + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
    const uint64_t lowerCase = fromA & ~pastZ & ~word & kHighBits;
    return word ^ (lowerCase >> 2);
}

}  // namespace

void UpperCaseAsciiInPlace(std::string& text) {
    std::size_t i = 0;
    for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
        bytewords::Store(text.data() + i, UpperCaseAsciiWord(bytewords::Load(text.data() + i)));
    }
    for (; i < text.size(); ++i) {
        text[i] = UpperCaseAsciiChar(text[i]);
    }
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCaseAsciiChar(a[i]) != UpperCaseAsciiChar(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace quillmark
