// A fake Oracle session for tests. A test states what each statement returns
// (On, OnMatching, Otherwise) and afterwards reads what was run (Executed,
// Calls). It starts logged off; LogOn always succeeds unless a failure is queued.
//
//   TScriptedSession session;
//   session.On("SELECT ename FROM emp").Columns({{"ENAME"}}).Row({"KING"}).FunctionCode(4);
//   session.On("BEGIN :n := 42; END;").Assigns("N", 42).FunctionCode(34);
//   session.LogOn();
//   ... run the code under test ...
//   EXPECT_EQ(session.ExecutedSql(), (std::vector<std::string>{"SELECT ename FROM emp"}));
//
// Sessions made by CreateSession share the script and the records; Id tells
// them apart (0 for the first).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleSession.h"
#include "tests/support/ScriptedLob.h"
#include "tests/support/ScriptedReply.h"

namespace quillmark {

// One statement the scripted session received.
struct TExecutedStatement {
    int SessionId = 0;
    // As the session got it: lines joined by LF, substitution variables pasted.
    std::string Sql;
    // The bind variables as bound, before the statement ran.
    std::vector<TOracleVariable> Binds;

    // The value bound to Name (with or without ":", any case); raises
    // std::out_of_range when the statement has no such bind.
    const TOracleValue& Bind(std::string_view name) const;
};

struct TScriptState;

class TScriptedSession : public TOracleSession {
public:
    TScriptedSession();
    ~TScriptedSession() override;

    // The reply to a statement whose text, with line breaks made LF and blanks
    // trimmed at both ends, equals Sql so treated. Calling On again with the
    // same text adds a reply for the next execution; the last reply serves
    // every execution after it.
    TScriptedReply& On(std::string_view sql);
    // The same for every statement the regular expression (ECMAScript) matches
    // as a whole; "." does not match a line break. Exact texts are tried
    // first, then the patterns in the order given.
    TScriptedReply& OnMatching(std::string_view pattern);
    // The reply to every other statement (the same reply at every call).
    // Without it such a statement raises std::logic_error naming it.
    TScriptedReply& Otherwise();

    // The next LogOn fails with this error (queued: one failure per call).
    void FailNextLogOn(std::string message, int code);
    void FailNextChangePassword(std::string message, int code);
    // The logon warning of every following LogOn.
    void SetLogOnWarning(std::string warning);
    void SetServerVersion(std::string banner);
    void SetAuditSessionId(std::string id);
    void SetDatabaseAliases(std::vector<std::string> aliases);

    int Id() const { return id_; }
    // The records below are read while no statement runs (after a threaded
    // query's WaitForThread or BreakThread).
    // Every statement received, by every session sharing the script.
    const std::vector<TExecutedStatement>& Executed() const;
    // Their texts only.
    std::vector<std::string> ExecutedSql() const;
    // Every call but DbmsOutputGetLine, in order, by every session sharing the
    // script: "LogOn SCOTT/TIGER@ORCL", "LogOn SYS/X@DB AS SYSDBA", "LogOff",
    // "Commit", "ChangePassword SCOTT OLD NEW", "ServerVersion",
    // "AuditSessionId", "SetClientInfo Quillmark", "EnableDbmsOutput 1000",
    // "Execute <text>", "Break". Calls of a session other than the first
    // begin with "#" and its Id and a space: "#1 Commit".
    const std::vector<std::string>& Calls() const;
    std::string ClientInfo() const;
    // The buffer size DBMS_OUTPUT was last enabled with in this session.
    std::optional<int> DbmsOutputBufferSize() const;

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
    void DoBreak() override;

private:
    TScriptedSession(std::shared_ptr<TScriptState> state, int id);
    void Log(const std::string& call) const;

    // The script and the records, shared with the sessions made by
    // CreateSession; its mutex also guards the members below.
    std::shared_ptr<TScriptState> state_;
    int id_;
    bool connected_ = false;
    std::string clientInfo_;
    std::optional<int> dbmsOutputBufferSize_;
    std::deque<std::string> dbmsOutput_;
    bool breakRequested_ = false;
    std::condition_variable breakSignal_;
};

// Readable values in GoogleTest messages.
void PrintTo(const TOracleValue& value, std::ostream* out);

}  // namespace quillmark
