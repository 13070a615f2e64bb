#include "app/Preferences.h"

#include "app/JournalViewer.h"
#include "app/MainFormState.h"
#include "settings/RegistryLayout.h"
#include "settings/Settings.h"
#include "settings/SettingsKey.h"

namespace quillmark {

namespace {

void WriteBool(TSettingsStore& store, const TBooleanValue& value, bool data) {
    if (auto key = TSettingsKey::Open(store, value.Key)) {
        key->Write(value, data);
    }
}

}  // namespace

TPreferencesValues ReadPreferences(const TSettings& settings, const TMainFormState& skin) {
    TPreferencesValues values;
    values.CharWidth = settings.CharWidth();
    values.RecentFilesCount = settings.RecentFilesCount;
    values.MaxRowCount = settings.MaxRowCount();
    values.ScriptDirectory = settings.ScriptDirectory();
    values.BackupDirectory = settings.BackupDirectory;
    values.LogEnable = settings.LogEnable;
    values.LogFormatIndex = JournalFormatIndex(settings.LogFormat);
    values.LogName = settings.LogName;
    values.SaveError = settings.SaveError;
    values.ErrorFileName = settings.ErrorFileName;
    values.AlertObjectChanged = settings.AlertObjectChanged;
    values.AlertObjectDependent = settings.AlertObjectDependent;
    values.CriticalObjects = settings.CriticalObjects;
    values.ExtendedBorders = skin.ExtendedBorders;
    values.Minimizing = skin.Minimizing;
    return values;
}

TPreferences::TPreferences(TSettings& settings, TMainFormState& skin, TSettingsStore& store)
    : Values(ReadPreferences(settings, skin)), settings_(settings), skin_(skin), store_(store) {}

void TPreferences::Apply() {
    settings_.SetCharWidth(Values.CharWidth);
    settings_.RecentFilesCount = Values.RecentFilesCount;
    settings_.SetMaxRowCount(Values.MaxRowCount);
    settings_.SetScriptDirectory(Values.ScriptDirectory);
    settings_.BackupDirectory = Values.BackupDirectory;

    settings_.LogEnable = Values.LogEnable;
    if (const std::string code = JournalFormatCode(Values.LogFormatIndex); !code.empty()) {
        settings_.LogFormat = code;
    }
    settings_.LogName = Values.LogName;

    settings_.SaveError = Values.SaveError;
    settings_.ErrorFileName = Values.ErrorFileName;

    settings_.AlertObjectChanged = Values.AlertObjectChanged;
    settings_.AlertObjectDependent = Values.AlertObjectDependent;
    settings_.CriticalObjects = Values.CriticalObjects;

    settings_.Save(store_);

    skin_.ExtendedBorders = Values.ExtendedBorders;
    skin_.Minimizing = Values.Minimizing;
    WriteBool(store_, registry::ExtendedBorders, skin_.ExtendedBorders);
    WriteBool(store_, registry::Minimizing, skin_.Minimizing);

    applyEnabled_ = false;
}

void TPreferences::Ok() {
    if (applyEnabled_) {
        Apply();
    }
}

}  // namespace quillmark
