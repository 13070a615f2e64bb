/*
 * Binds one key path to a store and turns the store's untyped values into integers, booleans and
 * strings with defaults. Open asks the store to open or create the key and only then builds the
 * object. Every read and write passes the stored path to the store, and Close hands the end of the
 * work to the store's CloseKey. The layout overloads first use CheckOwnKey to confirm that the
 * value descriptor names this key.
 */
#include "settings/SettingsKey.h"

#include "base/VlStrUtils.h"

namespace quillmark {

std::optional<TSettingsKey> TSettingsKey::Open(TSettingsStore& store, std::string_view key) {
    // When the store refuses the key, no object is made, so the reads and writes below never run
    // against a key that was not opened.
    if (!store.OpenKey(key)) {
        return std::nullopt;
    }
    return TSettingsKey(store, std::string(key));
}

TSettingsKey::TSettingsKey(TSettingsStore& store, std::string key)
    : store_(&store), key_(std::move(key)) {}

std::optional<TSettingsValue> TSettingsKey::ReadValue(std::string_view name) const {
    return store_->ReadValue(key_, name);
}

int32_t TSettingsKey::ReadInteger(std::string_view name, int32_t defaultValue) const {
    const auto value = ReadValue(name);
    if (!value) {
        return defaultValue;
    }
    // A stored string where a DWORD is expected throws instead of giving the default, so a damaged
    // value is reported rather than quietly replaced.
    if (const auto* number = std::get_if<int32_t>(&*value)) {
        return *number;
    }
    throw WrongValueTypeError(key_, name);
}

bool TSettingsKey::ReadBool(std::string_view name, bool defaultValue) const {
    // The default is passed on as 1 or 0, and any non-zero DWORD reads as true, so a stored 2
    // gives true.
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

std::string TSettingsKey::ReadString(std::string_view name, std::string_view defaultValue) const {
    auto value = ReadValue(name);
    if (!value) {
        return std::string(defaultValue);
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        // The string is moved out of the local copy of the value.
        return std::move(*text);
    }
    throw WrongValueTypeError(key_, name);
}

void TSettingsKey::WriteInteger(std::string_view name, int32_t value) {
    store_->WriteValue(key_, name, value);
}

void TSettingsKey::WriteBool(std::string_view name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TSettingsKey::WriteString(std::string_view name, std::string_view value) {
    store_->WriteValue(key_, name, std::string(value));
}

void TSettingsKey::CheckOwnKey(std::string_view valueKey, std::string_view name) const {
    // A descriptor from another key is a programming error, not bad stored data, so it throws
    // std::logic_error instead of TSettingsError; the names are compared with SameTextAscii.
    if (!SameTextAscii(valueKey, key_)) {
        throw std::logic_error("Value \"" + std::string(name) + "\" belongs to key \"" +
                               std::string(valueKey) + "\", not to \"" + key_ + "\"");
    }
}

int32_t TSettingsKey::Read(const TIntegerValue& value) const {
    CheckOwnKey(value.Key, value.Name);
    return ReadInteger(value.Name, value.Default);
}

bool TSettingsKey::Read(const TBooleanValue& value) const {
    CheckOwnKey(value.Key, value.Name);
    return ReadBool(value.Name, value.Default);
}

std::string TSettingsKey::Read(const TStringValue& value) const {
    CheckOwnKey(value.Key, value.Name);
    return ReadString(value.Name, value.Default);
}

void TSettingsKey::Write(const TIntegerValue& value, int32_t data) {
    CheckOwnKey(value.Key, value.Name);
    WriteInteger(value.Name, data);
}

void TSettingsKey::Write(const TBooleanValue& value, bool data) {
    CheckOwnKey(value.Key, value.Name);
    WriteBool(value.Name, data);
}

void TSettingsKey::Write(const TStringValue& value, std::string_view data) {
    CheckOwnKey(value.Key, value.Name);
    WriteString(value.Name, data);
}

std::vector<std::string> TSettingsKey::SubKeys() const {
    return store_->SubKeys(key_);
}

std::vector<std::string> TSettingsKey::ValueNames() const {
    return store_->ValueNames(key_);
}

void TSettingsKey::Close() {
    // For a store that holds writes back, this is where they are kept, and it may throw
    // TSettingsError.
    store_->CloseKey(key_);
}

}  // namespace quillmark
