/*
 * Serves reads of settings from an INI file parsed once in the constructor, its sections keyed by
 * backslash paths in UTF-8. Callers pass and get Windows-1251 text, converted at each method's
 * boundary. When the file could not be read or parsed, sections_ stays empty: OpenKey reports
 * false and reads find nothing. WriteValue and DeleteKey throw on every call.
 */
#include "settings/IniFileSettingsStore.h"

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

// Rejects a key path holding a slash with std::invalid_argument; callers use it as a check and
// then pass the same key on.
std::string_view CheckedKey(std::string_view key) {
    if (key.find('/') != std::string_view::npos) {
        throw std::invalid_argument("A settings key path holds \"/\": " + std::string(key));
    }
    return key;
}

// The text of File; an empty text for a missing file, nothing when it cannot be read.
std::optional<std::string> ReadFileText(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // A missing file is tested before Error, so it gives an empty text, a store with no values,
    // whatever Error holds.
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::string();
    }
    if (error || std::filesystem::is_directory(status)) {
        return std::nullopt;
    }
    // Binary mode keeps the file's bytes as they are, CR LF included.
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

TIniFileSettingsStore::TIniFileSettingsStore(const std::filesystem::path& iniFile)
    : file_(iniFile) {
    // A file that cannot be read leaves sections_ empty, which OpenKey then reports as false.
    if (const auto text = ReadFileText(file_)) {
        sections_ = ParseSettingsIni(*text);
    }
}

std::string TIniFileSettingsStore::Location() const {
    const std::u8string text = file_.u8string();
    // The path's UTF-8 bytes are viewed as char so they can be converted to Windows-1251.
    return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

bool TIniFileSettingsStore::OpenKey(std::string_view key) {
    CheckedKey(key);
    return sections_.has_value();
}

void TIniFileSettingsStore::CloseKey(std::string_view) {}

std::optional<TSettingsValue> TIniFileSettingsStore::ReadValue(std::string_view key,
                                                               std::string_view name) {
    if (!sections_) {
        return std::nullopt;
    }
    // Sections are keyed in UTF-8, so the Windows-1251 key and name are converted before the
    // lookup; a string found is converted back, and other value kinds are returned as stored.
    const auto section = sections_->find(Cp1251ToUtf8(CheckedKey(key)));
    if (section == sections_->end()) {
        return std::nullopt;
    }
    const auto value = section->second.find(Cp1251ToUtf8(name));
    if (value == section->second.end()) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&value->second)) {
        return Utf8ToCp1251(*text);
    }
    return value->second;
}

void TIniFileSettingsStore::WriteValue(std::string_view, std::string_view, const TSettingsValue&) {
    throw TSettingsError("Настройки в \""_cp + Location() + "\" открыты только для чтения"_cp);
}

void TIniFileSettingsStore::DeleteKey(std::string_view) {
    throw TSettingsError("Настройки в \""_cp + Location() + "\" открыты только для чтения"_cp);
}

std::vector<std::string> TIniFileSettingsStore::SubKeys(std::string_view key) {
    std::set<std::string> names;
    if (sections_) {
        // An empty key lists the first level of every section path.
        const std::string prefix =
            key.empty() ? std::string() : Cp1251ToUtf8(CheckedKey(key)) + '\\';
        for (const auto& [path, values] : *sections_) {
            // Skips sections outside Key and Key's own section: for Key "Preferences", the
            // sections "Preferences\General" and "Preferences\General\User Interface" both yield
            // "General", which the set keeps once and sorts.
            if (path.size() <= prefix.size() || !path.starts_with(prefix)) {
                continue;
            }
            const std::string_view rest = std::string_view(path).substr(prefix.size());
            names.insert(Utf8ToCp1251(rest.substr(0, rest.find('\\'))));
        }
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> TIniFileSettingsStore::ValueNames(std::string_view key) {
    std::vector<std::string> names;
    if (sections_) {
        const auto section = sections_->find(Cp1251ToUtf8(CheckedKey(key)));
        if (section != sections_->end()) {
            for (const auto& [name, value] : section->second) {
                names.push_back(Utf8ToCp1251(name));
            }
        }
    }
    return names;
}

}  // namespace quillmark
