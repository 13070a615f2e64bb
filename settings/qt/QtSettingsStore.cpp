/*
 * Implements the settings store on top of QSettings: the registry under the current user's root
 * key on Windows, and elsewhere, or when a file is given, an INI file read through
 * SettingsIniFormat. Key paths become QSettings groups by turning backslashes into "/", and
 * strings are converted between Windows-1251 and UTF-8 on each read and write. The load status is
 * taken once, at construction. If it was not clean, OpenKey reports failure and every write
 * throws, so a file that could not be read is not overwritten. Writes only set pendingWrites_;
 * CloseKey and DeleteKey sync them and throw when the sync fails.
 */
#include "settings/qt/QtSettingsStore.h"

#include <QString>

#include <stdexcept>

#include "base/Cp1251.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsPaths.h"
#include "settings/qt/SettingsIniFormat.h"

namespace quillmark {
namespace {

QString ToQString(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

std::string FromQString(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

QString PathToQString(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// "Preferences\Script" -> "Preferences/Script", the separator of QSettings.
QString GroupOf(std::string_view key) {
    if (key.find('/') != std::string_view::npos) {
        // QSettings would read a "/" as a group separator and reach a different key, so a "/" is
        // refused with std::invalid_argument.
        throw std::invalid_argument("A settings key path holds \"/\": " + std::string(key));
    }
    return ToQString(key).replace(u'\\', u'/');
}

QString PathOf(std::string_view key, std::string_view name) {
    if (name.empty() || name.find_first_of("\\/") != std::string_view::npos) {
        throw std::invalid_argument("Invalid settings value name: \"" + std::string(name) + "\"");
    }
    const QString group = GroupOf(key);
    // At the root, the value path is the bare name: ("", "X") gives "X", and
    // ("Preferences\Script", "X") gives "Preferences/Script/X".
    return group.isEmpty() ? ToQString(name) : group + u'/' + ToQString(name);
}

std::unique_ptr<QSettings> NativeSettings() {
#ifdef _WIN32
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\") + ToQString(registry::RootKey),
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(PathToQString(TQtSettingsStore::DefaultIniFile()),
                                       SettingsIniFormat());
#endif
}

}  // namespace

TQtSettingsStore::TQtSettingsStore() : TQtSettingsStore(NativeSettings()) {}

TQtSettingsStore::TQtSettingsStore(const std::filesystem::path& iniFile)
    : TQtSettingsStore(std::make_unique<QSettings>(PathToQString(iniFile), SettingsIniFormat())) {}

TQtSettingsStore::TQtSettingsStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)), loadStatus_(settings_->status()) {}

TQtSettingsStore::~TQtSettingsStore() = default;

std::filesystem::path TQtSettingsStore::DefaultIniFile() {
    return DefaultSettingsIniFile();
}

std::string TQtSettingsStore::Location() const {
    return FromQString(settings_->fileName());
}

bool TQtSettingsStore::OpenKey(std::string_view key) {
    // Nothing is created here; QSettings makes a group when a value is first written to it.
    static_cast<void>(GroupOf(key));  // refuses a path that QSettings would split otherwise
    return loadStatus_ == QSettings::NoError && settings_->status() != QSettings::FormatError;
}

void TQtSettingsStore::CloseKey(std::string_view) {
    Flush();
}

void TQtSettingsStore::Flush() {
    if (!pendingWrites_) {
        return;
    }
    // The flag is cleared before syncing, so after a failed sync a later CloseKey does not sync
    // again unless new writes arrive.
    pendingWrites_ = false;
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        throw TSettingsError("Не удалось сохранить настройки в \""_cp + Location() + "\"");
    }
}

std::optional<TSettingsValue> TQtSettingsStore::ReadValue(std::string_view key,
                                                          std::string_view name) {
    const QVariant value = settings_->value(PathOf(key, name));
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return std::nullopt;
        case QMetaType::Int:
            return static_cast<int32_t>(value.toInt());
        case QMetaType::UInt:
            // A DWORD above the signed range reads as a negative number.
            return static_cast<int32_t>(value.toUInt());
        case QMetaType::QString:
            return FromQString(value.toString());
        // Any other type, such as a list or a byte array, is reported as a value of the wrong
        // type.
        default:
            throw WrongValueTypeError(key, name);
    }
}

void TQtSettingsStore::CheckWritable() const {
    if (loadStatus_ != QSettings::NoError || settings_->status() == QSettings::FormatError) {
        throw TSettingsError("Настройки в \""_cp + Location() +
                             "\" не прочитаны и не будут перезаписаны"_cp);
    }
}

void TQtSettingsStore::WriteValue(std::string_view key, std::string_view name,
                                  const TSettingsValue& value) {
    // The path is built first, so an invalid name throws std::invalid_argument even when the store
    // is not writable.
    const QString path = PathOf(key, name);
    CheckWritable();
    if (const auto* number = std::get_if<int32_t>(&value)) {
        settings_->setValue(path, static_cast<int>(*number));
    } else {
        settings_->setValue(path, ToQString(std::get<std::string>(value)));
    }
    pendingWrites_ = true;
}

void TQtSettingsStore::DeleteKey(std::string_view key) {
    const QString group = GroupOf(key);
    if (group.isEmpty()) {
        // Deleting the root would remove every setting, so it is refused.
        throw std::invalid_argument("The root settings key cannot be deleted");
    }
    CheckWritable();
    settings_->remove(group);
    pendingWrites_ = true;
    // A deletion is synced at once instead of waiting for the next CloseKey.
    Flush();
}

std::vector<std::string> TQtSettingsStore::SubKeys(std::string_view key) {
    // beginGroup and endGroup are paired around the listing because the current group is state of
    // the shared QSettings object and would otherwise prefix every later path.
    settings_->beginGroup(GroupOf(key));
    const QStringList groups = settings_->childGroups();
    settings_->endGroup();
    std::vector<std::string> names;
    for (const QString& group : groups) {
        names.push_back(FromQString(group));
    }
    return names;
}

std::vector<std::string> TQtSettingsStore::ValueNames(std::string_view key) {
    settings_->beginGroup(GroupOf(key));
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    std::vector<std::string> names;
    for (const QString& name : keys) {
        names.push_back(FromQString(name));
    }
    return names;
}

}  // namespace quillmark
