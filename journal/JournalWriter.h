// Writes a journal record after every executed command of a script, in the
// form the settings choose: a text file, an XML file or an Oracle table.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "journal/JournalRecord.h"
#include "journal/TableJournal.h"

namespace quillmark {

class TSettings;
class TVlOracleScript;

// How the journal tells the user about a problem: the GUI shows a message
// box, the command line prints to stderr.
class TJournalMessages {
public:
    virtual ~TJournalMessages() = default;
    virtual void ShowError(const std::string& title, const std::string& text) = 0;
};

class TJournalWriter {
public:
    // Settings gives LogEnable, LogFormat and LogName (LogEnable is switched
    // off here on the failures that end journalling); Session is the session
    // the script runs in.
    TJournalWriter(TSettings& settings, TOracleSession* session, TJournalMessages& messages);

    // The full path of the script being run; empty for a script never saved.
    std::function<std::string()> CurrentFileName;
    // Where a relative text or XML journal name lies (ResolveDataFileName);
    // empty: the name is used as it stands.
    std::filesystem::path DataDirectory;
    // The time stamp of a record; the local time unless a test sets it.
    std::function<TJournalTime()> Clock = CurrentJournalTime;

    // The handler of the script's AfterCommand event: journals the current
    // command unless journalling is off or its caption begins with
    // "ALTER USER" or "CREATE USER" (letter case ignored).
    void ScriptAfterCommand(TVlOracleScript& sender, bool& handled);

    // Writes one record. File errors are thrown; an empty journal name, an
    // invalid table name and Oracle errors of the table form are shown and
    // switch journalling off.
    void WriteLog(const std::string& owner, const std::string& objectName,
                  const std::string& caption);

    TTableJournal& TableJournal() { return tableJournal_; }

private:
    void DisableWithError(const std::string& title, const std::string& text);

    TSettings& settings_;
    TOracleSession* session_;
    TJournalMessages& messages_;
    TTableJournal tableJournal_;
};

}  // namespace quillmark
