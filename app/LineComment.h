// The "-- " line comment toggled over a range of lines: when every line with
// text already starts (after its indent) with "--", the marks go ("-- " or
// "--"); otherwise each line with text gets "-- " before its indent. Blank
// lines stay as they are.
#pragma once

#include <string>
#include <vector>

namespace quillmark {

std::vector<std::string> ToggleLineComment(const std::vector<std::string>& lines);

}  // namespace quillmark
