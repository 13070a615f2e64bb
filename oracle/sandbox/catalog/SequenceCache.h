// NEXTVAL and CURRVAL. As in Oracle, sequence values are not part of the
// session's transaction: a range of CACHE values is taken from the
// dictionary and committed at once (on a connection of its own, so that a
// ROLLBACK does not give the numbers out again), then handed out from memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "oracle/sandbox/catalog/SandboxStore.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

class TSandboxConnection;

class TSequenceCache {
public:
    explicit TSequenceCache(TSandboxConnection& connection);
    ~TSequenceCache();

    // Writer is the connection that takes the next range: the own one
    // while the session holds the catalog's write lock (during DDL),
    // otherwise null for the autonomous connection.
    double NextValue(const std::string& owner, const std::string& name, TSqliteConnection* writer);
    // ORA-08002 before the first NEXTVAL of the session.
    double CurrentValue(const std::string& owner, const std::string& name) const;
    // Drops the cached range (after ALTER or DROP SEQUENCE).
    void Forget(const std::string& owner, const std::string& name);

private:
    struct TEntry {
        double Next = 0;
        double Increment = 1;
        int64_t Remaining = 0;
        bool HasCurrent = false;
        double Current = 0;
    };

    void Allocate(const std::string& owner, const std::string& name, TEntry& entry,
                  TSqliteConnection& db);

    TSandboxConnection& connection_;
    std::unique_ptr<TSqliteConnection> autonomous_;
    std::map<std::string, TEntry> entries_;
};

}  // namespace quillmark::sandbox
