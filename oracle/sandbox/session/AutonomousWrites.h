// Autonomous transactions of a sandbox session: statements that commit on
// their own while the session's transaction stays open and uncommitted, and
// that a later rollback of that transaction does not undo.
//
// SQLite gives a connection one transaction, and a second connection would
// wait for the write lock of the schema file the open transaction holds. So
// an autonomous statement runs on the session's own connection:
// - no transaction open: in a transaction of its own, committed at once;
// - a transaction open: inside it, under a savepoint (a failing statement
//   leaves the transaction as it was), together with a marker row in a
//   temporary table. The statement is remembered with the values it was
//   bound to.
// Whatever undoes the transaction or a part of it (ROLLBACK, ROLLBACK TO a
// savepoint, SQLite's own rollback after an error, a logoff) undoes the
// marker with the statement's rows, and whatever commits it commits both.
// After every call the session settles: a remembered statement whose marker
// survived the end of its transaction was committed and is forgotten; one
// whose marker is gone runs again, in a transaction of its own when none is
// open (then forgotten), else inside the open one with a new marker.
//
// The statement's rows are seen by the session at once; other sessions see
// them when the session's transaction ends, by commit or rollback (an
// autonomous transaction of Oracle shows them at its own commit). Only DML
// runs this way: anything else could commit or end the open transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"

namespace quillmark::sandbox {

class TSessionState;

class TAutonomousWrites {
public:
    // Runs one statement in the session's transaction rules, as a call does
    // (DML opens a transaction when none is open).
    using TRunner = std::function<std::unique_ptr<TOracleCursor>(std::string_view,
                                                                 std::vector<TOracleVariable>&)>;

    TAutonomousWrites(TSessionState& state, TRunner run);

    // Runs Text, a DML statement, as an autonomous transaction; anything else
    // raises ORA-03001 and runs nothing. Raises the statement's own errors,
    // after which the session's transaction is as it was.
    std::unique_ptr<TOracleCursor> Execute(std::string_view text,
                                           std::vector<TOracleVariable>& binds);
    // Forgets the committed statements and runs again those undone (see
    // above). A statement that fails to run again is forgotten; the first
    // such error is raised once the others have run.
    void Settle();
    // The statements run inside a transaction not yet ended.
    std::size_t Pending() const { return pending_.size(); }

private:
    struct TWrite {
        int64_t Serial = 0;
        std::string Text;
        // As bound before the statement ran.
        std::vector<TOracleVariable> Binds;
    };

    std::unique_ptr<TOracleCursor> RunAlone(std::string_view text,
                                            std::vector<TOracleVariable>& binds);
    // Runs Write inside the open transaction with its marker.
    std::unique_ptr<TOracleCursor> RunMarked(TWrite& write, std::vector<TOracleVariable>& binds);
    // The serials of the markers present (none when the table is not there).
    std::set<int64_t> Markers();

    TSessionState& state_;
    TRunner run_;
    std::vector<TWrite> pending_;
    int64_t nextSerial_ = 1;
};

}  // namespace quillmark::sandbox
