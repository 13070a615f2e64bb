// Small text helpers of the Oracle access layer. Letter case is changed and
// ignored for the ASCII letters only; every other byte of a Windows-1251
// text stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::ascii {

inline char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// Blanks are the control characters and the space.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
std::string_view Trim(std::string_view text);

}  // namespace quillmark::ascii
