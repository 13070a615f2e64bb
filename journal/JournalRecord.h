// One record of the journal of executed commands.
#pragma once

#include <string>

namespace quillmark {

// A local date and time, to the second.
struct TJournalTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The current local date and time.
TJournalTime CurrentJournalTime();

// "dd.mm.yyyy hh:mm:ss"; the blank and the time are left out at midnight.
std::string TextTimeStamp(const TJournalTime& time);

// "yyyy-mm-ddThh-mm-ss".
std::string XmlTimeStamp(const TJournalTime& time);

struct TJournalRecord {
    TJournalTime TimeStamp;
    std::string Owner;
    std::string ObjectName;
    std::string Command;
    std::string UserName;
    std::string FileName;
};

}  // namespace quillmark
