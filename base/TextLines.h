// Script text as a list of lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

using TStringList = std::vector<std::string>;

// Splits bytes into lines: CR LF, a lone LF and a lone CR each end a line;
// a final line break adds no empty line.
TStringList SplitLines(std::string_view text);

// The lines joined, each followed by CR LF.
std::string JoinLines(const TStringList& lines);

// Reads a script file as bytes. Throws std::runtime_error with a message
// (Windows-1251) naming the file when it is missing, a directory or unreadable.
std::string ReadScriptFile(const std::string& path);

}  // namespace quillmark
