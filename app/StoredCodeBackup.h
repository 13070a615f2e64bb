// Backup of the stored code of procedures, functions and packages before a
// script changes them: one file per object and second in the backup folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "journal/JournalRecord.h"

namespace quillmark {

class TJournalMessages;
class TOracleDataSet;
class TOracleQuery;

// Whether objects of this type are backed up: "PROCEDURE", "FUNCTION",
// "PACKAGE" or "PACKAGE BODY", letter case ignored.
bool IsBackedUpType(std::string_view objectType);

// The backup file's name: the object name in lower case, "_", the time as
// ddmmyyyyhhnnss and ".sql". Every character a file name cannot hold (the
// control characters and < > : " / \ | ? *) becomes "_", so that the file
// always lands in the backup folder itself.
std::string BackupFileName(std::string_view objectName, const TJournalTime& time);

// Line 1 of the stored source as written to the backup: "CREATE OR REPLACE ",
// the type, " ", the owner in lower case, "." and the stored line after its
// first (length of the type) characters, trimmed at both ends.
std::string BackupFirstLine(std::string_view objectType, std::string_view owner,
                            std::string_view storedLine);

// The backup text of one object from its source lines (line number, text) in
// line order: line 1 by BackupFirstLine, every other line without its
// trailing blanks and line breaks, each followed by CR LF.
class TBackupText {
public:
    TBackupText(std::string objectType, std::string owner)
        : objectType_(std::move(objectType)), owner_(std::move(owner)) {}
    void AddLine(int64_t lineNumber, std::string_view text);
    const std::string& Text() const { return text_; }

private:
    std::string objectType_;
    std::string owner_;
    std::string text_;
};

// Writes Text to the file at Path, or, when the file exists, appends a line
// holding a single backslash and then Text after its old content. The file
// holds either its old content or all of the new one.
void WriteBackupFile(const std::string& path, std::string_view text);

class TStoredCodeBackup {
public:
    // Source is oqSource (its string variables 1, 2 and 3 declared); database
    // errors of one object are shown through Messages.
    TStoredCodeBackup(TOracleQuery& source, TJournalMessages& messages)
        : source_(source), messages_(messages) {}

    // The time of a backup file; the local time unless a test sets it.
    std::function<TJournalTime()> Clock = CurrentJournalTime;

    // Backs up every procedure, function, package and package body among the
    // rows of Objects (fields OWNER, OBJECT_NAME, OBJECT_TYPE), first to last,
    // into Directory, which is created (one level) when missing. A database
    // error of one object is shown in a box titled "Ошибка Oracle" and the
    // next object follows; any other error (a folder or file that cannot be
    // written) is raised and ends the backup.
    void BackUp(TOracleDataSet& objects, const std::string& directory);

private:
    // The backup text of one object, read from the dictionary.
    std::string ReadSource(const std::string& owner, const std::string& name,
                           const std::string& type);

    TOracleQuery& source_;
    TJournalMessages& messages_;
};

}  // namespace quillmark
