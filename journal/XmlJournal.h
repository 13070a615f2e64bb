// The journal as an XML file: a "row" element per record.
#pragma once

#include <string>

#include "journal/JournalRecord.h"
#include "journal/XmlDocument.h"

namespace quillmark {

// Appends a "row" element with date, owner, objectname, commandname (cut to
// 61 characters), username and filename to the document element.
void AppendJournalRow(TXmlDocument& document, const TJournalRecord& record);

// Reads the journal file (a new document when it is missing or empty),
// appends the record and writes the whole document back atomically: the file
// on disk is always the old or the new complete journal. A file that is not
// a journal this program can read faithfully is left alone: TXmlError.
void AppendXmlJournal(const std::string& fileName, const TJournalRecord& record);

}  // namespace quillmark
