/*
 * Keeps settings in case-insensitive maps: keys_ holds each normalized key path with its values,
 * and deniedKeys_ the paths OpenKey refuses. Each method normalizes its key first, so "\A\\B\" and
 * "a\b" reach one entry. OpenKey creates a key with all its ancestors, which WriteValue requires
 * and SubKeys relies on.
 */
#include "settings/MemorySettingsStore.h"

#include <algorithm>
#include <stdexcept>

#include "base/VlStrUtils.h"

namespace quillmark {
namespace {

// "\A\\B\" -> "A\B".
std::string NormalKey(std::string_view key) {
    std::string result;
    std::size_t start = 0;
    // The <= runs one pass past the last backslash so the final segment is taken; empty segments
    // from doubled or edge backslashes are dropped, and an empty key gives the root "".
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos) {
            end = key.size();
        }
        if (end > start) {
            if (!result.empty()) {
                result += '\\';
            }
            result.append(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// True when Path lies below Key (at any depth).
bool IsBelow(std::string_view path, std::string_view key) {
    if (key.empty()) {
        return !path.empty();
    }
    // The backslash test keeps a longer sibling out: "AB" is not below "A", while "a\B" is.
    return path.size() > key.size() && path[key.size()] == '\\' &&
           SameTextAscii(path.substr(0, key.size()), key);
}

}  // namespace

bool TMemorySettingsStore::TLessNoCase::operator()(std::string_view a, std::string_view b) const {
    // Only ASCII letters are folded; bytes compare as unsigned, so bytes above 127 sort after all
    // ASCII and keep their case.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto upper = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A')
                                        : static_cast<unsigned char>(c);
        };
        return upper(x) < upper(y);
    });
}

bool TMemorySettingsStore::OpenKey(std::string_view key) {
    const std::string path = NormalKey(key);
    // Only the exact path is looked up, so a key below a denied one still opens.
    if (deniedKeys_.contains(path)) {
        return false;
    }
    for (std::size_t end = path.find('\\'); end != std::string::npos;
         end = path.find('\\', end + 1)) {
        // try_emplace adds each missing ancestor and leaves existing keys with their values:
        // "A\B\C" ensures "A", "A\B" and "A\B\C".
        keys_.try_emplace(path.substr(0, end));
    }
    keys_.try_emplace(path);
    return true;
}

void TMemorySettingsStore::CloseKey(std::string_view) {}

std::optional<TSettingsValue> TMemorySettingsStore::ReadValue(std::string_view key,
                                                              std::string_view name) {
    const auto found = keys_.find(NormalKey(key));
    if (found == keys_.end()) {
        return std::nullopt;
    }
    const auto value = found->second.find(name);
    if (value == found->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

void TMemorySettingsStore::WriteValue(std::string_view key, std::string_view name,
                                      const TSettingsValue& value) {
    const auto found = keys_.find(NormalKey(key));
    if (found == keys_.end()) {
        throw std::logic_error("Settings key \"" + std::string(key) + "\" was not opened");
    }
    // Names compare without case, so writing "WIDTH" over "Width" replaces the value but keeps the
    // stored spelling "Width".
    found->second.insert_or_assign(std::string(name), value);
}

void TMemorySettingsStore::DeleteKey(std::string_view key) {
    const std::string path = NormalKey(key);
    if (path.empty()) {
        throw std::invalid_argument("The root settings key cannot be deleted");
    }
    // Removes the key and everything below it; its ancestors and any deny mark stay.
    std::erase_if(keys_, [&path](const auto& entry) {
        return SameTextAscii(entry.first, path) || IsBelow(entry.first, path);
    });
}

std::vector<std::string> TMemorySettingsStore::SubKeys(std::string_view key) {
    const std::string path = NormalKey(key);
    const std::size_t nameStart = path.empty() ? 0 : path.size() + 1;
    std::vector<std::string> names;
    for (const auto& [keyPath, values] : keys_) {
        // Only entries one level down qualify: for "A" names start at 2, so "A\B" gives "B" and
        // "A\B\C" is skipped, its "B" already coming from its own entry.
        if (IsBelow(keyPath, path) && keyPath.find('\\', nameStart) == std::string::npos) {
            names.push_back(keyPath.substr(nameStart));
        }
    }
    return names;
}

std::vector<std::string> TMemorySettingsStore::ValueNames(std::string_view key) {
    std::vector<std::string> names;
    const auto found = keys_.find(NormalKey(key));
    if (found != keys_.end()) {
        for (const auto& [name, value] : found->second) {
            names.push_back(name);
        }
    }
    return names;
}

bool TMemorySettingsStore::KeyExists(std::string_view key) const {
    return keys_.contains(NormalKey(key));
}

void TMemorySettingsStore::DenyKey(std::string_view key) {
    deniedKeys_.insert(NormalKey(key));
}

}  // namespace quillmark
