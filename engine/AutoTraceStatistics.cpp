#include "engine/AutoTraceStatistics.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/DictionaryQueries.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

namespace {

constexpr std::size_t kNameWidth = 42;

}  // namespace

void TAutoTraceStatistics::Snapshot(TOracleQuery& query, TOracleQuery& statisticsQuery) {
    query.SetSQL(enginesql::SidQuery());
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
    statisticsQuery.SetSQL(enginesql::StatisticsQuery());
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
