/*
 * The sandbox's session driver. Logon opens a store: a file sandbox opens its own each time, while
 * the memory one is shared by a family. It checks or creates the user inside one catalog write
 * transaction, then builds the session state, resolver, LOB writer and the hooks that call into
 * PL/SQL, and publishes them all at once. Every call takes the call mutex. DoExecute marks the
 * connection running so DoBreak on another thread can interrupt it, meters and counts the call,
 * and turns SQLite errors into Oracle ones. Run picks a runner by statement class, with a short
 * way for INSERT texts whose shape ran before. Logoff tears the pieces down and rolls back open
 * work.
 */
#include "oracle/sandbox/session/SandboxSession.h"

#include "base/AsciiText.h"
#include "oracle/sandbox/catalog/CatalogSchema.h"
#include "oracle/sandbox/catalog/PasswordHash.h"
#include "oracle/sandbox/catalog/SandboxLocation.h"
#include "oracle/sandbox/catalog/SandboxStore.h"
#include "oracle/sandbox/ddl/DdlRunner.h"
#include "oracle/sandbox/ddl/ViewDdl.h"
#include "oracle/sandbox/plan/ExplainPlan.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlRunner.h"
#include "oracle/sandbox/session/QueryRunner.h"
#include "oracle/sandbox/session/SessionLobWriter.h"
#include "oracle/sandbox/session/TransactionRunner.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/sql/TextShape.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/sqlite/SessionStatistics.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"
#include "oracle/sandbox/types/SandboxLob.h"

namespace quillmark::sandbox {

namespace {

// A valid name has 1 to 128 characters, starts with an uppercase letter and holds only uppercase
// letters, digits, _, $ and #. DoLogOn upper-cases first, so "scott" passes as "SCOTT" while "1X"
// or "A-B" fail.
bool IsValidUserName(const std::string& name) {
    if (name.empty() || name.size() > 128 || !(name[0] >= 'A' && name[0] <= 'Z')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
    });
}

// Whether the first word of Text (after blanks) is INSERT.
bool StartsWithInsert(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && ascii::IsBlank(text[start])) {
        ++start;
    }
    constexpr std::string_view kInsert = "INSERT";
    // substr clamps at the end of the text, so a short or all-blank text yields a shorter piece
    // instead of throwing std::out_of_range.
    return ascii::SameText(text.substr(start, kInsert.size()), kInsert);
}

EOracleError InvalidLogon() {
    // ORA-01017 serves both a malformed name and a wrong password, so the message does not tell
    // which one was wrong.
    return OraError(1017, "invalid username/password; logon denied");
}

