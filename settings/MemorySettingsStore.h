// A settings store held in memory, for tests and for runs that keep no
// settings. Key and value names compare without regard to ASCII letter case,
// as in the registry.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "settings/SettingsStore.h"

namespace quillmark {

class TMemorySettingsStore : public TSettingsStore {
public:
    bool OpenKey(std::string_view key) override;
    void CloseKey(std::string_view key) override;
    std::optional<TSettingsValue> ReadValue(std::string_view key, std::string_view name) override;
    // Throws std::logic_error when Key has not been opened (created) before.
    void WriteValue(std::string_view key, std::string_view name,
                    const TSettingsValue& value) override;
    void DeleteKey(std::string_view key) override;
    std::vector<std::string> SubKeys(std::string_view key) override;
    std::vector<std::string> ValueNames(std::string_view key) override;

    bool KeyExists(std::string_view key) const;

    // From now on OpenKey fails for Key, as for a key without access rights;
    // what it holds stays.
    void DenyKey(std::string_view key);

private:
    struct TLessNoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using TValues = std::map<std::string, TSettingsValue, TLessNoCase>;

    // Keys by their path with single backslashes and none at either end; the
    // root is "" and always exists.
    std::map<std::string, TValues, TLessNoCase> keys_{{"", {}}};
    std::set<std::string, TLessNoCase> deniedKeys_;
};

}  // namespace quillmark
