// A session with an Oracle database. The engine and the application talk to
// this class only; each driver (the embedded sandbox, the Oracle Call
// Interface, the scripted test driver) derives from it and implements the
// protected Do* members. The public members add what is the same for every
// driver: the connect-string split, the connection checks, the caching of the
// audit session id and the ordering of the alias list.
//
// Statement objects (TOracleQuery, TOracleDataSet) run their statements
// through the session they are given, which must outlive them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "oracle/CallRunner.h"
#include "oracle/ConnectString.h"
#include "oracle/LobLocator.h"
#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"

namespace quillmark {

class TOracleSession {
public:
    TOracleSession() = default;
    TOracleSession(const TOracleSession&) = delete;
    TOracleSession& operator=(const TOracleSession&) = delete;
    virtual ~TOracleSession() = default;

    // Logon fields, used by the next LogOn.
    const std::string& LogonUsername() const { return logonUsername_; }
    void SetLogonUsername(std::string username) { logonUsername_ = std::move(username); }
    const std::string& LogonPassword() const { return logonPassword_; }
    void SetLogonPassword(std::string password) { logonPassword_ = std::move(password); }
    const std::string& LogonDatabase() const { return logonDatabase_; }
    void SetLogonDatabase(std::string database) { logonDatabase_ = std::move(database); }
    TConnectMode ConnectMode() const { return connectMode_; }
    void SetConnectMode(TConnectMode mode) { connectMode_ = mode; }
    // The four logon fields at once: user name, password, database and mode.
    void SetLogon(const TConnectString& logon);
    TConnectString Logon() const {
        return TConnectString{logonUsername_, logonPassword_, logonDatabase_, connectMode_};
    }

    // Logs on with the logon fields, logging off first when connected. A user
    // name holding a whole connect string (SplitConnectString) is split first:
    // the user name is replaced by its user part, the password and database by
    // its non-empty parts and the mode by a mode other than NORMAL; the other
    // fields stay. Then AfterLogOn is raised.
    void LogOn();
    // Ends the session; nothing happens when not connected.
    void LogOff();
    bool Connected() const { return DoConnected(); }
    // Raised after every successful LogOn.
    std::function<void(TOracleSession&)> AfterLogOn;
    // The warning of the last logon (a password about to expire); empty when none.
    const std::string& LogonWarning() const { return logonWarning_; }

    // Changes the password of a user; needs no connection, so it also serves
    // an expired password. When User is the logon user name (ASCII case
    // ignored) the logon password becomes the new one.
    void ChangePassword(std::string_view username, std::string_view oldPassword,
                        std::string_view newPassword);
    // Changes the logon user's password from the logon password.
    void ChangePassword(std::string_view newPassword);

    // The operations below raise NotConnectedError() when not connected.
    void Commit();
    // The server's version banner («Oracle Database 10g Enterprise Edition
    // Release 10.2.0.1.0 - Production»).
    std::string ServerVersion();
    // Sets the client info through DBMS_APPLICATION_INFO.
    void SetClientInfo(std::string_view clientInfo);
    // USERENV('SESSIONID'), read once per connection.
    const std::string& AuditSessionId();
    // DBMS_OUTPUT.ENABLE(buffer_size => BufferSize).
    void EnableDbmsOutput(int bufferSize);
    // DBMS_OUTPUT.GET_LINE: the next line (status 0), or nothing (status 1).
    std::optional<std::string> DbmsOutputGetLine();

    // The database aliases the client knows: upper case, each once, sorted.
    std::vector<std::string> DatabaseAliases() const;

    // A new session of the same driver, not connected, with empty logon fields.
    std::unique_ptr<TOracleSession> CreateSession() const { return DoCreateSession(); }
    // A new null locator of this session (see TLobLocator).
    std::shared_ptr<TLobLocator> CreateLobLocator(TLobType lobType) {
        return DoCreateLobLocator(lobType);
    }
    // Interrupts the server call running on another thread; that call then
    // fails with ORA-01013. Does nothing when no call runs.
    void Break() { DoBreak(); }

