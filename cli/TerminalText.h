// The core's texts (Windows-1251) on their way to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::cli {

// Text in UTF-8, each control character but the tab made "?", so that no
// byte of a script or of the database can act on the terminal.
std::string TerminalText(std::string cp1251);

// The same text added to Out (for writing many texts through one buffer).
void AppendTerminalText(std::string& out, std::string_view cp1251);

// The same, but 0x98 (undefined in Windows-1251, U+0098 as a C1 control)
// also becomes "?": the script's output as the terminal renderer prints it.
void AppendOutputText(std::string& out, std::string_view cp1251);

// The length of the run of printable ASCII (0x20 to 0x7E) Text begins with,
// which goes to the terminal as it is; read eight bytes at a time.
std::size_t PrintableAsciiPrefix(std::string_view text);

}  // namespace quillmark::cli
