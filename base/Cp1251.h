// Conversion between the core's single-byte Windows-1251 texts and UTF-8,
// used at the edges (terminal, JSON, GUI, database drivers).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

// Every byte maps to one code point; 0x98, undefined in Windows-1251, maps to U+0098.
std::string Cp1251ToUtf8(std::string_view text);
// The same, appended to Out (for writers that keep one buffer).
void AppendCp1251AsUtf8(std::string& out, std::string_view text);

// One byte's UTF-8 form: the first Length (1 to 3) of Bytes.
struct TUtf8Char {
    std::array<char, 3> Bytes{};
    uint8_t Length = 0;
};
using TUtf8Table = std::array<TUtf8Char, 256>;

// The UTF-8 form of every Windows-1251 byte, for converters that replace
// some bytes with forms of their own.
const TUtf8Table& Cp1251Utf8Table();
// Appends Text converted through Table, which must keep printable ASCII
// (0x20 to 0x7E) as it is: eight such bytes in a row are copied at once.
void AppendThroughTable(std::string& out, std::string_view text, const TUtf8Table& table);

// Whether each of the eight bytes of Word is printable ASCII: none has the
// high bit, none is below 0x20 (a borrow test, exact without high bits) and
// none is 0x7F (a zero test of the bytes xor 0x7F).
constexpr bool AllPrintableAscii(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    const uint64_t below = (word - kOnes * 0x20) & ~word & kHighBits;
    const uint64_t del = word ^ (kOnes * 0x7F);
    const uint64_t isDel = (del - kOnes) & ~del & kHighBits;
    return ((word & kHighBits) | below | isDel) == 0;
}

// Characters without a Windows-1251 byte, and malformed UTF-8, become "?".
std::string Utf8ToCp1251(std::string_view text);

// Text that Windows-1251 cannot hold: the first character without a byte in
// the code page, or malformed UTF-8. Line and Column count from 1, columns in
// characters; CR LF, LF and a lone CR each end a line. The message is
// Windows-1251 and names the place and the character's code.
class TCp1251ConversionError : public std::runtime_error {
public:
    TCp1251ConversionError(int line, int column, std::string character, char32_t codePoint);

    int Line() const { return line_; }
    int Column() const { return column_; }
    // The character as it stands in the text (UTF-8), or the malformed bytes.
    const std::string& Character() const { return character_; }
    // Its code point; 0 for malformed UTF-8.
    char32_t CodePoint() const { return codePoint_; }

private:
    int line_;
    int column_;
    std::string character_;
    char32_t codePoint_;
};

// UTF-8 to Windows-1251 that changes nothing silently: every character must
// have its byte, or TCp1251ConversionError names the first that has not.
// The inverse of Cp1251ToUtf8.
std::string Utf8ToCp1251Exact(std::string_view text);

// The program's own literals are written in UTF-8 in the sources; this turns
// one into the core's encoding: "Команд: "_cp.
inline std::string operator""_cp(const char* text, std::size_t size) {
    return Utf8ToCp1251(std::string_view(text, size));
}

}  // namespace quillmark