// Runs Work in a write transaction of the catalog alone (logon, password change).
template <typename TWork>
void InCatalogTransaction(TSessionState& state, TWork&& work) {
    TSqliteConnection& db = state.Db();
    // BEGIN IMMEDIATE takes the write lock before the work reads anything, so the work's lookups
    // and writes run under one lock instead of upgrading from a read lock midway.
    db.Exec("BEGIN IMMEDIATE");
    try {
        work();
        db.Exec("COMMIT");
    } catch (...) {
        // The raw sqlite3_exec ignores its result, so a failing ROLLBACK cannot replace the
        // exception that is rethrown.
        sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Checks a user's password; an unset password (a user made by the first
// initialisation, SYS and SYSTEM) is set by the first logon.
void CheckPassword(TSandboxCatalog& catalog, const TUserRecord& user, const std::string& password) {
    // An empty digest means no password was ever set: the first password given becomes the user's
    // password without any check.
    if (user.Digest.empty()) {
        catalog.SetPassword(user.Name, password);
        return;
    }
    if (PasswordDigest(user.Salt, password) != user.Digest) {
        throw InvalidLogon();
    }
}

}  // namespace

// A session made this way gets a family of its own; only sessions made by DoCreateSession share a
// family and its memory store.
TSandboxSession::TSandboxSession() : TSandboxSession(std::make_shared<TFamily>()) {}

TSandboxSession::TSandboxSession(std::shared_ptr<TFamily> family) : family_(std::move(family)) {}

TSandboxSession::~TSandboxSession() {
    try {
        // DoLogOff returns at once when there is no state, so destroying a session that never
        // logged on does nothing.
        DoLogOff();
    } catch (...) {
        // Nothing can be reported from a destructor; the files stay consistent.
    }
}

void TSandboxSession::SetLockTimeout(int milliseconds) {
    std::lock_guard lock(mutex_);
    lockTimeoutMs_ = milliseconds;
    if (state_) {
        // A live connection takes the new timeout now; otherwise DoLogOn applies lockTimeoutMs_ to
        // the next connection it opens.
        state_->Connection().SetLockTimeout(milliseconds);
    }
}

std::shared_ptr<TSandboxStore> TSandboxSession::OpenStore(std::string_view database) {
    // No database named: the default sandbox.
    const auto location = ParseSandboxLocation(
        ascii::Trim(database).empty() ? std::string_view("SANDBOX") : database);
    if (!location) {
        throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    }
    // File sandboxes open a fresh store for each call. The memory store is made once per family
    // under the family mutex, so every session of the family sees the same memory data.
    if (location->Kind != TSandboxKind::Memory) {
        return TSandboxStore::Open(*location);
    }
    std::lock_guard lock(family_->Mutex);
    if (!family_->MemoryStore) {
        family_->MemoryStore = TSandboxStore::Open(*location);
    }
    return family_->MemoryStore;
}

void TSandboxSession::DoLogOn() {
    std::lock_guard lock(mutex_);
    // The new state stays local until the end, so a logon that throws leaves state_ and connected_
    // as they were.
    auto state = std::make_unique<TSessionState>(OpenStore(LogonDatabase()));
    state->Connection().SetLockTimeout(lockTimeoutMs_);
    TSandboxCatalog& catalog = state->Catalog();
    std::string user;
    int64_t userId = 0;
    int64_t sid = 0;
    int64_t audsid = 0;
    try {
        InCatalogTransaction(*state, [&] {
            // SYSDBA and SYSOPER skip every name and password check below.
            if (ConnectMode() != cmNormal) {
                // SYSDBA and SYSOPER connect as SYS, as the owner of the files.
                user = "SYS";
            } else {
                user = ascii::Upper(ascii::Trim(LogonUsername()));
                if (!IsValidUserName(user)) {
                    throw InvalidLogon();
                }
                if (LogonPassword().empty()) {
                    throw OraError(1005, "null password given; logon denied");
                }
                if (user == "SYS") {
                    throw OraError(28009, "connection as SYS should be as SYSDBA or SYSOPER");
                }
                // An unknown user is created with the given password, so the first logon of a name
                // always succeeds.
                const auto record = catalog.FindUser(user);
                if (!record) {
                    catalog.CreateUser(user, LogonPassword());
                } else {
                    // The password is checked before the status, so a wrong password reports
                    // ORA-01017 even for a locked account. LOCKED may appear anywhere in Status,
                    // while EXPIRED must start it.
                    CheckPassword(catalog, *record, LogonPassword());
                    if (record->Status.find("LOCKED") != std::string::npos) {
                        throw OraError(28000, "the account is locked");
                    }
                    if (record->Status.rfind("EXPIRED", 0) == 0) {
                        throw OraError(28001, "the password has expired");
                    }
                }
            }
            // The user is looked up again because a user created just above has no record in hand.
            // SID and AUDSID are drawn inside the same write transaction that registers the
            // session row.
            userId = catalog.FindUser(user)->Id;
            sid = catalog.NextCounter("SID");
            audsid = catalog.NextCounter("AUDSID");
            catalog.RegisterSession(sid, audsid, user);
        });
    } catch (const ESqliteError& error) {
        // SQLite failures of the logon transaction, such as a busy catalog, become Oracle errors
        // with no constraint context.
        throw MapSqliteError(error, TErrorContext{});
    }
    state->SetIdentity(user, userId, sid, audsid);
    state->Connection().AttachSchema(user);
    {
        TSqliteStatement pageSize = state->Db().Prepare("PRAGMA main.page_size");
        if (pageSize.Step()) {
            pageSize_ = pageSize.Int64(0);
        }
    }
    statistics_ = RegisterSessionStatistics(state->Connection().Store()->Directory().string(), sid);
    resolver_ = std::make_unique<TSandboxResolver>(*state);
    // The lambda keeps a reference to the state object. It stays valid after the move into state_,
    // because moving the unique_ptr does not move the object.
    resolver_->SetViewRecompiler([this, &session = *state](const TObjectRecord& view) {
        TViewDdl(session, *resolver_, "").Recompile(view);
    });
    lobWriter_ = std::make_shared<TSessionLobWriter>(mutex_, *state);
    state->SetLobWriter(lobWriter_);
    // These hooks call PlSql(), so the PL/SQL session state is made only on the first trigger or
    // stored function call.
    state->SetTableTriggerRunner([this](const TObjectRecord& trigger, TTriggerRow& row) {
        PlSql().RunTableTrigger(trigger, row);
    });
    state->SetStoredFunctionCaller(
        [this](const std::vector<std::string>& name, const std::vector<TOracleValue>& arguments) {
            return PlSql().CallFunction(name, arguments);
        });
    state_ = std::move(state);
    // connected_ is set last, once every member it implies is in place.
    connected_ = true;
}

void TSandboxSession::DoLogOff() {
    std::lock_guard lock(mutex_);
    if (!state_) {
        return;
    }
    // connected_ is cleared first, so DoConnected answers false for the whole teardown.
    connected_ = false;
    std::unique_ptr<TSessionState> state = std::move(state_);
    resolver_.reset();
    // Detach runs before reset, so locators elsewhere that still hold the writer write nowhere
    // once the session is gone.
    lobWriter_->Detach();
    lobWriter_.reset();
    UnregisterSessionStatistics(state->Connection().Store()->Directory().string(), state->Sid());
    statistics_.reset();
    // Work not committed is rolled back, as when a session ends.
    state->Rollback();
    try {
        // One statement on its own: BEGIN IMMEDIATE would also wait for the
        // write locks of the attached schema files, which another session's
        // open transaction may hold for long.
        state->Catalog().UnregisterSession(state->Sid());
    } catch (const ESqliteError&) {
        // A session row left behind only shows in V$SESSION.
    }
}

bool TSandboxSession::DoConnected() const {
    return connected_;
}

void TSandboxSession::DoChangePassword(std::string_view username, std::string_view oldPassword,
                                       std::string_view newPassword) {
    std::lock_guard lock(mutex_);
    const std::string user = ascii::Upper(ascii::Trim(username));
    if (newPassword.empty()) {
        throw OraError(988, "missing or invalid password(s)");
    }
    std::unique_ptr<TSessionState> own;
    TSessionState* state = state_.get();
    // With no logon, a temporary state on the logon database serves the change and is destroyed on
    // return.
    if (state == nullptr) {
        own = std::make_unique<TSessionState>(OpenStore(LogonDatabase()));
        state = own.get();
    } else {
        // A password change is DDL: it ends the transaction.
        state->SetPageCountsTaken(false);
        // The page counts flag is cleared before the commit, as DoCommit does.
        state->Commit();
    }
    try {
        InCatalogTransaction(*state, [&] {
            TSandboxCatalog& catalog = state->Catalog();
            const auto record = catalog.FindUser(user);
            if (!record) {
                throw InvalidLogon();
            }
            // A user whose password was never set accepts any old password here.
            if (!record->Digest.empty() &&
                PasswordDigest(record->Salt, std::string(oldPassword)) != record->Digest) {
                throw OraError(28008, "invalid old password");
            }
            catalog.SetPassword(user, std::string(newPassword));
        });
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, TErrorContext{});
    }
}