    // The runner of the server calls: logon, logoff, password change,
    // commit, the server's version, client info, audit id, DBMS_OUTPUT,
    // statements and the fetches of the cursors made while it is set. None
    // (the default): on the calling thread. Changed only while no call runs.
    void SetCallRunner(std::shared_ptr<TCallRunner> runner) { callRunner_ = std::move(runner); }
    const std::shared_ptr<TCallRunner>& CallRunner() const { return callRunner_; }

protected:
    // Connects with the logon fields (already split); may SetLogonWarning.
    virtual void DoLogOn() = 0;
    virtual void DoLogOff() = 0;
    virtual bool DoConnected() const = 0;
    virtual void DoChangePassword(std::string_view username, std::string_view oldPassword,
                                  std::string_view newPassword) = 0;
    virtual void DoCommit() = 0;
    virtual std::string DoServerVersion() = 0;
    virtual void DoSetClientInfo(std::string_view clientInfo) = 0;
    virtual std::string DoAuditSessionId() = 0;
    virtual void DoEnableDbmsOutput(int bufferSize) = 0;
    virtual std::optional<std::string> DoDbmsOutputGetLine() = 0;
    // In any order and case, repetitions allowed.
    virtual std::vector<std::string> DoDatabaseAliases() const = 0;
    virtual std::unique_ptr<TOracleSession> DoCreateSession() const = 0;
    virtual std::shared_ptr<TLobLocator> DoCreateLobLocator(TLobType lobType) = 0;
    // Runs one statement. Text is final: its lines joined by LF, substitution
    // variables pasted. Binds are the bind variables declared on the statement
    // object; the driver binds those the text names and stores the values the
    // statement assigns to them in Value. Errors are raised as EOracleError,
    // with the error line and position when the server names them.
    virtual std::unique_ptr<TOracleCursor> DoExecute(std::string_view text,
                                                     std::vector<TOracleVariable>& binds) = 0;
    // Runs one statement as an autonomous transaction (statement objects:
    // TOracleQuery::ExecuteAutonomous): in a transaction of its own,
    // committed when the statement succeeds, while the session's own
    // transaction is neither committed nor rolled back, and a later rollback
    // of that transaction does not undo it. Text and Binds as for DoExecute.
    // The default runs it on a second session of the same logon, made at the
    // first such statement and kept until this session logs off or on again,
    // and commits that session; when either fails, the second session is
    // logged off, its work rolled back.
    virtual std::unique_ptr<TOracleCursor> DoExecuteAutonomous(std::string_view text,
                                                               std::vector<TOracleVariable>& binds);
    // May be called from another thread than the running call's.
    virtual void DoBreak() = 0;

    void SetLogonWarning(std::string warning) { logonWarning_ = std::move(warning); }

    // For sessions that pass their work on to another session (a driver they
    // hold): runs a statement on Target as a statement object would.
    static std::unique_ptr<TOracleCursor> ExecuteOn(TOracleSession& target, std::string_view text,
                                                    std::vector<TOracleVariable>& binds) {
        return target.Execute(text, binds);
    }
    // The same for a statement run as an autonomous transaction.
    static std::unique_ptr<TOracleCursor> ExecuteAutonomousOn(TOracleSession& target,
                                                              std::string_view text,
                                                              std::vector<TOracleVariable>& binds) {
        return target.ExecuteAutonomous(text, binds);
    }

private:
    friend class TOracleStatement;

    std::unique_ptr<TOracleCursor> Execute(std::string_view text,
                                           std::vector<TOracleVariable>& binds);
    std::unique_ptr<TOracleCursor> ExecuteAutonomous(std::string_view text,
                                                     std::vector<TOracleVariable>& binds);
    // A cursor whose fetches go through the call runner, when there is one.
    std::unique_ptr<TOracleCursor> ThroughCallRunner(std::unique_ptr<TOracleCursor> cursor);
    // Logs the second session of DoExecuteAutonomous off and forgets it.
    void DropAutonomousSession() noexcept;
    void CheckConnected() const;

    // Function() through the call runner, when there is one.
    template <class TFunction>
    auto RunCall(TFunction&& function) {
        using TResult = decltype(function());
        if (!callRunner_) {
            return function();
        }
        if constexpr (std::is_void_v<TResult>) {
            callRunner_->Run(function);
        } else {
            std::optional<TResult> result;
            callRunner_->Run([&] { result.emplace(function()); });
            return std::move(*result);
        }
    }

    std::string logonUsername_;
    std::string logonPassword_;
    std::string logonDatabase_;
    TConnectMode connectMode_ = cmNormal;
    std::string logonWarning_;
    std::optional<std::string> auditSessionId_;
    std::shared_ptr<TCallRunner> callRunner_;
    // The second session of the same logon (DoExecuteAutonomous); null until used.
    std::unique_ptr<TOracleSession> autonomous_;
};

}  // namespace quillmark
