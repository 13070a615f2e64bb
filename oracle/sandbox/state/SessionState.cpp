/*
 * Implements the state a session shares: the constructor builds the connection first and then the
 * catalog, sequence cache and table triggers on top of it, and the destructor tears them down in
 * reverse before the connection goes. Each statement starts with BeginStatement, which clears the
 * statement time and bumps the catalog generation when SQLite's data_version shows another
 * connection committed. DML goes through EnsureTransaction and the QM$STATEMENT savepoint, while
 * DDL goes through RunDdl in a transaction of its own. Trigger bodies and stored functions run
 * through the callbacks the setters install.
 */
#include "oracle/sandbox/state/SessionState.h"

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

TSessionState::TSessionState(std::shared_ptr<TSandboxStore> store) {
    // The connection must exist first: the catalog takes its database, and the sequence cache and
    // triggers take the connection or catalog.
    connection_ = std::make_unique<TSandboxConnection>(std::move(store), this);
    catalog_ = std::make_unique<TSandboxCatalog>(connection_->Db());
    sequences_ = std::make_unique<TSequenceCache>(*connection_);
    tableTriggers_ = std::make_unique<TTableTriggers>(*catalog_);
}

TSessionState::~TSessionState() {
    // Cached and prepared statements are destroyed before the connection they were prepared on.
    statements_.Clear();
    dataVersionQuery_.reset();
    savepoint_.reset();
    release_.reset();
    sequences_.reset();
    tableTriggers_.reset();
    catalog_.reset();
    connection_.reset();
}

void TSessionState::SetIdentity(const std::string& user, int64_t userId, int64_t sid,
                                int64_t audsid) {
    user_ = user;
    // The current schema starts as the user until SetSchema changes it.
    schema_ = user;
    userId_ = userId;
    sid_ = sid;
    audsid_ = audsid;
}

TDateTime TSessionState::StatementTime() const {
    if (!statementTime_) {
        statementTime_ = LocalNow();
    }
    return *statementTime_;
}

void TSessionState::BeginStatement() {
    // Clearing here is what makes StatementTime fixed per statement: the first call after this
    // takes the clock.
    statementTime_.reset();
    connection_->BeginStatement();
    // Inside a transaction that holds its view of the catalog, no other
    // connection's commit can show: the version is the one read last.
    if (dataVersion_ >= 0 && sqlite3_txn_state(Db().Handle(), "main") != SQLITE_TXN_NONE) {
        return;
    }
    if (!dataVersionQuery_) {
        dataVersionQuery_ =
            std::make_unique<TSqliteStatement>(Db().Prepare("PRAGMA main.data_version"));
    }
    dataVersionQuery_->Step();
    const int64_t version = dataVersionQuery_->Int64(0);
    dataVersionQuery_->Reset();
    // dataVersion_ starts at -1, so the first statement always counts as a change; e.g. reading 4
    // after 3 bumps the generation once.
    if (version != dataVersion_) {
        dataVersion_ = version;
        CatalogChanged();
    }
}

void TSessionState::EnsureTransaction() {
    if (!connection_->InTransaction()) {
        Db().Exec("BEGIN");
        // Counts only transactions opened here; those RunDdl begins leave it unchanged.
        ++transactionSerial_;
    }
}

void TSessionState::BeginStatementSavepoint() {
    // Both statements are prepared together, so ReleaseStatementSavepoint needs
    // BeginStatementSavepoint to have run at least once.
    if (!savepoint_) {
        savepoint_ = std::make_unique<TSqliteStatement>(Db().Prepare("SAVEPOINT \"QM$STATEMENT\""));
        release_ = std::make_unique<TSqliteStatement>(Db().Prepare("RELEASE \"QM$STATEMENT\""));
    }
    savepoint_->Run();
    savepoint_->Reset();
}

void TSessionState::ReleaseStatementSavepoint() {
    release_->Run();
    release_->Reset();
}

void TSessionState::RollbackStatementSavepoint() {
    if (connection_->InTransaction()) {
        // sqlite3_exec's result is discarded, so a failing rollback raises nothing here.
        sqlite3_exec(Db().Handle(), "ROLLBACK TO \"QM$STATEMENT\"; RELEASE \"QM$STATEMENT\"",
                     nullptr, nullptr, nullptr);
    }
}

void TSessionState::Commit() {
    if (connection_->InTransaction()) {
        Db().Exec("COMMIT");
    }
}

void TSessionState::Rollback() {
    if (connection_->InTransaction()) {
        Db().Exec("ROLLBACK");
    }
}

void TSessionState::RunDdl(const std::function<void()>& work, bool withoutForeignKeys) {
    Commit();
    // Switched before BEGIN because SQLite ignores foreign_keys changes inside a transaction.
    if (withoutForeignKeys) {
        Db().Exec("PRAGMA foreign_keys = OFF");
    }
    // Declared before BEGIN, so its destructor turns enforcement back on after the COMMIT or
    // ROLLBACK, on success and on a throw alike.
    struct TForeignKeys {
        TSqliteConnection& Db;
        bool Restore;
        ~TForeignKeys() {
            if (Restore) {
                sqlite3_exec(Db.Handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
            }
        }
    } foreignKeys{Db(), withoutForeignKeys};
    Db().Exec("BEGIN");
    // While set, NextValue hands the sequence cache this connection's database.
    inDdl_ = true;
    try {
        // The catalog's write lock first: DDL of several sessions queues here
        // instead of deadlocking over schema files.
        Db().Exec("UPDATE main.qm_counters SET value = value WHERE 0");
        work();
        Db().Exec("COMMIT");
        inDdl_ = false;
        // Bumped on both paths, so dictionary data cached during the work is dropped whether it
        // committed or not.
        CatalogChanged();
    } catch (...) {
        inDdl_ = false;
        CatalogChanged();
        sqlite3_exec(Db().Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

double TSessionState::NextValue(const std::string& owner, const std::string& name) {
    return sequences_->NextValue(owner, name, inDdl_ ? &Db() : nullptr);
}

TOracleValue TSessionState::CallStoredFunction(const std::vector<std::string>& name,
                                               const std::vector<TOracleValue>& arguments) {
    if (!storedFunctionCaller_) {
        // With no caller installed, the base TFunctionSession answers.
        return TFunctionSession::CallStoredFunction(name, arguments);
    }
    return storedFunctionCaller_(name, arguments);
}

void TSessionState::RunTableTrigger(const TObjectRecord& trigger, TTriggerRow& row) {
    if (!tableTriggerRunner_) {
        throw NotSupported("triggers on tables without PL/SQL");
    }
    // The depth counts nested trigger bodies and is restored on a throw too, so InDmlTrigger turns
    // false once the outermost body ends.
    ++dmlTriggerDepth_;
    try {
        tableTriggerRunner_(trigger, row);
    } catch (...) {
        --dmlTriggerDepth_;
        throw;
    }
    --dmlTriggerDepth_;
}

void TSessionState::PushMutating(int64_t objectId, std::string name) {
    // A stack: each push needs a matching PopMutating, and MutatingName returns the oldest entry
    // with that id.
    mutating_.emplace_back(objectId, std::move(name));
}

void TSessionState::PopMutating() {
    mutating_.pop_back();
}

std::string TSessionState::MutatingName(int64_t objectId) const {
    for (const auto& [id, name] : mutating_) {
        if (id == objectId) {
            return name;
        }
    }
    return {};
}

double TSessionState::CurrentValue(const std::string& owner, const std::string& name) {
    return sequences_->CurrentValue(owner, name);
}

}  // namespace quillmark::sandbox
