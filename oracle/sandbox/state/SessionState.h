// What the parts of a sandbox session share while it is logged on: who is
// connected, the connection and dictionary, the sequence cache, the
// DBMS_OUTPUT buffer and the transaction rules (DML opens a transaction,
// DDL commits before and after itself). It also answers the SQL functions'
// questions about the session (USER, SYS_CONTEXT, SYSDATE, NEXTVAL, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oracle/sandbox/catalog/SandboxCatalog.h"
#include "oracle/sandbox/catalog/SandboxConnection.h"
#include "oracle/sandbox/catalog/SequenceCache.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/state/DbmsOutput.h"
#include "oracle/sandbox/state/DdlEvent.h"
#include "oracle/sandbox/state/StatementCache.h"
#include "oracle/sandbox/state/TableTriggers.h"
#include "oracle/sandbox/state/TriggerRow.h"
#include "oracle/sandbox/types/SandboxLob.h"

namespace quillmark::sandbox {

class TSessionState : public TFunctionSession {
public:
    // Opens the connection (the catalog is created when new). The session
    // has no user until SetIdentity.
    explicit TSessionState(std::shared_ptr<TSandboxStore> store);
    ~TSessionState() override;

    TSandboxConnection& Connection() { return *connection_; }
    TSqliteConnection& Db() { return connection_->Db(); }
    TSandboxCatalog& Catalog() { return *catalog_; }
    TSequenceCache& Sequences() { return *sequences_; }
    TDbmsOutput& Output() { return output_; }
    TStatementCache& Statements() { return statements_; }

    void SetIdentity(const std::string& user, int64_t userId, int64_t sid, int64_t audsid);
    const std::string& User() const { return user_; }
    const std::string& Schema() const { return schema_; }
    void SetSchema(std::string schema) { schema_ = std::move(schema); }
    int64_t Sid() const { return sid_; }
    int64_t AudSid() const { return audsid_; }
    void SetClientInfo(std::string clientInfo) { clientInfo_ = std::move(clientInfo); }
    void SetModule(std::string module) { module_ = std::move(module); }
    void SetAction(std::string action) { action_ = std::move(action); }

    // Called at the start of every statement.
    void BeginStatement();
    // Changes whenever the dictionary may have changed: after DDL of this
    // session and when another connection committed to the catalog. What
    // is cached from the dictionary is valid for one generation.
    uint64_t CatalogGeneration() const { return catalogGeneration_; }
    void CatalogChanged() { ++catalogGeneration_; }

    // Whether the connection's page cache counters hold only what the
    // session's calls did since the last call took them: work on the
    // connection outside the calls (logon, commit, password change, LOB
    // writes) marks them as holding other work, to be cleared first.
    bool PageCountsTaken() const { return pageCountsTaken_; }
    void SetPageCountsTaken(bool taken) { pageCountsTaken_ = taken; }

    // DML: opens a transaction when none is open.
    void EnsureTransaction();
    // Changes with every transaction EnsureTransaction opens.
    uint64_t TransactionSerial() const { return transactionSerial_; }
    // What writes the LOB columns of the locators this session fetches.
    void SetLobWriter(std::weak_ptr<TLobColumnWriter> writer) { lobWriter_ = std::move(writer); }
    const std::weak_ptr<TLobColumnWriter>& LobWriter() const { return lobWriter_; }
    // The savepoint that makes one DML statement undone on its own.
    void BeginStatementSavepoint();
    void ReleaseStatementSavepoint();
    void RollbackStatementSavepoint();
    void Commit();
    void Rollback();
    // Runs Work as DDL: the open transaction is committed first, then Work
    // runs in a transaction of its own that is committed, or rolled back
    // when Work raises. WithoutForeignKeys switches SQLite's foreign key
    // enforcement off meanwhile (for tables that are rebuilt).
    void RunDdl(const std::function<void()>& work, bool withoutForeignKeys = false);
    bool InDdl() const { return inDdl_; }
    // The DDL whose trigger body is running (null when none runs): its
    // event attributes, and what the body may not do (DDL, COMMIT).
    const TDdlEvent* DdlEvent() const { return ddlEvent_; }
    void SetDdlEvent(const TDdlEvent* event) { ddlEvent_ = event; }

