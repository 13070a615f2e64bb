// The settings INI file (SettingsIniText) read without any toolkit, for the
// programs that only read the settings (the command line). It never writes:
// the file belongs to the program that keeps the settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "settings/SettingsIniText.h"
#include "settings/SettingsStore.h"

namespace quillmark {

class TIniFileSettingsStore : public TSettingsStore {
public:
    // Reads IniFile at once; a missing file holds no values.
    explicit TIniFileSettingsStore(const std::filesystem::path& iniFile);

    // The INI file (Windows-1251), for messages.
    std::string Location() const;

    // False when the file exists but cannot be read or does not parse.
    bool OpenKey(std::string_view key) override;
    void CloseKey(std::string_view key) override;
    std::optional<TSettingsValue> ReadValue(std::string_view key, std::string_view name) override;
    // Both throw TSettingsError: this store is read-only.
    void WriteValue(std::string_view key, std::string_view name,
                    const TSettingsValue& value) override;
    void DeleteKey(std::string_view key) override;
    // In name order.
    std::vector<std::string> SubKeys(std::string_view key) override;
    std::vector<std::string> ValueNames(std::string_view key) override;

private:
    std::filesystem::path file_;
    // Nothing when the file could not be read or parsed.
    std::optional<TSettingsIniSections> sections_;
};

}  // namespace quillmark
