// One open key of a settings store, with typed reads that fall back to a
// default and typed writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/RegistryLayout.h"
#include "settings/SettingsStore.h"

namespace quillmark {

class TSettingsKey {
public:
    // Opens Key of Store, creating it when missing; nothing when the store
    // cannot open it.
    static std::optional<TSettingsKey> Open(TSettingsStore& store, std::string_view key);

    const std::string& Key() const { return key_; }

    // A missing value gives the default. A value of the other type (a string
    // where a DWORD is read, a DWORD where a string is read) throws
    // TSettingsError. Booleans are DWORDs: any non-zero one reads as true.
    int32_t ReadInteger(std::string_view name, int32_t defaultValue) const;
    bool ReadBool(std::string_view name, bool defaultValue) const;
    std::string ReadString(std::string_view name, std::string_view defaultValue) const;

    void WriteInteger(std::string_view name, int32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteString(std::string_view name, std::string_view value);

    // The same for a value of the layout, with its name and default; the value
    // must belong to this key (std::logic_error otherwise).
    int32_t Read(const TIntegerValue& value) const;
    bool Read(const TBooleanValue& value) const;
    std::string Read(const TStringValue& value) const;
    void Write(const TIntegerValue& value, int32_t data);
    void Write(const TBooleanValue& value, bool data);
    void Write(const TStringValue& value, std::string_view data);

    std::vector<std::string> SubKeys() const;
    std::vector<std::string> ValueNames() const;

    // Ends the work on the key; throws TSettingsError when what was written
    // cannot be kept.
    void Close();

private:
    TSettingsKey(TSettingsStore& store, std::string key);

    std::optional<TSettingsValue> ReadValue(std::string_view name) const;
    void CheckOwnKey(std::string_view valueKey, std::string_view name) const;

    TSettingsStore* store_;
    std::string key_;
};

}  // namespace quillmark
