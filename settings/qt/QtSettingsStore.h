// The program's settings store on QSettings. On Windows it is the registry key
// HKEY_CURRENT_USER\Software\Varnel Software\Quillmark for Oracle; elsewhere
// an INI file (SettingsIniFormat) with the same key paths and value types.
#pragma once

#include <QSettings>

#include <filesystem>
#include <memory>
#include <string>

#include "settings/SettingsStore.h"

namespace quillmark {

class TQtSettingsStore : public TSettingsStore {
public:
    // The registry key on Windows, DefaultIniFile() elsewhere.
    TQtSettingsStore();
    // The INI file IniFile; it and its directory are created on the first write.
    explicit TQtSettingsStore(const std::filesystem::path& iniFile);
    ~TQtSettingsStore() override;

    // $XDG_CONFIG_HOME/quillmark/quillmark.ini, or ~/.config/quillmark/quillmark.ini.
    static std::filesystem::path DefaultIniFile();

    // The registry key or the INI file (Windows-1251), for messages.
    std::string Location() const;

    // False when the INI file exists but cannot be read or parsed (nothing is
    // ever written over such a file) or the registry key cannot be accessed.
    bool OpenKey(std::string_view key) override;
    // Writes the values changed since the last close; throws TSettingsError
    // naming the location when they cannot be kept.
    void CloseKey(std::string_view key) override;
    std::optional<TSettingsValue> ReadValue(std::string_view key, std::string_view name) override;
    void WriteValue(std::string_view key, std::string_view name,
                    const TSettingsValue& value) override;
    // Removes the key at once (throws TSettingsError when that cannot be kept).
    void DeleteKey(std::string_view key) override;
    std::vector<std::string> SubKeys(std::string_view key) override;
    std::vector<std::string> ValueNames(std::string_view key) override;

private:
    explicit TQtSettingsStore(std::unique_ptr<QSettings> settings);

    // Refuses to write over settings that could not be read.
    void CheckWritable() const;
    // Writes the pending changes; throws TSettingsError when they cannot be kept.
    void Flush();

    std::unique_ptr<QSettings> settings_;
    QSettings::Status loadStatus_;
    bool pendingWrites_ = false;
};

}  // namespace quillmark
