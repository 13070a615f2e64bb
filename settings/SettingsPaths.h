// Paths that settings defaults are computed from.
#pragma once

#include <filesystem>
#include <string>

namespace quillmark {

// The full path of the running program file.
std::filesystem::path CurrentProgramFile();

// The default backup directory (Windows-1251, with a trailing separator) of
// the program at ProgramFile. On Windows: the program's directory followed by
// "Backup\". Elsewhere the program's directory followed by "Backup/" when that
// directory is writable (ProgramDirectoryWritable), otherwise the user's data
// directory: $XDG_DATA_HOME/quillmark/Backup/, or ~/.local/share/quillmark/Backup/
// when XDG_DATA_HOME is unset or not absolute.
std::string BackupDirectoryFor(const std::filesystem::path& programFile,
                               bool programDirectoryWritable);

// The settings file where there is no registry:
// $XDG_CONFIG_HOME/quillmark/quillmark.ini, or ~/.config/quillmark/quillmark.ini
// when XDG_CONFIG_HOME is unset or empty (the file the settings were always kept in).
std::filesystem::path DefaultSettingsIniFile();

// BackupDirectoryFor with the writability of the program's directory checked.
std::string DefaultBackupDirectory(const std::filesystem::path& programFile);

}  // namespace quillmark
