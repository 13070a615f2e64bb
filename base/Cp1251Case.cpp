/*
 * Letter-case operations on Windows-1251 strings. All of them map one byte at a time through the
 * constexpr tables, so no operation changes a string's length.
 */
#include "base/Cp1251Case.h"

#include <algorithm>

namespace quillmark {

std::string UpperCase1251(std::string_view text) {
    std::string result(text);
    UpperCase1251InPlace(result);
    return result;
}

void UpperCase1251InPlace(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), UpperChar1251);
}

std::string LowerCase1251(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), LowerChar1251);
    return result;
}

// Sizes can be compared first because case mapping is byte for byte. Both sides are upper-cased,
// so pairs outside ASCII match too.
bool SameText1251(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperChar1251(x) == UpperChar1251(y);
           });
}

}  // namespace quillmark
