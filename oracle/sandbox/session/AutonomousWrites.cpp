/*
 * Execute refuses anything but DML. With no transaction open it hands the text to RunAlone, which
 * commits or rolls back at once. Inside an open transaction it hands it to RunMarked, which runs
 * the statement and a marker insert under one savepoint, and the write then goes into pending_.
 * Settle reads back the marker serials that still exist and splits pending_ into kept and undone
 * writes. It replays each undone write with the binds it saved, marked again if a transaction is
 * open and alone if not. nextSerial_ only grows, so every run, and every replay, gets a serial of
 * its own.
 */
#include "oracle/sandbox/session/AutonomousWrites.h"

#include <exception>

#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The savepoint and the marker table share one quoted name. kUndo rolls back to the savepoint and
// then releases it, so the savepoint stack ends as it was before the statement.
constexpr const char* kSavepoint = "SAVEPOINT \"QM$AUTONOMOUS\"";
constexpr const char* kRelease = "RELEASE \"QM$AUTONOMOUS\"";
constexpr const char* kUndo = "ROLLBACK TO \"QM$AUTONOMOUS\"; RELEASE \"QM$AUTONOMOUS\"";
// TEMP keeps the markers on this connection, outside the schema file. IF NOT EXISTS lets every
// marked write issue this statement.
constexpr const char* kCreateMarkers =
    "CREATE TEMP TABLE IF NOT EXISTS \"QM$AUTONOMOUS\" (serial INTEGER PRIMARY KEY)";

}  // namespace

TAutonomousWrites::TAutonomousWrites(TSessionState& state, TRunner run)
    : state_(state), run_(std::move(run)) {}

std::unique_ptr<TOracleCursor> TAutonomousWrites::Execute(std::string_view text,
                                                          std::vector<TOracleVariable>& binds) {
    const std::vector<TToken> tokens = Tokenize(text);
    // A text of one token or none is refused before it is classified.
    if (tokens.size() <= 1) {
        throw OraError(900, "invalid SQL statement");
    }
    if (ClassifyStatement(tokens).Class != TStatementClass::Dml) {
        throw NotSupportedAt("an autonomous transaction of a statement other than DML",
                             tokens.front());
    }
    // With no transaction open there is nothing a later rollback could undo, so no marker is
    // needed.
    if (!state_.Connection().InTransaction()) {
        return RunAlone(text, binds);
    }
    // The binds are copied before run_ gets them by reference, so a replay starts from the values
    // as first bound.
    TWrite write{nextSerial_++, std::string(text), binds};
    std::unique_ptr<TOracleCursor> cursor = RunMarked(write, binds);
    // The write is remembered only after RunMarked succeeded. A failing write is neither kept nor
    // replayed.
    pending_.push_back(std::move(write));
    return cursor;
}

std::unique_ptr<TOracleCursor> TAutonomousWrites::RunAlone(std::string_view text,
                                                           std::vector<TOracleVariable>& binds) {
    // The transaction is opened here so that the Commit or Rollback below covers this one
    // statement.
    state_.EnsureTransaction();
    try {
        std::unique_ptr<TOracleCursor> cursor = run_(text, binds);
        state_.Commit();
        return cursor;
    } catch (...) {
        state_.Rollback();
        throw;
    }
}

std::unique_ptr<TOracleCursor> TAutonomousWrites::RunMarked(TWrite& write,
                                                            std::vector<TOracleVariable>& binds) {
    TSqliteConnection& db = state_.Db();
    db.Exec(kSavepoint);
    try {
        std::unique_ptr<TOracleCursor> cursor = run_(write.Text, binds);
        // The table is created inside the savepoint, so undoing the savepoint can drop it as well;
        // Markers copes with its absence.
        db.Exec(kCreateMarkers);
        TSqliteStatement mark = db.Prepare("INSERT INTO temp.\"QM$AUTONOMOUS\" VALUES (?1)");
        mark.Bind(1, write.Serial).Run();
        db.Exec(kRelease);
        return cursor;
    } catch (...) {
        // The savepoint is gone when SQLite rolled the whole transaction back.
        if (state_.Connection().InTransaction()) {
            // The return value is ignored, so a failing undo never replaces the statement's own
            // error, which is rethrown.
            sqlite3_exec(db.Handle(), kUndo, nullptr, nullptr, nullptr);
        }
        throw;
    }
}

std::set<int64_t> TAutonomousWrites::Markers() {
    std::set<int64_t> serials;
    TSqliteStatement exists = state_.Db().Prepare(
        "SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = 'QM$AUTONOMOUS'");
    // A missing marker table means no marker survived, so an empty set is returned.
    if (!exists.Step()) {
        return serials;
    }
    TSqliteStatement read = state_.Db().Prepare("SELECT serial FROM temp.\"QM$AUTONOMOUS\"");
    while (read.Step()) {
        serials.insert(read.Int64(0));
    }
    return serials;
}

void TAutonomousWrites::Settle() {
    if (pending_.empty()) {
        return;
    }
    // Example: pending serials 3, 4 and 5 with markers {3, 5} keep 3 and 5 and put 4 into undone.
    const std::set<int64_t> markers = Markers();
    std::vector<TWrite> undone;
    std::vector<TWrite> kept;
    for (TWrite& write : pending_) {
        (markers.count(write.Serial) != 0 ? kept : undone).push_back(std::move(write));
    }
    pending_.clear();
    const bool open = state_.Connection().InTransaction();
    if (open) {
        // While the transaction is open, the writes still marked stay pending. Once it has ended,
        // every write is dropped, committed or not.
        pending_ = std::move(kept);
    } else if (!markers.empty()) {
        // Committed with the transaction that ended.
        state_.Db().Exec("DELETE FROM temp.\"QM$AUTONOMOUS\"");
    }
    if (undone.empty()) {
        return;
    }
    // A break that ended the call must not stop what the call owes.
    state_.Connection().ClearBreak();
    // The first error is saved and the loop goes on, so one failing replay does not stop the
    // others.
    std::exception_ptr firstError;
    for (TWrite& write : undone) {
        std::vector<TOracleVariable> binds = write.Binds;
        try {
            if (open) {
                // The replay gets a fresh serial, so its marker is told apart from every earlier
                // one.
                write.Serial = nextSerial_++;
                RunMarked(write, binds);
                pending_.push_back(std::move(write));
            } else {
                // Run alone, the write commits at once and is not pushed back, so it is forgotten.
                RunAlone(write.Text, binds);
            }
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

}  // namespace quillmark::sandbox