void TSandboxSession::DoCommit() {
    std::lock_guard lock(mutex_);
    // A commit counts as one user call, one round trip and one user commit.
    statistics_->Add(TStatistic::UserCalls, 1);
    statistics_->Add(TStatistic::Roundtrips, 1);
    statistics_->Add(TStatistic::UserCommits, 1);
    state_->SetPageCountsTaken(false);
    try {
        state_->Commit();
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, TErrorContext{});
    }
}

std::string TSandboxSession::DoServerVersion() {
    return std::string(kServerBanner);
}

void TSandboxSession::DoSetClientInfo(std::string_view clientInfo) {
    std::lock_guard lock(mutex_);
    state_->SetClientInfo(std::string(clientInfo));
}

std::string TSandboxSession::DoAuditSessionId() {
    std::lock_guard lock(mutex_);
    return std::to_string(state_->AudSid());
}

void TSandboxSession::DoEnableDbmsOutput(int bufferSize) {
    std::lock_guard lock(mutex_);
    state_->Output().Enable(bufferSize);
}

std::optional<std::string> TSandboxSession::DoDbmsOutputGetLine() {
    std::lock_guard lock(mutex_);
    return state_->Output().GetLine();
}

std::vector<std::string> TSandboxSession::DoDatabaseAliases() const {
    return {"SANDBOX", "SANDBOX:MEMORY"};
}

