// The key/value store behind the program's settings: a tree of keys below the
// root key "Software\Varnel Software\Quillmark for Oracle" of the current
// user, each key holding named values that are DWORDs or strings.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmark {

// A settings key or value that could not be read or kept: a value of the
// wrong type, a store that cannot be written. The message is Windows-1251.
class TSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error for the value Name of Key when it has not the type asked for.
TSettingsError WrongValueTypeError(std::string_view key, std::string_view name);

// One stored value: a DWORD (integers, and booleans as 0 or 1) or a string
// (Windows-1251).
using TSettingsValue = std::variant<int32_t, std::string>;

// Key paths are relative to the root and separated by backslashes
// ("Preferences\Script"); the empty path is the root itself. Value names hold
// no backslash.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;

    // Opens Key for reading and writing, creating it and its missing parents.
    // False when the key cannot be opened or created; the store is unchanged then.
    virtual bool OpenKey(std::string_view key) = 0;

    // Ends the work on a key opened by OpenKey: what was written to it is kept
    // from now on. Throws TSettingsError when it cannot be kept.
    virtual void CloseKey(std::string_view key) = 0;

    // The value Name of Key; nothing when the key or the value is missing.
    // Throws TSettingsError for a value that is neither a DWORD nor a string.
    virtual std::optional<TSettingsValue> ReadValue(std::string_view key,
                                                    std::string_view name) = 0;

    // Creates or replaces the value Name of Key (the key must have been opened).
    virtual void WriteValue(std::string_view key, std::string_view name,
                            const TSettingsValue& value) = 0;

    // Removes Key with its values and all its sub-keys; nothing when it is missing.
    virtual void DeleteKey(std::string_view key) = 0;

    // Names of the direct sub-keys of Key and of its values.
    virtual std::vector<std::string> SubKeys(std::string_view key) = 0;
    virtual std::vector<std::string> ValueNames(std::string_view key) = 0;
};

}  // namespace quillmark
