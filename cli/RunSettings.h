// The program's settings as a run of the command line uses them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/TextLines.h"
#include "settings/Settings.h"

namespace quillmark::cli {

// What a run takes from the program's settings. Texts are Windows-1251.
struct TRunSettings {
    // The most rows a query prints, and the widest column in characters.
    int32_t MaxRowCount = 50000;
    int32_t CharWidth = 1000;
    // The logon of a run without a connect string: this user on the default
    // sandbox.
    std::string DefaultUsername = "quillmark";
    std::string DefaultPassword = "quillmark";
    // The largest script file read.
    std::uint64_t MaxScriptBytes = kMaxScriptFileBytes;
};

// What a command line reads from the settings: the program's settings, and
// the largest script file a run reads ("Preferences\Script", DWORD value
// "MaxScriptSize" in megabytes; 1 GB without it).
struct TLoadedSettings {
    TSettings Program;
    std::uint64_t MaxScriptBytes = kMaxScriptFileBytes;
};

// A settings file longer than this is no settings file.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 64 * 1024 * 1024;

// Reads the settings from File (an INI file in the settings layout) or,
// without one, from the user's own settings. Raises TCliError when they
// cannot be read (a missing --settings file, one that is not an INI file, a
// value of the wrong type).
TLoadedSettings LoadRunSettings(const std::optional<std::string>& file);

// The run's limits from the program's settings.
TRunSettings RunSettingsFrom(const TSettings& settings);

}  // namespace quillmark::cli