std::unique_ptr<TOracleSession> TSandboxSession::DoCreateSession() const {
    // The new session shares only the family and a copy of the lock timeout; it has to log on by
    // itself.
    auto session = std::unique_ptr<TSandboxSession>(new TSandboxSession(family_));
    session->lockTimeoutMs_ = lockTimeoutMs_;
    return session;
}

std::shared_ptr<TLobLocator> TSandboxSession::DoCreateLobLocator(TLobType lobType) {
    return std::make_shared<TSandboxLob>(lobType);
}

std::unique_ptr<TOracleCursor> TSandboxSession::DoExecute(std::string_view text,
                                                          std::vector<TOracleVariable>& binds) {
    std::lock_guard lock(mutex_);
    {
        // running_ is set under breakMutex_, which is all DoBreak takes. A break from another
        // thread therefore sees either null or the connection of this call.
        std::lock_guard breakLock(breakMutex_);
        running_ = &state_->Connection();
        running_->SetRunning(true);
    }
    // The guard clears the running mark on every exit from DoExecute, including exceptions.
    struct TRunningGuard {
        TSandboxSession& session;
        ~TRunningGuard() {
            std::lock_guard breakLock(session.breakMutex_);
            session.running_->SetRunning(false);
            session.running_ = nullptr;
        }
    } guard{*this};
    try {
        // Both the failing and the succeeding path finish the meter, mark page counts taken and
        // count the call. A failed call is counted with no cursor, so only the call counters and
        // bytes received grow.
        TCallMeter meter(state_->Db().Handle(), state_->PageCountsTaken());
        std::unique_ptr<TOracleCursor> cursor;
        try {
            cursor = Run(text, binds);
        } catch (...) {
            meter.Finish(*statistics_, pageSize_);
            state_->SetPageCountsTaken(true);
            CountCall(text, binds, nullptr);
            throw;
        }
        meter.Finish(*statistics_, pageSize_);
        state_->SetPageCountsTaken(true);
        CountCall(text, binds, cursor.get());
        return cursor;
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, TErrorContext{});
    } catch (const EOracleError& error) {
        // An interrupted call reports the interruption, whatever failed first.
        if (state_->Connection().BreakRequested() && error.ErrorCode() != 1013) {
            throw CancelledError();
        }
        throw;
    }
}

