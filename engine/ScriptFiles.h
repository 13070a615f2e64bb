// Files the SQL*Plus commands read and write: "@" script files, LOB SAVE and
// LOAD files, EXTRACT output. File names are Windows-1251 like every engine
// text; messages name the file as the user wrote it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

// A file that could not be found, read or written (or a host command that
// was refused): WHENEVER OSERROR fires after the command. Code is the
// system error number (SQL.OSCODE), 0 when there is none.
class EScriptFileError : public std::runtime_error {
public:
    EScriptFileError(const std::string& message, int32_t code)
        : std::runtime_error(message), code_(code) {}
    int32_t Code() const { return code_; }

private:
    int32_t code_;
};

// The path of a Windows-1251 file name, built from UTF-8 so that it names the
// same file on every platform.
std::filesystem::path PathOfName(std::string_view fileName);

// Whether the last part of the name (after the last "/" or "\") holds a ".".
bool HasFileExtension(std::string_view fileName);

// The whole file. Raises EScriptFileError naming the file when it cannot be read.
std::string ReadWholeFile(std::string_view fileName);
// The same for a path; messages name the file ShownName.
std::string ReadWholeFile(const std::filesystem::path& path, std::string_view shownName);

// Size of the file in bytes; 0 when it does not exist.
std::uintmax_t FileSizeOrZero(std::string_view fileName);

// Appends Text to the file, creating it when missing. Written whole or not
// at all: a failed write cuts the file back and raises EScriptFileError.
void AppendWholeText(std::string_view fileName, std::string_view text);

// Finds the script file Name (Windows-1251, as the user wrote it) for "@":
// the name as written, then a file of the same name in another letter case
// in that folder. A relative name is looked for in the folder of ScriptFile
// (when given), then in the current folder. Raises EScriptFileError when
// there is none.
std::filesystem::path FindScriptFile(std::string_view name,
                                     const std::filesystem::path& scriptFile);

}  // namespace quillmark
