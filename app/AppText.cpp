#include "app/AppText.h"

#include <array>
#include <cstdint>

namespace quillmark {

namespace {

// Pairs of lower- and upper-case letters outside the ranges a..z and а..я.
constexpr std::array<std::pair<uint8_t, uint8_t>, 14> kOtherLetters = {{
    {0xB8, 0xA8},  // ё Ё
    {0x90, 0x80},  // ђ Ђ
    {0x83, 0x81},  // ѓ Ѓ
    {0x9A, 0x8A},  // љ Љ
    {0x9C, 0x8C},  // њ Њ
    {0x9D, 0x8D},  // ќ Ќ
    {0x9E, 0x8E},  // ћ Ћ
    {0x9F, 0x8F},  // џ Џ
    {0xA2, 0xA1},  // ў Ў
    {0xBC, 0xA3},  // ј Ј
    {0xB4, 0xA5},  // ґ Ґ
    {0xBA, 0xAA},  // є Є
    {0xBF, 0xAF},  // ї Ї
    {0xB3, 0xB2},  // і І
}};

char UpperChar(char c) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) {
        return static_cast<char>(byte - 0x20);
    }
    for (const auto& [lower, upper] : kOtherLetters) {
        if (byte == lower) {
            return static_cast<char>(upper);
        }
    }
    if (byte == 0xBE) {  // ѕ Ѕ
        return static_cast<char>(0xBD);
    }
    return c;
}

char LowerChar(char c) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)) {
        return static_cast<char>(byte + 0x20);
    }
    for (const auto& [lower, upper] : kOtherLetters) {
        if (byte == upper) {
            return static_cast<char>(lower);
        }
    }
    if (byte == 0xBD) {
        return static_cast<char>(0xBE);
    }
    return c;
}

}  // namespace

std::string UpperCase1251(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = UpperChar(c);
    }
    return result;
}

std::string LowerCase1251(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = LowerChar(c);
    }
    return result;
}

bool SameText1251(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace quillmark
