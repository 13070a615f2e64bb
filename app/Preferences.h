// The preferences dialog's logic: the values its controls show, read from the
// settings and the skin options, and the ordered apply of "Применить" and
// "OK". The dialog edits Values and calls Changed on every change of an
// option control while it is visible. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillmark {

class TMainFormState;
class TSettings;
class TSettingsStore;

// What the dialog's controls hold.
struct TPreferencesValues {
    int32_t RecentFilesCount = 5;
    bool ExtendedBorders = false;
    bool Minimizing = false;
    std::string ScriptDirectory;
    std::string BackupDirectory;
    int32_t CharWidth = 1000;
    int32_t MaxRowCount = 50000;
    bool LogEnable = false;
    // The selected format item (0 "Текстовый файл", 1 "XML файл",
    // 2 "Таблица Oracle"); -1 for none.
    int LogFormatIndex = 0;
    std::string LogName;
    bool SaveError = false;
    std::string ErrorFileName;
    bool AlertObjectChanged = false;
    bool AlertObjectDependent = false;
    // The dialog's private copy, edited through the critical-objects list.
    std::string CriticalObjects;
};

// The controls at opening: the settings, and the skin options the main
// window keeps.
TPreferencesValues ReadPreferences(const TSettings& settings, const TMainFormState& skin);

// Why a file cannot be written at Path (UTF-8), in Windows-1251; empty when
// it can: the name is empty, it is a directory, its folder is missing, or the file (or, for a
// new one, its folder) refuses writing.
std::string FileWriteProblem(const std::filesystem::path& path);

class TPreferences {
public:
    // Settings, Skin (the main window's state, holding the skin options) and
    // Store must outlive it. Values starts from them and "Применить" is
    // disabled.
    TPreferences(TSettings& settings, TMainFormState& skin, TSettingsStore& store);

    TPreferencesValues Values;

    // Where relative journal and error-file names lie (the data module's
    // Journal().DataDirectory); empty: names as they stand.
    std::filesystem::path DataDirectory;
    // The full paths the dialog shows under the names (UTF-8): the journal's
    // for the two file formats (empty for a table), the error file's.
    std::string ResolvedLogName() const;
    std::string ResolvedErrorFileName() const;

    bool ApplyEnabled() const { return applyEnabled_; }
    // Any change of an option control while the dialog is visible.
    void Changed() { applyEnabled_ = true; }

    // "Применить". First the checks, before anything changes: with the
    // journal on in a file format, and with SaveError on, the file must be
    // writable (FileWriteProblem), else std::runtime_error "Нельзя записать
    // файл \"<path>\": <reason>". Then, in this order: CharWidth (setter), RecentFilesCount,
    // MaxRowCount (setter), ScriptDirectory (setter), BackupDirectory;
    // LogEnable, LogFormat (the selected item's code; kept when none is
    // selected), LogName; SaveError, ErrorFileName; AlertObjectChanged,
    // AlertObjectDependent, CriticalObjects; Settings saved to Store; the
    // skin options set in Skin and "ExtendedBorders" and "Minimizing" written
    // (a key that cannot be opened is skipped); "Применить" disabled.
    void Apply();
    // "OK": Apply when "Применить" is enabled; so an untouched dialog writes
    // nothing.
    void Ok();

private:
    TSettings& settings_;
    TMainFormState& skin_;
    TSettingsStore& store_;
    bool applyEnabled_ = false;
};

}  // namespace quillmark
