// Letter case of Windows-1251 texts: the ASCII letters and every letter the
// code page has (Russian, Ukrainian, Belarusian, Serbian, Macedonian), each
// with its pair. Bytes without a pair (digits, signs, the micro sign, whose
// capital the code page lacks) stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

namespace cp1251case {

using TByteTable = std::array<uint8_t, 256>;

// Pairs of a capital and its small letter outside A..Z/a..z and А..Я/а..я.
inline constexpr std::array<std::pair<uint8_t, uint8_t>, 15> kOtherPairs = {{
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8D, 0x9D},  // Ќ ќ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8F, 0x9F},  // Џ џ
    {0xA1, 0xA2},  // Ў ў
    {0xA3, 0xBC},  // Ј ј
    {0xA5, 0xB4},  // Ґ ґ
    {0xA8, 0xB8},  // Ё ё
    {0xAA, 0xBA},  // Є є
    {0xAF, 0xBF},  // Ї ї
    {0xB2, 0xB3},  // І і
    {0xBD, 0xBE},  // Ѕ ѕ
}};

// Upper: every small letter to its capital; Lower the other way.
constexpr TByteTable MakeTable(bool upper) {
    TByteTable table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    const auto pair = [&](int capital, int small) {
        if (upper) {
            table[small] = static_cast<uint8_t>(capital);
        } else {
            table[capital] = static_cast<uint8_t>(small);
        }
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        pair(c, c + 0x20);
    }
    for (int c = 0xC0; c <= 0xDF; ++c) {
        pair(c, c + 0x20);
    }
    for (const auto& [capital, small] : kOtherPairs) {
        pair(capital, small);
    }
    return table;
}

inline constexpr TByteTable kUpper = MakeTable(true);
inline constexpr TByteTable kLower = MakeTable(false);

}  // namespace cp1251case

inline char UpperChar1251(char c) {
    return static_cast<char>(cp1251case::kUpper[static_cast<uint8_t>(c)]);
}
inline char LowerChar1251(char c) {
    return static_cast<char>(cp1251case::kLower[static_cast<uint8_t>(c)]);
}
// A letter of the code page: a byte with a letter of the other case.
inline bool IsLetter1251(char c) {
    return UpperChar1251(c) != LowerChar1251(c);
}

std::string UpperCase1251(std::string_view text);
std::string LowerCase1251(std::string_view text);
void UpperCase1251InPlace(std::string& text);
// Equal without regard to letter case.
bool SameText1251(std::string_view a, std::string_view b);

}  // namespace quillmark