std::unique_ptr<TOracleCursor> TSandboxSession::Run(std::string_view text,
                                                    std::vector<TOracleVariable>& binds) {
    // An INSERT of a text shape that ran before goes without tokenizing.
    // The shape's buffers serve the next statement again (a nested call
    // finds them taken and makes its own).
    TTextShape shape = std::move(shapeBuffers_);
    struct TKeepBuffers {
        TTextShape& Shape;
        TTextShape& Buffers;
        ~TKeepBuffers() { Buffers = std::move(Shape); }
    } keep{shape, shapeBuffers_};
    // Only text whose first word is INSERT tries the shape, and only when ReadTextShape can read
    // it against the schema.
    const bool shaped = StartsWithInsert(text) && ReadTextShape(text, state_->Schema(), shape);
    if (shaped) {
        // BeginStatement runs once: here for a shaped text, whether or not RunKnownShape returns a
        // cursor, and otherwise below.
        state_->BeginStatement();
        if (auto cursor = TQueryRunner(*state_, *resolver_).RunKnownShape(shape, binds)) {
            return cursor;
        }
    }
    const std::vector<TToken> tokens = Tokenize(text);
    // An empty or one-token text is rejected as ORA-00900 before classification.
    if (tokens.size() <= 1) {
        throw OraError(900, "invalid SQL statement");
    }
    const TStatementInfo info = ClassifyStatement(tokens);
    if (!shaped) {
        state_->BeginStatement();
    }
    TQueryRunner queries(*state_, *resolver_);
    switch (info.Class) {
        case TStatementClass::Query:
            return queries.RunQuery(tokens, binds);
        case TStatementClass::Dml:
            // The shape key goes to RunDml only when the shape was read, so later texts of that
            // shape can find the shared statement.
            return queries.RunDml(tokens, info, binds, shaped ? &shape.Key : nullptr);
        case TStatementClass::Lock:
            return queries.RunLock(tokens);
        case TStatementClass::Transaction:
            return TTransactionRunner(*state_).Run(tokens, info);
        case TStatementClass::Session:
            return TTransactionRunner(*state_).RunSessionStatement(tokens, info);
        case TStatementClass::Ddl:
        case TStatementClass::StoredCode:
            return TDdlRunner(*state_, *resolver_,
                              [this](const TObjectRecord& trigger, const TDdlEvent&) {
                                  PlSql().RunEventTrigger(trigger);
                              })
                .Run(text, tokens, info);
        case TStatementClass::PlSql:
            return PlSql().Run(text, tokens, info, binds);
        case TStatementClass::Explain:
            return TExplainRunner(*state_, *resolver_).Run(tokens);
        case TStatementClass::Unknown:
            break;
    }
    // Unknown falls through to ORA-00900, placed at the line and column of the first token.
    throw OraError(900, "invalid SQL statement", tokens[0].Line, tokens[0].Column);
}

void TSandboxSession::CountCall(std::string_view text, const std::vector<TOracleVariable>& binds,
                                const TOracleCursor* cursor) {
    TStatisticCounters& counters = *statistics_;
    counters.Add(TStatistic::UserCalls, 1);
    counters.Add(TStatistic::Roundtrips, 1);
    counters.Add(TStatistic::ParseCountTotal, 1);
    counters.Add(TStatistic::ExecuteCount, 1);
    // Bytes received are the text length plus the text form of each bind that is neither null nor
    // a LOB; for example, a 30-character text with bind value "42" counts 32.
    int64_t received = static_cast<int64_t>(text.size());
    for (const TOracleVariable& bind : binds) {
        if (!bind.Value.IsNull() && !bind.Value.IsLob()) {
            received += static_cast<int64_t>(bind.Value.AsText().size());
        }
    }
    counters.Add(TStatistic::BytesReceived, received);
    // Only sandbox cursors report bytes sent, rows and a function code; any other cursor adds
    // nothing more.
    const auto* result = dynamic_cast<const TSandboxCursor*>(cursor);
    if (result == nullptr) {
        return;
    }
    counters.Add(TStatistic::BytesSent, result->PayloadBytes());
    counters.Add(TStatistic::RowsProcessed,
                 result->Columns().empty() ? result->RowsProcessed() : result->PendingRows());
    // The function codes of COMMIT and ROLLBACK.
    if (result->FunctionCode() == 54) {
        counters.Add(TStatistic::UserCommits, 1);
    } else if (result->FunctionCode() == 55) {
        counters.Add(TStatistic::UserRollbacks, 1);
    }
}

TPlSqlRunner TSandboxSession::PlSql() {
    // Package state lives as long as the logon.
    if (!plsql_ || plsql_->Sid != state_->Sid()) {
        plsql_ = std::make_unique<plsql::TPlSqlSessionState>();
        plsql_->Sid = state_->Sid();
    }
    // SQL that PL/SQL runs goes straight to Run, not DoExecute, so it is neither metered nor
    // counted as a call of its own.
    return TPlSqlRunner(*state_, *resolver_, *plsql_,
                        [this](std::string_view sql, std::vector<TOracleVariable>& inner) {
                            return Run(sql, inner);
                        });
}

void TSandboxSession::DoBreak() {
    // DoBreak takes only breakMutex_, never mutex_, so it can run while another thread's DoExecute
    // holds the call lock.
    std::lock_guard breakLock(breakMutex_);
    if (running_ != nullptr) {
        running_->Break();
    }
}

}  // namespace quillmark::sandbox
