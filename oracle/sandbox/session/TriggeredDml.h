// INSERT, UPDATE and DELETE on a table with triggers that fire for them.
// The statement's rows are read first (the values to insert with their
// defaults, the rows to change or delete); then the BEFORE STATEMENT
// triggers fire, each row is written between its BEFORE ROW triggers (which
// may change :NEW) and its AFTER ROW triggers, and the AFTER STATEMENT
// triggers end it. While row triggers run, the table is mutating, except
// for an INSERT ... VALUES of one row. An error anywhere undoes the whole
// statement; an error in a trigger's body is reported with ORA-04088 naming
// the trigger. A statement on a table without such triggers does not come
// here (the Try functions answer null at the cost of one cached look-up).
// On a view, its INSTEAD OF triggers fire for each row the statement names
// and nothing else is changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/sandbox/sql/SqlAst.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TQueryRunner;

class TTriggeredDml {
public:
    TTriggeredDml(TSessionState& session, TSandboxResolver& resolver, TQueryRunner& queries)
        : session_(session), resolver_(resolver), queries_(queries) {}

    // Whether an enabled trigger on the statement's target fires for Event
    // (INSERT, UPDATE, DELETE, MERGE: any of them).
    bool HasTriggers(const TTableRef& target, const std::string& event);

    // ORA-03001 when deleting rows of the target would change, through ON
    // DELETE CASCADE or SET NULL, a table whose triggers would not fire.
    void RefuseCascadeIntoTriggers(const TTableRef& target);

    // The statement run with its triggers; null when none fires for it.
    std::unique_ptr<TOracleCursor> TryInsert(const TInsert& insert,
                                             const std::vector<TToken>& tokens,
                                             const std::vector<TOracleVariable>& binds,
                                             int functionCode);
    std::unique_ptr<TOracleCursor> TryUpdate(const TUpdate& update,
                                             const std::vector<TToken>& tokens,
                                             const std::vector<TOracleVariable>& binds,
                                             int functionCode);
    std::unique_ptr<TOracleCursor> TryDelete(const TDelete& remove,
                                             const std::vector<TToken>& tokens,
                                             const std::vector<TOracleVariable>& binds,
                                             int functionCode);

private:
    struct TTarget;
    struct TRows;

    // The target and the triggers that fire for the statement; none when
    // no trigger does.
    std::unique_ptr<TTarget> Find(const TTableRef& target, const std::string& event,
                                  const std::vector<std::string>& setColumns);
    // Reads the rows of the statement's query (Leading columns first: the rowid).
    TRows ReadRows(const TTranslation& translation, const TTarget& target, std::size_t leading,
                   const std::vector<TOracleVariable>& binds);
    // The triggers of a timing (BEFORE, AFTER) and level fired for Row.
    void Fire(const TTarget& target, const std::string& timing, bool eachRow, TTriggerRow& row);
    void FireOne(const TTableTrigger& trigger, TTriggerRow& row);
    // A statement on a view: its INSTEAD OF triggers fire for each of its
    // rows in place of the change.
    std::unique_ptr<TOracleCursor> RunInsteadOf(const TTranslation& rowsQuery,
                                                const TTarget& target,
                                                const std::vector<TOracleVariable>& binds,
                                                int functionCode);
    // Runs Work as one statement: undone as a whole when it fails.
    std::unique_ptr<TOracleCursor> AsStatement(const std::function<int64_t()>& work,
                                               int functionCode);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    TQueryRunner& queries_;
};

}  // namespace quillmark::sandbox
