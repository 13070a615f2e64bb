// A script file's text for the commands that take one: read, and turned
// into Windows-1251 as --encoding says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ScriptFileEncoding.h"
#include "base/TextLines.h"

namespace quillmark::cli {

// Whether Bytes are taken as they are (Windows-1251 or ASCII, or
// --encoding cp1251): no copy of them is needed.
bool KeepsScriptBytes(std::string_view bytes, TEncodingChoice choice);

// Bytes in Windows-1251. Errors (binary data, a character Windows-1251
// lacks, bytes that are not the UTF-8 asked for) name the file Path (UTF-8)
// in a Windows-1251 message.
std::string ScriptFileToCp1251(std::string_view bytes, TEncodingChoice choice,
                               const std::string& path);

// ReadScriptFile, then ScriptFileToCp1251.
std::string ReadScriptText(const std::string& path, TEncodingChoice choice,
                           std::uint64_t maxBytes = kMaxScriptFileBytes);

}  // namespace quillmark::cli
