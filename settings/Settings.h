// The program's options, read from and written to the settings store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/SettingsStore.h"

namespace quillmark {

class TSettings {
public:
    // Every field at its default; BackupDirectory is that of the running
    // program (DefaultBackupDirectory).
    TSettings();
    // Every field at its default, with BackupDirectory as given.
    explicit TSettings(std::string backupDirectory);

    // Warn before a run when a critical object is among the changed objects,
    // or among the objects that depend on them.
    bool AlertObjectChanged = false;
    bool AlertObjectDependent = false;

    // Maximum width of a query-output column, in characters. Setting it also
    // sets the script component's limit (OnCharWidthSet), even to the same value.
    int32_t CharWidth() const { return charWidth_; }
    void SetCharWidth(int32_t value);

    // The critical objects, one "OWNER.NAME" or "OWNER.*" per line, every line
    // ended by CR LF; compared exactly as typed.
    std::string CriticalObjects;

    // Receives the compile-error listing when SaveError is set.
    std::string ErrorFileName = "quillmark.err";

    // Maximum number of rows a query prints. Setting it also sets the script
    // component's limit (OnMaxRowCountSet), even to the same value.
    int32_t MaxRowCount() const { return maxRowCount_; }
    void SetMaxRowCount(int32_t value);

    // The journal of executed commands: on or off, its form ("txt", "xml" or
    // "db" in any letter case) and its file or table name.
    bool LogEnable = false;
    std::string LogFormat = "txt";
    std::string LogName = "quillmark.log";

    // Entries kept in the recent-files list.
    int32_t RecentFilesCount = 5;

    bool SaveError = false;

    // Root directory of scripts. Setting a value different from the current one
    // also sets the Open dialog's initial directory (OnScriptDirectoryChanged).
    const std::string& ScriptDirectory() const { return scriptDirectory_; }
    void SetScriptDirectory(const std::string& value);

    // Receives backups of stored code; with a trailing separator.
    std::string BackupDirectory;

    // Where the setters pass their values on; unset ones are skipped.
    std::function<void(int32_t)> OnCharWidthSet;
    std::function<void(int32_t)> OnMaxRowCountSet;
    std::function<void(const std::string&)> OnScriptDirectoryChanged;

    // Reads every field from Store, key by key: "Preferences\General",
    // "Preferences\Script", "Preferences\Log", "Preferences\Security". Missing
    // keys are created and missing values give the defaults (for LogName and
    // BackupDirectory: the current values). A stored "LogFormat" other than
    // "txt", "xml" or "db" (in any letter case) becomes "txt" and "LogName" is
    // then not read. A key that cannot be opened is skipped (SkippedKeys); a
    // value of the wrong type throws TSettingsError, and the fields not read
    // yet keep their values.
    void Load(TSettingsStore& store);

    // Writes every field to Store, to the same keys in the same order. A key
    // that cannot be opened is skipped (SkippedKeys); a store that cannot keep
    // the values throws TSettingsError.
    void Save(TSettingsStore& store);

    // The keys the last Load or Save could not open.
    const std::vector<std::string>& SkippedKeys() const { return skippedKeys_; }

private:
    int32_t charWidth_ = 1000;
    int32_t maxRowCount_ = 50000;
    std::string scriptDirectory_;
    std::vector<std::string> skippedKeys_;
};

// The program's one settings object, created with the defaults on first use
// (the program's start) and kept until the program ends.
TSettings& Settings();

}  // namespace quillmark
