#include "cli/TerminalText.h"

#include <cstdint>
#include <cstring>

#include "engine/Cp1251.h"

namespace quillmark::cli {

namespace {

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

// Whether each of the eight bytes of Word is printable ASCII: none has the
// high bit, none is below 0x20 (a borrow test, exact without high bits) and
// none is 0x7F (a zero test of the bytes xor 0x7F).
bool AllPrintable(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    const uint64_t below = (word - kOnes * 0x20) & ~word & kHighBits;
    const uint64_t del = word ^ (kOnes * 0x7F);
    const uint64_t isDel = (del - kOnes) & ~del & kHighBits;
    return ((word & kHighBits) | below | isDel) == 0;
}

bool IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

std::size_t PrintableAsciiPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i + sizeof(uint64_t) <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!AllPrintable(word)) {
            break;
        }
        i += sizeof word;
    }
    while (i < text.size() && IsPrintable(text[i])) {
        ++i;
    }
    return i;
}

std::string TerminalText(std::string cp1251) {
    for (char& c : cp1251) {
        if (IsControl(c)) {
            c = '?';
        }
    }
    return Cp1251ToUtf8(cp1251);
}

void AppendTerminalText(std::string& out, std::string_view cp1251) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        i += PrintableAsciiPrefix(cp1251.substr(i));
        if (i < cp1251.size() && IsControl(cp1251[i])) {
            AppendCp1251AsUtf8(out, cp1251.substr(start, i - start));
            out += '?';
            start = i + 1;
        }
    }
    AppendCp1251AsUtf8(out, cp1251.substr(start));
}

}  // namespace quillmark::cli
