// Letter case of the program's own texts (Windows-1251): user, database and
// object names are shown and compared in upper case, with the Cyrillic
// letters of the code page included (the script engine touches only ASCII).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

std::string UpperCase1251(std::string_view text);
std::string LowerCase1251(std::string_view text);
// Equal without regard to letter case.
bool SameText1251(std::string_view a, std::string_view b);

}  // namespace quillmark
