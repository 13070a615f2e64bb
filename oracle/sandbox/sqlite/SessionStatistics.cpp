/*
 * Keeps per-session statistic counters in a registry shared by the whole process, keyed by sandbox
 * directory and session id, and lets SQL read them through QM_SESSTAT. A session registers at
 * logon and gets counters it shares with the registry. During each call, a TCallMeter snapshots
 * thread-local tallies and the connection's change count, and Finish adds the differences and the
 * page cache counts to those counters. CountPreparedStatement and CountSorts bump the tallies on
 * the running thread, so a meter must start and finish on the thread that runs the call.
 */
#include "oracle/sandbox/sqlite/SessionStatistics.h"

#include <map>
#include <mutex>
#include <utility>

#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

namespace {

// The mutex guards only the map; the counters themselves are atomic, so values are read and added
// without it.
struct TRegistry {
    std::mutex Mutex;
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<TStatisticCounters>> Sessions;
};

// A function-local static, built on first use, so the registry exists before any session
// registers.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// Returns a copy of the shared pointer, so counters found here stay alive even if the session
// unregisters while its statistic is being read.
std::shared_ptr<TStatisticCounters> FindCounters(const std::string& directory, int64_t sid) {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    const auto found = registry.Sessions.find({directory, sid});
    return found == registry.Sessions.end() ? nullptr : found->second;
}

// What this thread's SQLite statements did so far.
thread_local int64_t tPreparedStatements = 0;
thread_local int64_t tSorts = 0;

// NULL for a NULL argument; 0 for a session not registered in this process or a statistic outside
// 0..24. For example, QM_SESSTAT(7, 12) reads statistic 12 (PhysicalReads) of session 7 of this
// sandbox.
void SessionStatistic(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* directory = static_cast<const std::string*>(sqlite3_user_data(context));
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::shared_ptr<TStatisticCounters> counters =
        FindCounters(*directory, sqlite3_value_int64(args[0]));
    const auto statistic = sqlite3_value_int64(args[1]);
    sqlite3_result_int64(context, counters && statistic >= 0 && statistic < kStatisticCount
                                      ? counters->Value(static_cast<int>(statistic))
                                      : 0);
}

// The destructor SQLite runs when the function is replaced or the connection closes, freeing the
// directory string given at registration.
void DeleteDirectory(void* directory) {
    delete static_cast<std::string*>(directory);
}

// The value of a page cache counter since it was read last.
int64_t TakeDbStatus(sqlite3* db, int what) {
    int current = 0;
    int highest = 0;
    // Reset flag 1 has SQLite zero the current value after reading it, which makes each read a
    // delta since the previous one; a failed call counts as 0.
    if (sqlite3_db_status(db, what, &current, &highest, 1) != SQLITE_OK) {
        return 0;
    }
    return current;
}

}  // namespace

// A second registration with the same directory and session id replaces the earlier counters; new
// counters start with one logon, cumulative and current.
std::shared_ptr<TStatisticCounters> RegisterSessionStatistics(const std::string& directory,
                                                              int64_t sid) {
    auto counters = std::make_shared<TStatisticCounters>();
    counters->Add(TStatistic::LogonsCumulative, 1);
    counters->Add(TStatistic::LogonsCurrent, 1);
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Sessions[{directory, sid}] = counters;
    return counters;
}

void UnregisterSessionStatistics(const std::string& directory, int64_t sid) {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Sessions.erase({directory, sid});
}

// Each connection gets its own heap copy of the directory as user data, freed by DeleteDirectory.
void RegisterStatisticsFunction(sqlite3* db, const std::string& directory) {
    CheckSqlite(
        db, sqlite3_create_function_v2(db, "QM_SESSTAT", 2, SQLITE_UTF8, new std::string(directory),
                                       SessionStatistic, nullptr, nullptr, DeleteDirectory));
}

void CountPreparedStatement() {
    ++tPreparedStatements;
}

void CountSorts(int64_t sorts) {
    tSorts += sorts;
}

// Snapshots the thread's statement and sort tallies and the connection's total changes, so Finish
// can compute what this call added.
TCallMeter::TCallMeter(sqlite3* db, bool pageCountsTaken)
    : db_(db),
      statements_(tPreparedStatements),
      sorts_(tSorts),
      changes_(sqlite3_total_changes64(db)) {
    // The previous meter already cleared the page cache counters and nothing used the connection
    // since, so clearing them again would be wasted work.
    if (pageCountsTaken) {
        return;
    }
    // Page cache use before the call belongs to nobody's statement.
    for (int what :
         {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS, SQLITE_DBSTATUS_CACHE_WRITE}) {
        TakeDbStatus(db_, what);
    }
}

void TCallMeter::Finish(TStatisticCounters& counters, int64_t pageSize) {
    const int64_t hits = TakeDbStatus(db_, SQLITE_DBSTATUS_CACHE_HIT);
    const int64_t misses = TakeDbStatus(db_, SQLITE_DBSTATUS_CACHE_MISS);
    const int64_t writes = TakeDbStatus(db_, SQLITE_DBSTATUS_CACHE_WRITE);
    const int64_t statements = tPreparedStatements - statements_;
    counters.Add(TStatistic::OpenedCursorsCumulative, statements);
    // The statement the caller sent is one of them.
    counters.Add(TStatistic::RecursiveCalls, statements > 1 ? statements - 1 : 0);
    counters.Add(TStatistic::ConsistentGets, hits + misses);
    counters.Add(TStatistic::PhysicalReads, misses);
    // Every row changed is read for the change.
    const int64_t changes = sqlite3_total_changes64(db_) - changes_;
    counters.Add(TStatistic::DbBlockGets, changes);
    counters.Add(TStatistic::DbBlockChanges, changes);
    // For example, 10 hits, 2 misses and 3 changed rows give 15 logical reads.
    counters.Add(TStatistic::SessionLogicalReads, hits + misses + changes);
    counters.Add(TStatistic::PhysicalWrites, writes);
    // Pages reach the write-ahead log when the transaction commits (or the
    // cache spills), each with a frame header of 24 bytes.
    counters.Add(TStatistic::RedoSize, writes * (pageSize + 24));
    counters.Add(TStatistic::SortsMemory, tSorts - sorts_);
}

}  // namespace quillmark::sandbox
