/*
 * Computes the paths that settings defaults rest on: the settings INI file, taken from the XDG
 * config directory or HOME, the running program's file, and the backup directory.
 * DefaultBackupDirectory checks whether the program's directory is writable and passes the answer
 * to BackupDirectoryFor. Outside Windows, that function falls back to the user's data directory
 * when the program's directory is not writable. The result is converted to Windows-1251 and ends
 * with a separator.
 */
#include "settings/SettingsPaths.h"

#include <cstdlib>
#include <stdexcept>

#include "base/Cp1251.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillmark {
namespace {

std::string ToCp1251(const std::filesystem::path& path) {
    // u8string gives the path as UTF-8 on every platform, which Utf8ToCp1251 then converts.
    const std::u8string text = path.u8string();
    return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

#ifndef _WIN32
std::filesystem::path UserDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of HOME; with HOME unset or empty there is no
    // data directory, and std::runtime_error is thrown.
    if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
        return dataHome;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        throw std::runtime_error("Neither XDG_DATA_HOME nor HOME is set");
    }
    return std::filesystem::path(home) / ".local" / "share";
}
#endif

}  // namespace

std::filesystem::path DefaultSettingsIniFile() {
    std::filesystem::path configDirectory;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Unlike XDG_DATA_HOME, any non-empty XDG_CONFIG_HOME is used, relative or not; when HOME is
    // missing too, the path is built under "/.config".
    if (configHome != nullptr && *configHome != '\0') {
        configDirectory = configHome;
    } else {
        const char* home = std::getenv("HOME");
        configDirectory =
            std::filesystem::path(home != nullptr && *home != '\0' ? home : "/") / ".config";
    }
    return configDirectory / "quillmark" / "quillmark.ini";
}

std::filesystem::path CurrentProgramFile() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw std::runtime_error("The program's file name is not known");
        }
        // GetModuleFileNameW returns the buffer size when the name was cut off, so only a shorter
        // length means the whole name fitted; otherwise the buffer doubles from MAX_PATH and the
        // call is repeated.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    // /proc/self/exe is a symbolic link to the running program on Linux; read_symlink throws
    // std::filesystem::filesystem_error when it cannot be read.
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

std::string BackupDirectoryFor(const std::filesystem::path& programFile,
                               bool programDirectoryWritable) {
#ifdef _WIN32
    (void)programDirectoryWritable;
    return ToCp1251(programFile.parent_path() / "Backup") + "\\";
#else
    const std::filesystem::path base =
        programDirectoryWritable ? programFile.parent_path() : UserDataDirectory() / "quillmark";
    return ToCp1251(base / "Backup") + "/";
#endif
}

std::string DefaultBackupDirectory(const std::filesystem::path& programFile) {
#ifdef _WIN32
    return BackupDirectoryFor(programFile, true);
#else
    const std::filesystem::path directory = programFile.parent_path();
    // access with W_OK tests whether this process may write to the program's directory.
    return BackupDirectoryFor(programFile, access(directory.c_str(), W_OK) == 0);
#endif
}

}  // namespace quillmark
