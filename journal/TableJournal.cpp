#include "journal/TableJournal.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "oracle/OracleSession.h"

namespace quillmark {

namespace {

constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kCommandLength = 61;
constexpr std::size_t kFileNameLength = 150;

const char* const kInsertText =
    "INSERT INTO :table (timestamp, owner, object_name, command,  username, filename) "
    "VALUES(:1, :2, :3, :4, :5, :6) ";

bool IsPlainNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsPlainNameChar(char c) {
    return IsPlainNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}

// Length of the name part at the start of Text, or 0 when there is none.
std::size_t NamePartLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos || close == 1 || close - 1 > kMaxNameLength) {
            return 0;
        }
        return close + 1;
    }
    if (!IsPlainNameStart(text.front())) {
        return 0;
    }
    std::size_t length = 1;
    while (length < text.size() && IsPlainNameChar(text[length])) {
        ++length;
    }
    return length <= kMaxNameLength ? length : 0;
}

}  // namespace

bool IsValidJournalTableName(std::string_view name) {
    const std::size_t first = NamePartLength(name);
    if (first == 0) {
        return false;
    }
    if (first == name.size()) {
        return true;
    }
    if (name[first] != '.') {
        return false;
    }
    const std::string_view rest = name.substr(first + 1);
    return NamePartLength(rest) == rest.size() && !rest.empty();
}

TTableJournal::TTableJournal(TOracleSession* session) : oqLog_(session) {
    oqLog_.SetSQL(kInsertText);
    TOracleVariables& variables = oqLog_.Variables();
    variables.Declare("1", vtDate);
    for (const char* name : {"2", "3", "4", "5", "6"}) {
        variables.Declare(name, vtString);
    }
    variables.Declare("table", vtSubstitution);
}

void TTableJournal::Write(const std::string& tableName, const TJournalRecord& record) {
    if (!IsValidJournalTableName(tableName)) {
        throw std::invalid_argument("Недопустимое имя таблицы журнала: \""_cp + tableName + "\"");
    }
    TOracleVariables& variables = oqLog_.Variables();
    const TJournalTime& time = record.TimeStamp;
    variables.Set(
        "1", TOracleDate{time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second});
    variables.Set("2", record.Owner);
    variables.Set("3", record.ObjectName);
    variables.Set("4", record.Command.substr(0, kCommandLength));
    variables.Set("5", record.UserName);
    variables.Set("6", record.FileName.substr(0, kFileNameLength));
    variables.Set("table", tableName);
    oqLog_.ExecuteAutonomous();
}

}  // namespace quillmark
