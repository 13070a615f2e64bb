// The journal as a text file: one fixed-layout line per record, appended.
#pragma once

#include <string>

#include "journal/JournalRecord.h"

namespace quillmark {

// "%-19s %-10s %-30s %-60s %-10s %s" of time stamp, owner, object name,
// command, user name and file name, then CR LF. Fields are padded, never cut.
std::string TextJournalLine(const TJournalRecord& record);

// Appends the record's line to the file, creating it when missing. Throws
// std::runtime_error (Windows-1251 message) when the file cannot be written.
void AppendTextJournal(const std::string& fileName, const TJournalRecord& record);

}  // namespace quillmark
