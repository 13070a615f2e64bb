// Script text as a list of lines.
#pragma once

#include <cstdint>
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

// The largest script file read unless the caller says otherwise: 1 GB.
inline constexpr std::uint64_t kMaxScriptFileBytes = std::uint64_t{1} << 30;

// Reads a script file as bytes. Throws std::runtime_error with a message
// (Windows-1251) naming the file when it is missing, a directory, a device
// (/dev/zero would never end), unreadable, or longer than MaxBytes (a pipe
// is read up to that length and refused beyond it).
std::string ReadScriptFile(const std::string& path, std::uint64_t maxBytes = kMaxScriptFileBytes);

}  // namespace quillmark
