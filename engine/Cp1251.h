// Conversion between the core's single-byte Windows-1251 texts and UTF-8,
// used at the edges (terminal, JSON, GUI, database drivers).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// Every byte maps to one code point; 0x98, undefined in Windows-1251, maps to U+0098.
std::string Cp1251ToUtf8(std::string_view text);
// The same, appended to Out (for writers that keep one buffer).
void AppendCp1251AsUtf8(std::string& out, std::string_view text);

// Characters without a Windows-1251 byte, and malformed UTF-8, become "?".
std::string Utf8ToCp1251(std::string_view text);

// The program's own literals are written in UTF-8 in the sources; this turns
// one into the core's encoding: "Команд: "_cp.
inline std::string operator""_cp(const char* text, std::size_t size) {
    return Utf8ToCp1251(std::string_view(text, size));
}

}  // namespace quillmark
