/*
 * Holds the program's preferences and moves them to and from a settings store key by key, taking
 * each value's key, name and default from the registry layout. Load and Save visit the General,
 * Script, Log and Security keys in that order; a key that fails to open is recorded in
 * skippedKeys_ and the rest still run. Load goes through the setters, so their callbacks fire
 * while loading.
 */
#include "settings/Settings.h"

#include "base/VlStrUtils.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsPaths.h"

namespace quillmark {
namespace {

// Format names match without ASCII case, so "XML" passes.
bool IsLogFormat(std::string_view format) {
    return SameTextAscii(format, "txt") || SameTextAscii(format, "xml") ||
           SameTextAscii(format, "db");
}

// Opens a key, lets Work read or write it and closes it; a key that cannot be
// opened is noted in Skipped and left alone.
struct TKeyVisitor {
    TSettingsStore& Store;
    std::vector<std::string>& Skipped;

    void operator()(std::string_view keyName,
                    const std::function<void(TSettingsKey&)>& work) const {
        // Each key is closed right after Work, so one key at a time is open.
        auto key = TSettingsKey::Open(Store, keyName);
        if (!key) {
            Skipped.emplace_back(keyName);
            return;
        }
        work(*key);
        key->Close();
    }
};

}  // namespace

// The default backup directory comes from the running program's file; Load passes it to ReadString
// as the fallback.
TSettings::TSettings() : TSettings(DefaultBackupDirectory(CurrentProgramFile())) {}

TSettings::TSettings(std::string backupDirectory) : BackupDirectory(std::move(backupDirectory)) {}

void TSettings::SetCharWidth(int32_t value) {
    charWidth_ = value;
    // Fires on every call, even when the value is unchanged.
    if (OnCharWidthSet) {
        OnCharWidthSet(value);
    }
}

void TSettings::SetMaxRowCount(int32_t value) {
    maxRowCount_ = value;
    if (OnMaxRowCountSet) {
        OnMaxRowCountSet(value);
    }
}

void TSettings::SetScriptDirectory(const std::string& value) {
    // Unlike the numeric setters, the callback fires only for a new value.
    if (value == scriptDirectory_) {
        return;
    }
    scriptDirectory_ = value;
    if (OnScriptDirectoryChanged) {
        OnScriptDirectoryChanged(value);
    }
}

void TSettings::Load(TSettingsStore& store) {
    namespace r = registry;
    // Cleared on each Load and Save, so skippedKeys_ describes the latest call only.
    skippedKeys_.clear();
    const TKeyVisitor withKey{store, skippedKeys_};

    withKey(r::GeneralKey,
            [&](TSettingsKey& key) { RecentFilesCount = key.Read(r::RecentFilesCount); });
    withKey(r::ScriptKey, [&](TSettingsKey& key) {
        SetCharWidth(key.Read(r::CharWidth));
        SetMaxRowCount(key.Read(r::MaxRowCount));
        SetScriptDirectory(key.Read(r::ScriptDirectory));
        // Read by name with the current value as fallback, since the layout's empty default stands
        // for a computed one.
        BackupDirectory = key.ReadString(r::BackupDirectory.Name, BackupDirectory);
    });
    withKey(r::LogKey, [&](TSettingsKey& key) {
        LogEnable = key.Read(r::LogEnable);
        LogFormat = key.Read(r::LogFormat);
        // An unknown format is replaced by "txt", and LogName is then not read, keeping its
        // current value.
        if (IsLogFormat(LogFormat)) {
            LogName = key.ReadString(r::LogName.Name, LogName);
        } else {
            LogFormat = r::LogFormat.Default;
        }
        SaveError = key.Read(r::SaveError);
        ErrorFileName = key.Read(r::ErrorFileName);
    });
    withKey(r::SecurityKey, [&](TSettingsKey& key) {
        AlertObjectChanged = key.Read(r::AlertObjectChanged);
        AlertObjectDependent = key.Read(r::AlertObjectDependent);
        CriticalObjects = key.Read(r::CriticalObjects);
    });
}

void TSettings::Save(TSettingsStore& store) {
    namespace r = registry;
    skippedKeys_.clear();
    const TKeyVisitor withKey{store, skippedKeys_};

    withKey(r::GeneralKey,
            [&](TSettingsKey& key) { key.Write(r::RecentFilesCount, RecentFilesCount); });
    withKey(r::ScriptKey, [&](TSettingsKey& key) {
        key.Write(r::CharWidth, charWidth_);
        key.Write(r::MaxRowCount, maxRowCount_);
        key.Write(r::ScriptDirectory, scriptDirectory_);
        key.Write(r::BackupDirectory, BackupDirectory);
    });
    withKey(r::LogKey, [&](TSettingsKey& key) {
        key.Write(r::LogEnable, LogEnable);
        key.Write(r::LogName, LogName);
        key.Write(r::LogFormat, LogFormat);
        key.Write(r::SaveError, SaveError);
        key.Write(r::ErrorFileName, ErrorFileName);
    });
    withKey(r::SecurityKey, [&](TSettingsKey& key) {
        key.Write(r::AlertObjectChanged, AlertObjectChanged);
        key.Write(r::AlertObjectDependent, AlertObjectDependent);
        key.Write(r::CriticalObjects, CriticalObjects);
    });
}

TSettings& Settings() {
    // Created on the first call; a function-local static is initialized once, even with several
    // threads.
    static TSettings settings;
    return settings;
}

}  // namespace quillmark