    // The triggers on tables and views, for the statements that fire them.
    TTableTriggers& TableTriggers() { return *tableTriggers_; }
    // Who runs the body of a trigger on a table or view for a row (or for
    // the statement: a row without columns).
    using TTableTriggerRunner = std::function<void(const TObjectRecord&, TTriggerRow&)>;
    void SetTableTriggerRunner(TTableTriggerRunner runner) {
        tableTriggerRunner_ = std::move(runner);
    }
    void RunTableTrigger(const TObjectRecord& trigger, TTriggerRow& row);
    // While a trigger on a table or view runs: its body may not end the
    // transaction (ORA-04092).
    bool InDmlTrigger() const { return dmlTriggerDepth_ > 0; }
    // While row triggers run, the table their statement changes is
    // mutating: statements of the triggers may not read or change it
    // (ORA-04091). MutatingName is OWNER.NAME, empty when the table is not.
    void PushMutating(int64_t objectId, std::string name);
    void PopMutating();
    std::string MutatingName(int64_t objectId) const;
    bool AnyMutating() const { return !mutating_.empty(); }

    // ---- TFunctionSession ----
    std::string SessionUser() const override { return user_; }
    std::string CurrentSchema() const override { return schema_; }
    int64_t UserId() const override { return userId_; }
    int64_t AuditSessionId() const override { return audsid_; }
    int64_t SessionSid() const override { return sid_; }
    std::string ClientInfo() const override { return clientInfo_; }
    std::string Module() const override { return module_; }
    std::string Action() const override { return action_; }
    TDateTime StatementTime() const override;
    double NextValue(const std::string& owner, const std::string& name) override;
    double CurrentValue(const std::string& owner, const std::string& name) override;
    TOracleValue CallStoredFunction(const std::vector<std::string>& name,
                                    const std::vector<TOracleValue>& arguments) override;
    // Who runs the stored functions that statements call.
    using TStoredFunctionCaller = std::function<TOracleValue(const std::vector<std::string>&,
                                                             const std::vector<TOracleValue>&)>;
    void SetStoredFunctionCaller(TStoredFunctionCaller caller) {
        storedFunctionCaller_ = std::move(caller);
    }
    const TNlsSettings& Nls() const override { return nls_; }
    bool BreakRequested() const override { return connection_->BreakRequested(); }
    TNlsSettings& MutableNls() { return nls_; }

private:
    std::unique_ptr<TSandboxConnection> connection_;
    std::unique_ptr<TSandboxCatalog> catalog_;
    std::unique_ptr<TSequenceCache> sequences_;
    TDbmsOutput output_;
    TNlsSettings nls_;
    TStatementCache statements_;
    std::string user_;
    std::string schema_;
    int64_t userId_ = 0;
    int64_t sid_ = 0;
    int64_t audsid_ = 0;
    std::string clientInfo_;
    std::string module_;
    std::string action_;
    // Taken when a statement first asks for it, then the same for the statement.
    mutable std::optional<TDateTime> statementTime_;
    bool inDdl_ = false;
    bool pageCountsTaken_ = false;
    const TDdlEvent* ddlEvent_ = nullptr;
    std::unique_ptr<TTableTriggers> tableTriggers_;
    TTableTriggerRunner tableTriggerRunner_;
    int dmlTriggerDepth_ = 0;
    std::vector<std::pair<int64_t, std::string>> mutating_;
    uint64_t catalogGeneration_ = 0;
    uint64_t transactionSerial_ = 0;
    std::weak_ptr<TLobColumnWriter> lobWriter_;
    int64_t dataVersion_ = -1;
    std::unique_ptr<TSqliteStatement> dataVersionQuery_;
    std::unique_ptr<TSqliteStatement> savepoint_;
    std::unique_ptr<TSqliteStatement> release_;
    TStoredFunctionCaller storedFunctionCaller_;
};

}  // namespace quillmark::sandbox
