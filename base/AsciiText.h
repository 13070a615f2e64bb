// ASCII letter case and blanks of single-byte texts. Letter case is changed
// and ignored for the ASCII letters only; every other byte of a Windows-1251
// text stays as it is (Cp1251Case.h has the code page's letters).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

namespace ascii {

inline char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view text);
// The same, changing Text where it lies.
void UpperInPlace(std::string& text);
bool SameText(std::string_view a, std::string_view b);

// Blanks are the control characters and the space.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

}  // namespace ascii

// The names the script engine and the layers above it use.
inline std::string UpperCaseAscii(std::string_view text) {
    return ascii::Upper(text);
}
inline void UpperCaseAsciiInPlace(std::string& text) {
    ascii::UpperInPlace(text);
}
inline bool SameTextAscii(std::string_view a, std::string_view b) {
    return ascii::SameText(a, b);
}
using ascii::IsBlank;
using ascii::Trim;
using ascii::TrimLeft;
using ascii::TrimRight;

}  // namespace quillmark
