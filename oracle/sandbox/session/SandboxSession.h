// The embedded sandbox database as a driver of the session interface. The
// logon database names the sandbox ("SANDBOX", "SANDBOX:/dir",
// "SANDBOX:MEMORY"); the first logon of a user name creates that user with
// the given password. Sessions made by CreateSession share a memory sandbox.
//
//   TSandboxSession session;
//   session.SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
//   session.LogOn();
//   TOracleQuery query(&session);
//   query.SetSQL("SELECT * FROM dual");
//   query.Execute();
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "oracle/OracleSession.h"
#include "oracle/sandbox/sql/TextShape.h"

namespace quillmark::sandbox::plsql {
struct TPlSqlSessionState;
}  // namespace quillmark::sandbox::plsql

namespace quillmark::sandbox {

class TSandboxStore;
class TSessionState;
class TSandboxResolver;
class TSandboxConnection;
class TStatisticCounters;
class TSessionLobWriter;
class TPlSqlRunner;
class TAutonomousWrites;

class TSandboxSession : public TOracleSession {
public:
    TSandboxSession();
    ~TSandboxSession() override;

    // How long a statement waits for another session's lock before it
    // fails with ORA-00054 (10 seconds at first).
    void SetLockTimeout(int milliseconds);

protected:
    void DoLogOn() override;
    void DoLogOff() override;
    bool DoConnected() const override;
    void DoChangePassword(std::string_view username, std::string_view oldPassword,
                          std::string_view newPassword) override;
    void DoCommit() override;
    std::string DoServerVersion() override;
    void DoSetClientInfo(std::string_view clientInfo) override;
    std::string DoAuditSessionId() override;
    void DoEnableDbmsOutput(int bufferSize) override;
    std::optional<std::string> DoDbmsOutputGetLine() override;
    std::vector<std::string> DoDatabaseAliases() const override;
    std::unique_ptr<TOracleSession> DoCreateSession() const override;
    std::shared_ptr<TLobLocator> DoCreateLobLocator(TLobType lobType) override;
    std::unique_ptr<TOracleCursor> DoExecute(std::string_view text,
                                             std::vector<TOracleVariable>& binds) override;
    // Inside the session's own connection (TAutonomousWrites): a second
    // connection would wait for the locks of the session's open transaction.
    std::unique_ptr<TOracleCursor> DoExecuteAutonomous(
        std::string_view text, std::vector<TOracleVariable>& binds) override;
    void DoBreak() override;

private:
    // The memory sandbox the sessions of one family share.
    struct TFamily {
        std::mutex Mutex;
        std::shared_ptr<TSandboxStore> MemoryStore;
    };

    explicit TSandboxSession(std::shared_ptr<TFamily> family);
    std::shared_ptr<TSandboxStore> OpenStore(std::string_view database);
    // One call: Work (Interruptible), then the autonomous writes settle.
    template <typename TWork>
    std::unique_ptr<TOracleCursor> Call(std::string_view text, std::vector<TOracleVariable>& binds,
                                        TWork&& work);
    // Work while Break may interrupt it, counted in the statistics.
    template <typename TWork>
    std::unique_ptr<TOracleCursor> Interruptible(std::string_view text,
                                                 std::vector<TOracleVariable>& binds, TWork& work);
    // Settles the autonomous writes; their SQLite errors mapped.
    void SettleAutonomousWrites();
    std::unique_ptr<TOracleCursor> Run(std::string_view text, std::vector<TOracleVariable>& binds);
    // Adds what one call sent, received and did to the session's statistics.
    void CountCall(std::string_view text, const std::vector<TOracleVariable>& binds,
                   const TOracleCursor* cursor);
    // PL/SQL of the session: blocks and calls, stored functions that statements call.
    TPlSqlRunner PlSql();

    std::shared_ptr<TFamily> family_;
    // Serialises the calls of threads sharing the session; Break does not take it.
    mutable std::recursive_mutex mutex_;
    std::unique_ptr<TSessionState> state_;
    std::unique_ptr<TSandboxResolver> resolver_;
    // The buffers of the last INSERT's text shape, kept for the next one.
    TTextShape shapeBuffers_;
    std::shared_ptr<TStatisticCounters> statistics_;
    // Held here only: the locators of a session that logged off write nowhere.
    std::shared_ptr<TSessionLobWriter> lobWriter_;
    int64_t pageSize_ = 4096;
    // PL/SQL's state of the session (package variables); made on first use.
    std::unique_ptr<plsql::TPlSqlSessionState> plsql_;
    // Made at logon.
    std::unique_ptr<TAutonomousWrites> autonomous_;
    int lockTimeoutMs_ = 10000;
    // Read without the call lock: a long call on another thread does not
    // block the question whether the session is connected.
    std::atomic<bool> connected_ = false;
    // The connection of the call in progress, for Break from another thread.
    std::mutex breakMutex_;
    TSandboxConnection* running_ = nullptr;
};

}  // namespace quillmark::sandbox
