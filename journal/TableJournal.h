// The journal as an Oracle table: one insert per record, run as an
// autonomous transaction, so that its commit never commits the script's own
// work and a later rollback of that work keeps the journal's rows.
#pragma once

#include <string>
#include <string_view>

#include "journal/JournalRecord.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

// Whether Name can stand in SQL as a table: an Oracle name, optionally
// preceded by its owner and a dot, each part plain (a letter, then letters,
// digits, "_", "$", "#") or in double quotes (no double quote inside), at
// most 128 bytes each.
bool IsValidJournalTableName(std::string_view name);

class TTableJournal {
public:
    // The insert runs through Session, the session the script runs in, as an
    // autonomous transaction (TOracleSession::DoExecuteAutonomous).
    explicit TTableJournal(TOracleSession* session);

    // The insert statement, variables declared: "1" a date, "2" to "6"
    // strings, "table" a substitution variable.
    TOracleQuery& LogQuery() { return oqLog_; }

    // Inserts the record into the table TableName and commits the insert
    // alone. Throws std::invalid_argument for a name IsValidJournalTableName
    // refuses (nothing runs) and EOracleError for errors of the insert or
    // its commit.
    void Write(const std::string& tableName, const TJournalRecord& record);

private:
    TOracleQuery oqLog_;
};

}  // namespace quillmark
