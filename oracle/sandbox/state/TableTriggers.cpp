/*
 * Turns the dictionary's trigger records for a table or view into TTableTrigger headers, caching
 * them by OWNER.NAME, and cascade answers by table id, until the generation passed in changes. On
 * parses each trigger's stored source and falls back to the record's TriggerType and
 * TriggeringEvent words when parsing throws, then orders the list by FOLLOWS. FiresFor decides per
 * event and set columns. CascadeWithTriggers walks delete rules depth-first, calling On for each
 * child table.
 */
#include "oracle/sandbox/state/TableTriggers.h"

#include <algorithm>

#include "oracle/sandbox/plsql/PlSqlParser.h"

namespace quillmark::sandbox {

namespace {

// The header of a trigger as its text gives it; what the dictionary keeps
// when the text does not parse (the trigger is invalid then and fails the
// statement when it is to fire).
TTableTrigger ReadTrigger(TSandboxCatalog& catalog, const TEventTriggerRecord& record) {
    TTableTrigger trigger;
    trigger.Object = record.Object;
    trigger.Enabled = record.Enabled;
    // Diagnostics are not checked: only an exception sends the record to the fallback below.
    try {
        std::vector<plsql::TPlSqlDiagnostic> diagnostics;
        const plsql::TPlSqlUnit unit = plsql::ParsePlSqlUnit(
            TUnitKind::Trigger, catalog.Source(record.Object.Id), diagnostics);
        const plsql::TTriggerDefinition& header = unit.Trigger;
        trigger.Timing = header.Timing;
        // INSTEAD OF triggers count as row triggers even without FOR EACH ROW.
        trigger.EachRow = header.ForEachRow || header.Timing == "INSTEAD OF";
        for (const plsql::TTriggerEvent& event : header.Events) {
            trigger.OnInsert = trigger.OnInsert || event.Event == "INSERT";
            trigger.OnDelete = trigger.OnDelete || event.Event == "DELETE";
            if (event.Event == "UPDATE") {
                trigger.OnUpdate = true;
                // A bare UPDATE adds no columns, leaving UpdateColumns empty, which FiresFor reads
                // as any UPDATE.
                for (const plsql::TIdentifier& column : event.Columns) {
                    trigger.UpdateColumns.push_back(column.Name);
                }
            }
        }
        for (const std::vector<plsql::TIdentifier>& name : header.Follows) {
            // An unqualified FOLLOWS name takes the trigger's own owner: FOLLOWS X in a trigger of
            // HR becomes HR.X; a qualified name keeps its first part.
            trigger.Follows.push_back((name.size() > 1 ? name[0].Name : record.Object.Owner) + "." +
                                      name.back().Name);
        }
        return trigger;
    } catch (const std::exception&) {
        // Parsed from the dictionary's words below.
    }
    const std::string& type = record.TriggerType;
    // Timing is INSTEAD OF or the first word, e.g. «BEFORE EACH ROW» gives BEFORE with EachRow
    // true. The fallback leaves UpdateColumns and Follows empty, so the trigger fires for any
    // UPDATE and keeps creation order.
    trigger.Timing =
        type.rfind("INSTEAD OF", 0) == 0 ? "INSTEAD OF" : type.substr(0, type.find(' '));
    trigger.EachRow = type.find("EACH ROW") != std::string::npos || trigger.Timing == "INSTEAD OF";
    const std::string& events = record.TriggeringEvent;
    // Plain substring searches: each event named anywhere in the text sets its flag.
    trigger.OnInsert = events.find("INSERT") != std::string::npos;
    trigger.OnUpdate = events.find("UPDATE") != std::string::npos;
    trigger.OnDelete = events.find("DELETE") != std::string::npos;
    return trigger;
}

// Puts each trigger after those it FOLLOWS, keeping the order of creation otherwise.
std::vector<TTableTrigger> Ordered(std::vector<TTableTrigger> triggers) {
    std::vector<TTableTrigger> ordered;
    // Each pass places the first unplaced trigger that waits on no unplaced trigger, then
    // restarts. E.g. A, B, C created in that order with A FOLLOWS C: B, then C, then A. Names
    // matching no trigger here never block.
    std::vector<bool> placed(triggers.size(), false);
    auto key = [](const TTableTrigger& trigger) {
        return trigger.Object.Owner + "." + trigger.Object.Name;
    };
    auto waits = [&](const TTableTrigger& trigger) {
        for (const std::string& followed : trigger.Follows) {
            for (std::size_t i = 0; i < triggers.size(); ++i) {
                if (!placed[i] && key(triggers[i]) == followed) {
                    return true;
                }
            }
        }
        return false;
    };
    while (ordered.size() < triggers.size()) {
        bool progress = false;
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            if (!placed[i] && !waits(triggers[i])) {
                placed[i] = true;
                ordered.push_back(triggers[i]);
                progress = true;
                break;
            }
        }
        if (!progress) {
            // A cycle Oracle would have refused: the rest as created.
            for (std::size_t i = 0; i < triggers.size(); ++i) {
                if (!placed[i]) {
                    placed[i] = true;
                    ordered.push_back(triggers[i]);
                }
            }
        }
    }
    return ordered;
}

}  // namespace

