#include "app/RecentFiles.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "app/AppText.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsKey.h"

namespace quillmark {

namespace {

constexpr std::string_view kCaptionSeparator = ". ";
constexpr std::string_view kItemPrefix = "Item";

// The position of a value named "Item" + number; names of another form sort
// after every such one.
std::size_t ItemPosition(std::string_view name) {
    constexpr std::size_t kOther = std::numeric_limits<std::size_t>::max();
    if (name.size() <= kItemPrefix.size() ||
        !SameText1251(name.substr(0, kItemPrefix.size()), kItemPrefix)) {
        return kOther;
    }
    const std::string_view digits = name.substr(kItemPrefix.size());
    std::size_t position = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), position);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return kOther;
    }
    return position;
}

std::size_t Limit(int32_t count) {
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace

std::vector<std::string> TRecentFiles::Captions() const {
    std::vector<std::string> captions;
    captions.reserve(files_.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
        captions.push_back(std::to_string(i + 1) + std::string(kCaptionSeparator) + files_[i]);
    }
    return captions;
}

std::string TRecentFiles::PathOfCaption(std::string_view caption) {
    const std::size_t at = caption.find(kCaptionSeparator);
    if (at == std::string_view::npos) {
        return std::string(caption);
    }
    return std::string(caption.substr(at + kCaptionSeparator.size()));
}

void TRecentFiles::Add(const std::string& path, int32_t count) {
    const std::size_t limit = Limit(count);
    if (files_.size() > limit) {
        files_.resize(limit);
    }
    const auto found = std::find_if(files_.begin(), files_.end(), [&](const std::string& file) {
        return SameText1251(file, path);
    });
    std::size_t position = 0;
    if (found == files_.end()) {
        files_.insert(files_.begin(), path);
    } else {
        position = static_cast<std::size_t>(found - files_.begin());
    }
    if (files_.size() > limit) {
        files_.resize(limit);
    }
    checked_ = position < files_.size() ? static_cast<int>(position) : -1;
}

void TRecentFiles::Load(TSettingsStore& store, int32_t count) {
    auto key = TSettingsKey::Open(store, registry::RecentFilesKey);
    if (!key) {
        return;
    }
    std::vector<std::string> names = key->ValueNames();
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ItemPosition(a) < ItemPosition(b);
    });
    std::vector<std::string> files;
    for (const std::string& name : names) {
        if (files.size() >= Limit(count)) {
            break;
        }
        files.push_back(key->ReadString(name, ""));
    }
    key->Close();
    files_ = std::move(files);
    checked_ = -1;
}

bool TRecentFiles::Save(TSettingsStore& store) const {
    store.DeleteKey(registry::RecentFilesKey);
    auto key = TSettingsKey::Open(store, registry::RecentFilesKey);
    if (!key) {
        return false;
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        key->WriteString(registry::RecentFilesItemName(i), files_[i]);
    }
    key->Close();
    return true;
}

}  // namespace quillmark
