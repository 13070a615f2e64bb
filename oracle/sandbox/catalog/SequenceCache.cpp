/*
 * Hands out NEXTVAL and CURRVAL values per session from a map of cached ranges keyed by owner and
 * sequence name. NextValue serves values from memory and, when a range runs out, calls Allocate,
 * which reads the sequence's row from the dictionary, works out how many values fit before the
 * bound, moves last_number past them and commits. Allocation runs on the connection the caller
 * gives, or on a second connection to the catalog file opened on first need. Forget empties a
 * range so the next NEXTVAL allocates again from the dictionary.
 */
#include "oracle/sandbox/catalog/SequenceCache.h"

#include <cmath>

#include "oracle/sandbox/catalog/SandboxConnection.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The key joins owner and name with a dot, e.g. "HR" and "S1" give "HR.S1".
std::string Key(const std::string& owner, const std::string& name) {
    return owner + "." + name;
}

}  // namespace

TSequenceCache::TSequenceCache(TSandboxConnection& connection) : connection_(connection) {}

TSequenceCache::~TSequenceCache() = default;

double TSequenceCache::NextValue(const std::string& owner, const std::string& name,
                                 TSqliteConnection* writer) {
    // operator[] inserts a zeroed entry on first use; with Remaining 0 the first NEXTVAL always
    // allocates.
    TEntry& entry = entries_[Key(owner, name)];
    if (entry.Remaining <= 0) {
        if (writer == nullptr) {
            if (!autonomous_) {
                // Opened lazily on the catalog file; the busy handler lets it wait for another
                // writer's lock instead of failing at once.
                autonomous_ = std::make_unique<TSqliteConnection>(
                    connection_.Store()->CatalogPath().string());
                connection_.InstallBusyHandler(*autonomous_);
            }
            writer = autonomous_.get();
        }
        Allocate(owner, name, entry, *writer);
    }
    // Current takes Next before Next advances, so CURRVAL reports the value just handed out.
    entry.Current = entry.Next;
    entry.HasCurrent = true;
    entry.Next += entry.Increment;
    --entry.Remaining;
    return entry.Current;
}

double TSequenceCache::CurrentValue(const std::string& owner, const std::string& name) const {
    const auto found = entries_.find(Key(owner, name));
    if (found == entries_.end() || !found->second.HasCurrent) {
        throw OraError(8002, "sequence " + name + ".CURRVAL is not yet defined in this session");
    }
    return found->second.Current;
}

void TSequenceCache::Forget(const std::string& owner, const std::string& name) {
    const auto found = entries_.find(Key(owner, name));
    if (found != entries_.end()) {
        // Only the range is dropped; HasCurrent and Current stay, so CURRVAL still answers after
        // ALTER or DROP SEQUENCE.
        found->second.Remaining = 0;
    }
}

void TSequenceCache::Allocate(const std::string& owner, const std::string& name, TEntry& entry,
                              TSqliteConnection& db) {
    // When the connection is already in a transaction (the session's own during DDL), the update
    // joins it and is committed with it.
    const bool own = !db.InTransaction();
    if (own) {
        // On the autonomous connection BEGIN IMMEDIATE takes the write lock before the read, so
        // two sessions cannot read the same last_number and hand out the same range.
        db.Exec(&db == autonomous_.get() ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    try {
        TSqliteStatement read = db.Prepare(
            "SELECT s.object_id, s.min_value, s.max_value, s.increment_by, s.cycle_flag, "
            "s.cache_size, s.last_number FROM main.qm_sequences s JOIN main.qm_objects o "
            "ON o.object_id = s.object_id WHERE o.owner = ?1 AND o.object_name = ?2");
        read.Bind(1, owner).Bind(2, name);
        if (!read.Step()) {
            throw OraError(2289, "sequence does not exist");
        }
        const int64_t id = read.Int64(0);
        const double minValue = read.Double(1);
        const double maxValue = read.Double(2);
        const double increment = read.Double(3);
        const bool cycle = read.Text(4) == "Y";
        // A cache size of 0 or less still allocates one value per round.
        const double cache = std::max(1.0, read.Double(5));
        double first = read.Double(6);
        // The read statement is released before the update runs on the same connection.
        read = TSqliteStatement();
        const bool ascending = increment > 0;
        if ((ascending && first > maxValue) || (!ascending && first < minValue)) {
            if (!cycle) {
                throw OraError(8004, "sequence " + name + ".NEXTVAL " +
                                         (ascending ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                                         " and cannot be instantiated");
            }
            // With CYCLE an exhausted sequence starts over at MINVALUE when ascending or at
            // MAXVALUE when descending.
            first = ascending ? minValue : maxValue;
        }
        // As many values as the cache holds, within the bounds.
        const double room = ascending ? std::floor((maxValue - first) / increment) + 1
                                      : std::floor((first - minValue) / -increment) + 1;
        const double count = std::min(cache, room);
        TSqliteStatement write =
            db.Prepare("UPDATE main.qm_sequences SET last_number = ?2 WHERE object_id = ?1");
        // last_number becomes the first value of the next range; in the ascending example 4+3*3 =
        // 13, past MAXVALUE, so the next allocation wraps or raises ORA-08004.
        write.Bind(1, id).Bind(2, first + count * increment);
        write.Run();
        entry.Next = first;
        entry.Increment = increment;
        entry.Remaining = static_cast<int64_t>(count);
        if (own) {
            db.Exec("COMMIT");
        }
    } catch (...) {
        if (own) {
            // The rollback result is ignored so that the original error is the one rethrown.
            sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

}  // namespace quillmark::sandbox
