// The statistics automatic tracing prints for a statement: a few statistics
// of the script's session read before and after it, on a second session so
// that reading them does not change them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillmark {

class TOracleQuery;

class TAutoTraceStatistics {
public:
    // Finds the SID of the script's session with Query (bound to that
    // session) and reads the starting values with StatisticsQuery (bound to
    // the second session).
    void Snapshot(TOracleQuery& query, TOracleQuery& statisticsQuery);
    // Reads the values again and builds Text: per statistic its name padded
    // to 42 characters, the growth since Snapshot and CR LF.
    void Collect(TOracleQuery& statisticsQuery);

    const std::string& Sid() const { return sid_; }
    const std::string& Text() const { return text_; }

private:
    // Runs the statistics query for the SID; one (name, value) per row, in
    // the order the server returns them.
    std::vector<std::pair<std::string, int64_t>> Read(TOracleQuery& statisticsQuery) const;

    std::string sid_;
    std::vector<std::pair<std::string, int64_t>> startValues_;
    std::string text_;
};

}  // namespace quillmark
