#include "journal/JournalRecord.h"

#include <cstdio>
#include <ctime>

namespace quillmark {

TJournalTime CurrentJournalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string TextTimeStamp(const TJournalTime& time) {
    char buffer[64];
    if (time.Hour == 0 && time.Minute == 0 && time.Second == 0) {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", time.Day, time.Month, time.Year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", time.Day, time.Month,
                      time.Year, time.Hour, time.Minute, time.Second);
    }
    return buffer;
}

std::string XmlTimeStamp(const TJournalTime& time) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d-%02d-%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    return buffer;
}

}  // namespace quillmark
