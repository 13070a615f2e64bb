#include "base/AsciiText.h"

#include <algorithm>
#include <cstdint>

#include "base/ByteWords.h"

namespace quillmark::ascii {

namespace {

// Word with its lower-case ASCII letters upper-cased, eight bytes at once: a
// byte is such a letter when its high bit is clear and its low seven bits lie
// from 'a' to 'z' (added to a bias, they carry into the byte's high bit from
// 'a' on and, with a smaller bias, past 'z'); its 0x20 bit is then cleared.
uint64_t UpperWord(uint64_t word) {
    using namespace bytewords;
    const uint64_t low = word & ~kHighBits;
    const uint64_t fromA = low + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
    const uint64_t lowerCase = fromA & ~pastZ & ~word & kHighBits;
    return word ^ (lowerCase >> 2);
}

}  // namespace

std::string Upper(std::string_view text) {
    std::string upper(text);
    UpperInPlace(upper);
    return upper;
}

void UpperInPlace(std::string& text) {
    std::size_t i = 0;
    for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
        bytewords::Store(text.data() + i, UpperWord(bytewords::Load(text.data() + i)));
    }
    for (; i < text.size(); ++i) {
        text[i] = Upper(text[i]);
    }
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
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

}  // namespace quillmark::ascii
