// The listing of compilation errors under the invalid objects, and its file.
#pragma once

#include <string>
#include <vector>

namespace quillmark {

class TOracleQuery;

// Executes Errors (oqErrors: owner, name, type, sequence, line, position and
// text by position) and lays its rows out, one object after the other:
//   an empty line before every object but the first,
//   "Объект: " type " " owner "." name,
//   "Строка\tСтолбец\tОшибка",
//   "------\t-------\t------",
//   line TAB position TAB text, for each error.
// A new object starts at the row whose sequence is 1. An error text of
// several lines gives several lines.
std::vector<std::string> ErrorListingLines(TOracleQuery& errors);

// Replaces the file with the lines, each followed by CR LF; the file holds
// either its old content or all of the new one. Raises std::runtime_error.
void SaveErrorListing(const std::string& fileName, const std::vector<std::string>& lines);

}  // namespace quillmark
