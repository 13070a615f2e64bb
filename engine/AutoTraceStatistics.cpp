#include "engine/AutoTraceStatistics.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

namespace {

const char* const kSidQuery = "SELECT sid FROM sys.v_$mystat WHERE rownum < 2";

const char* const kStatisticsQuery =
    "SELECT b.name, a.value  FROM v$sesstat a,       (SELECT statistic#, name          "
    "FROM v$statname         WHERE NAME IN                 ('recursive calls',          "
    "        'db block gets',                  'consistent gets',                  "
    "'physical reads',                  'redo size',                  'bytes sent via "
    "SQL*Net to client',                  'bytes received via SQL*Net from client',        "
    "          'SQL*Net roundtrips to/from client',                  'sorts (memory)',     "
    "             'sorts (disk)'                 )) b WHERE a.sid = :1 AND a.statistic# = "
    "b.statistic#";

constexpr std::size_t kNameWidth = 42;

}  // namespace

void TAutoTraceStatistics::Snapshot(TOracleQuery& query, TOracleQuery& statisticsQuery) {
    query.SetSQL(kSidQuery);
    query.Execute();
    if (query.Eof()) {
        throw std::runtime_error("Не удалось определить SID сеанса"_cp);
    }
    sid_ = query.Field(0).AsText();
    text_.clear();
    startValues_ = Read(statisticsQuery);
}

void TAutoTraceStatistics::Collect(TOracleQuery& statisticsQuery) {
    const std::vector<std::pair<std::string, int64_t>> values = Read(statisticsQuery);
    text_.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [name, value] = values[i];
        // The rows come without an order: a statistic is matched with its
        // starting value by name, which is its position whenever the server
        // keeps the order.
        int64_t start = 0;
        if (i < startValues_.size() && startValues_[i].first == name) {
            start = startValues_[i].second;
        } else {
            for (const auto& [startName, startValue] : startValues_) {
                if (startName == name) {
                    start = startValue;
                    break;
                }
            }
        }
        text_ += PadRight(name, kNameWidth);
        text_ += std::to_string(value - start);
        text_ += "\r\n";
    }
}

std::vector<std::pair<std::string, int64_t>> TAutoTraceStatistics::Read(
    TOracleQuery& statisticsQuery) const {
    statisticsQuery.Clear();
    statisticsQuery.SetSQL(kStatisticsQuery);
    statisticsQuery.Variables().Declare(":1", vtString);
    statisticsQuery.Variables().Set(":1", sid_);
    statisticsQuery.Execute();
    std::vector<std::pair<std::string, int64_t>> values;
    while (!statisticsQuery.Eof()) {
        values.emplace_back(statisticsQuery.Field(0).AsText(),
                            statisticsQuery.Field(1).AsInteger());
        statisticsQuery.Next();
    }
    return values;
}

}  // namespace quillmark
