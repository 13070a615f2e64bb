// Where a journal or error-file name the user typed is written: a relative
// name lies in the program's data directory, whatever the current directory
// is, so that a run never writes somewhere unexpected.
#pragma once

#include <filesystem>
#include <string>

namespace quillmark {

// The program's data directory: the one that holds the default backup
// directory (the program's directory when it is writable, else the user's
// data directory for the program).
std::filesystem::path ProgramDataDirectory();

// Name (Windows-1251) as the file system names it (UTF-8): DataDirectory /
// Name for a relative name, the name alone when it is absolute or
// DataDirectory is empty.
std::string ResolveDataFileName(const std::string& name,
                                const std::filesystem::path& dataDirectory);

}  // namespace quillmark
