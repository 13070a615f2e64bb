// Text routines shared by every layer. Texts are single-byte strings
// (Windows-1251).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// Text followed by spaces up to Width characters; longer text is unchanged.
std::string PadRight(std::string_view text, std::size_t width);

// Number of characters of the set in Text plus 1; 0 for an empty text.
std::size_t PieceCount(std::string_view text, std::string_view characters);

// Number of spaces in Text.
std::size_t SpaceCount(std::string_view text);

// Text without any of the characters of the set.
std::string RemoveChars(std::string_view text, std::string_view characters);

// Blanks here are every character whose code is at most that of the space.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

// Upper-cases the ASCII letters only; every other byte stays.
std::string UpperCaseAscii(std::string_view text);
// The same, changing Text where it lies.
void UpperCaseAsciiInPlace(std::string& text);
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace quillmark
