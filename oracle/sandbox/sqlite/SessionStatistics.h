// The statistics of the sandbox's sessions (V$SESSTAT, V$MYSTAT). Every
// session counts what its calls cost in counters that live in a registry of
// the process, so that another session of the same sandbox reads them while
// the counting session waits between calls (the engine's automatic tracing
// reads them through a second session). Sessions of other processes show
// no statistics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <sqlite3.h>

namespace quillmark::sandbox {

// The numbers of V$STATNAME.
enum class TStatistic : int {
    LogonsCumulative = 0,
    LogonsCurrent = 1,
    OpenedCursorsCumulative = 2,
    OpenedCursorsCurrent = 3,
    UserCommits = 4,
    UserRollbacks = 5,
    UserCalls = 6,
    RecursiveCalls = 7,
    SessionLogicalReads = 8,
    CpuUsed = 9,
    DbBlockGets = 10,
    ConsistentGets = 11,
    PhysicalReads = 12,
    DbBlockChanges = 13,
    PhysicalWrites = 14,
    RedoSize = 15,
    SortsMemory = 16,
    SortsDisk = 17,
    SortsRows = 18,
    ExecuteCount = 19,
    ParseCountTotal = 20,
    BytesSent = 21,
    BytesReceived = 22,
    Roundtrips = 23,
    RowsProcessed = 24,
};
inline constexpr int kStatisticCount = 25;

class TStatisticCounters {
public:
    void Add(TStatistic statistic, int64_t amount) {
        values_[static_cast<std::size_t>(statistic)].fetch_add(amount, std::memory_order_relaxed);
    }
    int64_t Value(int statistic) const {
        if (statistic < 0 || statistic >= kStatisticCount) {
            return 0;
        }
        return values_[static_cast<std::size_t>(statistic)].load(std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<int64_t>, kStatisticCount> values_{};
};

// The counters of session Sid of the sandbox in Directory, made when the
// session logs on and dropped when it logs off.
std::shared_ptr<TStatisticCounters> RegisterSessionStatistics(const std::string& directory,
                                                              int64_t sid);
void UnregisterSessionStatistics(const std::string& directory, int64_t sid);

// QM_SESSTAT(sid, statistic#): the value of a statistic of a session of the
// sandbox in Directory (0 when that session is not of this process).
void RegisterStatisticsFunction(sqlite3* db, const std::string& directory);

// What the SQLite side of one call costs, taken before and after it on the
// calling thread: statements prepared and run, sorts, page cache use.
class TCallMeter {
public:
    // PageCountsTaken: the connection's page cache counters were taken (and
    // cleared) by the meter of the last call and nothing used the connection
    // since; otherwise what they hold is cleared here.
    TCallMeter(sqlite3* db, bool pageCountsTaken);
    // Adds the call's costs to Counters, taking the page cache counters.
    void Finish(TStatisticCounters& counters, int64_t pageSize);

private:
    sqlite3* db_;
    int64_t statements_;
    int64_t sorts_;
    int64_t changes_;
};

// Counted by the SQLite wrappers on the thread that runs them.
void CountPreparedStatement();
void CountSorts(int64_t sorts);

}  // namespace quillmark::sandbox
