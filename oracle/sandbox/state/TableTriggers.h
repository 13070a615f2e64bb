// The triggers on a table or a view as the statements on it fire them:
// their timing, the events they fire for and their order. Read from the
// dictionary and the triggers' own text once per dictionary generation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "oracle/sandbox/catalog/SandboxCatalog.h"

namespace quillmark::sandbox {

struct TTableTrigger {
    TObjectRecord Object;
    // BEFORE, AFTER or INSTEAD OF.
    std::string Timing;
    bool EachRow = false;
    bool Enabled = true;
    bool OnInsert = false;
    bool OnUpdate = false;
    bool OnDelete = false;
    // UPDATE OF these columns only; empty: any UPDATE.
    std::vector<std::string> UpdateColumns;
    // OWNER.NAME of the triggers FOLLOWS names.
    std::vector<std::string> Follows;
    // Whether it fires for an event (INSERT, UPDATE, DELETE); for UPDATE,
    // SetColumns are the columns the statement sets.
    bool FiresFor(const std::string& event, const std::vector<std::string>& setColumns) const;
};

class TTableTriggers {
public:
    explicit TTableTriggers(TSandboxCatalog& catalog) : catalog_(catalog) {}

    // The enabled and disabled triggers on the table or view, each timing
    // in the order Oracle fires them: FOLLOWS first, then as created.
    const std::vector<TTableTrigger>& On(const std::string& owner, const std::string& name,
                                         uint64_t generation);

    // OWNER.NAME of a table that deleting rows of the table changes through
    // ON DELETE CASCADE or SET NULL (at any depth) and that has enabled
    // triggers for that change; empty when there is none.
    const std::string& CascadeWithTriggers(int64_t tableId, uint64_t generation);

private:
    void CheckGeneration(uint64_t generation);
    std::string FindCascade(int64_t tableId, std::vector<int64_t>& seen);

    TSandboxCatalog& catalog_;
    uint64_t generation_ = 0;
    std::map<std::string, std::vector<TTableTrigger>> cache_;
    std::map<int64_t, std::string> cascades_;
};

}  // namespace quillmark::sandbox
