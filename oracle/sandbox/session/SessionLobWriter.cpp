/*
 * Writes new content into the LOB column behind a fetched locator with a single UPDATE by rowid.
 * The write runs under the session's mutex and goes through the session's open transaction. It is
 * refused when the session has detached, when the row is not locked, when the locator's
 * transaction is no longer the open one, or when the locator has no rowid.
 */
#include "oracle/sandbox/session/SessionLobWriter.h"

#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

void TSessionLobWriter::WriteColumn(const TLobColumnRef& ref, TLobType lobType,
                                    const std::string& content) {
    // Detach runs with this same mutex held, so a write either finishes before logoff or sees
    // state_ as null.
    std::lock_guard lock(mutex_);
    if (state_ == nullptr) {
        throw OraError(3114, "not connected to ORACLE");
    }
    TSessionState& state = *state_;
    state.SetPageCountsTaken(false);
    if (!ref.Locked) {
        throw OraError(22920, "row containing the LOB value is not locked");
    }
    // The locator records the serial of the transaction it was fetched in. A missing transaction
    // or any other serial is refused.
    if (!state.Connection().InTransaction() || state.TransactionSerial() != ref.Transaction) {
        throw OraError(22990, "LOB locators cannot span transactions");
    }
    // Without a rowid there is no single row for the UPDATE to address.
    if (!ref.Rowid) {
        throw NotSupported(
            "writing through the LOB locator of a query that is not one block over one table");
    }
    try {
        TSqliteStatement update =
            state.Db().Prepare("UPDATE " + ref.TableSqlName + " SET " +
                               QuoteIdentifier(ref.Column) + " = ?1 WHERE rowid = ?2");
        if (lobType == ltBlob) {
            update.BindBlob(1, content);
        } else if (content.empty()) {
            // An empty CLOB is not Null (the text binding would make it so).
            sqlite3_bind_text(update.Handle(), 1, "", 0, SQLITE_STATIC);
        } else {
            update.Bind(1, content);
        }
        update.Bind(2, *ref.Rowid);
        update.Run();
        // Zero changed rows means no row has that rowid any more, for example because it was
        // deleted after the fetch.
        if (state.Db().Changes() == 0) {
            throw OraError(22922, "nonexistent LOB value");
        }
    } catch (const ESqliteError& error) {
        // SQLite failures such as constraint errors reach the caller as Oracle errors, mapped with
        // an empty context.
        throw MapSqliteError(error, TErrorContext{});
    }
}

}  // namespace quillmark::sandbox