bool TTableTrigger::FiresFor(const std::string& event,
                             const std::vector<std::string>& setColumns) const {
    // Events are compared exactly; anything other than INSERT or DELETE is handled as UPDATE.
    if (event == "INSERT") {
        return OnInsert;
    }
    if (event == "DELETE") {
        return OnDelete;
    }
    if (!OnUpdate) {
        return false;
    }
    if (UpdateColumns.empty()) {
        return true;
    }
    // With an UPDATE OF list it fires when any set column is listed: UPDATE OF SAL fires for SET
    // SAL, COMM but not for SET COMM alone.
    return std::any_of(setColumns.begin(), setColumns.end(), [this](const std::string& column) {
        return std::find(UpdateColumns.begin(), UpdateColumns.end(), column) != UpdateColumns.end();
    });
}

void TTableTriggers::CheckGeneration(uint64_t generation) {
    if (generation != generation_) {
        // Clearing destroys the vectors and strings, so references earlier returned by On or
        // CascadeWithTriggers dangle after a generation change.
        cache_.clear();
        cascades_.clear();
        generation_ = generation;
    }
}

const std::string& TTableTriggers::CascadeWithTriggers(int64_t tableId, uint64_t generation) {
    CheckGeneration(generation);
    const auto found = cascades_.find(tableId);
    if (found != cascades_.end()) {
        return found->second;
    }
    // seen stops foreign key cycles and self-references: a table already visited yields empty.
    std::vector<int64_t> seen;
    std::string cascade = FindCascade(tableId, seen);
    return cascades_.emplace(tableId, std::move(cascade)).first->second;
}

std::string TTableTriggers::FindCascade(int64_t tableId, std::vector<int64_t>& seen) {
    if (std::find(seen.begin(), seen.end(), tableId) != seen.end()) {
        return {};
    }
    seen.push_back(tableId);
    for (const TConstraintRecord& constraint : catalog_.ReferencingConstraints(tableId)) {
        const bool cascade = constraint.DeleteRule == "CASCADE";
        // Only enabled CASCADE or SET NULL rules change child rows when parents are deleted.
        if (constraint.Disabled || (!cascade && constraint.DeleteRule != "SET NULL")) {
            continue;
        }
        const int64_t childId = catalog_.ConstraintTable(constraint.Owner, constraint.Name);
        const auto child = catalog_.ObjectById(childId);
        if (!child) {
            continue;
        }
        // Passing generation_ keeps On from clearing cascades_ mid-walk. CASCADE fires DELETE
        // triggers, SET NULL fires UPDATE ones, with UpdateColumns not checked; only CASCADE
        // recurses, as SET NULL deletes nothing further.
        for (const TTableTrigger& trigger : On(child->Owner, child->Name, generation_)) {
            if (trigger.Enabled && (cascade ? trigger.OnDelete : trigger.OnUpdate)) {
                return child->Owner + "." + child->Name;
            }
        }
        if (cascade) {
            std::string deeper = FindCascade(childId, seen);
            if (!deeper.empty()) {
                return deeper;
            }
        }
    }
    return {};
}

const std::vector<TTableTrigger>& TTableTriggers::On(const std::string& owner,
                                                     const std::string& name, uint64_t generation) {
    CheckGeneration(generation);
    // Same OWNER.NAME form as Follows and Ordered's keys.
    const std::string key = owner + "." + name;
    const auto found = cache_.find(key);
    if (found != cache_.end()) {
        return found->second;
    }
    std::vector<TTableTrigger> triggers;
    for (const TEventTriggerRecord& record : catalog_.TableTriggers(owner, name)) {
        triggers.push_back(ReadTrigger(catalog_, record));
    }
    // Disabled triggers are kept too; callers check Enabled.
    return cache_.emplace(key, Ordered(std::move(triggers))).first->second;
}

}  // namespace quillmark::sandbox
