#include "app/Preferences.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/JournalViewer.h"
#include "app/MainFormState.h"
#include "base/Cp1251.h"
#include "journal/DataFileName.h"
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

std::string ErrnoText() {
    return Utf8ToCp1251(std::strerror(errno));
}

void RequireWritable(const std::string& path) {
    if (const std::string problem = FileWriteProblem(path); !problem.empty()) {
        throw std::runtime_error("Нельзя записать файл \""_cp + Utf8ToCp1251(path) +
                                 "\": " + problem);
    }
}

}  // namespace

std::string FileWriteProblem(const std::filesystem::path& path) {
    if (path.empty()) {
        return "имя не задано"_cp;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return "это каталог"_cp;
    }
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, error)) {
        return "нет каталога \""_cp + Utf8ToCp1251(folder.string()) + "\"";
    }
    if (std::filesystem::exists(path, error)) {
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : ErrnoText();
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : ErrnoText();
}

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

std::string TPreferences::ResolvedLogName() const {
    if (Values.LogFormatIndex != 0 && Values.LogFormatIndex != 1) {
        return {};
    }
    return ResolveDataFileName(Values.LogName, DataDirectory);
}

std::string TPreferences::ResolvedErrorFileName() const {
    return ResolveDataFileName(Values.ErrorFileName, DataDirectory);
}

void TPreferences::Apply() {
    if (Values.LogEnable && !ResolvedLogName().empty()) {
        RequireWritable(ResolvedLogName());
    }
    if (Values.SaveError) {
        RequireWritable(ResolvedErrorFileName());
    }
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
