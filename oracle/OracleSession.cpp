#include "oracle/OracleSession.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

// A cursor whose fetches go through the call runner of its session.
class TRunnerCursor : public TOracleCursor {
public:
    TRunnerCursor(std::unique_ptr<TOracleCursor> cursor, std::shared_ptr<TCallRunner> runner)
        : cursor_(std::move(cursor)), runner_(std::move(runner)) {}

    int FunctionCode() const override { return cursor_->FunctionCode(); }
    int64_t RowsProcessed() const override { return cursor_->RowsProcessed(); }
    int WarningFlags() const override { return cursor_->WarningFlags(); }
    const std::vector<TColumnInfo>& Columns() const override { return cursor_->Columns(); }
    bool Fetch(TOracleRow& row) override {
        bool fetched = false;
        runner_->Run([&] { fetched = cursor_->Fetch(row); });
        return fetched;
    }

private:
    std::unique_ptr<TOracleCursor> cursor_;
    std::shared_ptr<TCallRunner> runner_;
};

}  // namespace

void TOracleSession::SetLogon(const TConnectString& logon) {
    logonUsername_ = logon.Username;
    logonPassword_ = logon.Password;
    logonDatabase_ = logon.Database;
    connectMode_ = logon.Mode;
}

void TOracleSession::LogOn() {
    LogOff();
    TConnectString parts = SplitConnectString(logonUsername_);
    logonUsername_ = std::move(parts.Username);
    if (!parts.Password.empty()) {
        logonPassword_ = std::move(parts.Password);
    }
    if (!parts.Database.empty()) {
        logonDatabase_ = std::move(parts.Database);
    }
    if (parts.Mode != cmNormal) {
        connectMode_ = parts.Mode;
    }
    logonWarning_.clear();
    auditSessionId_.reset();
    RunCall([this] {
        DropAutonomousSession();
        DoLogOn();
    });
    if (AfterLogOn) {
        AfterLogOn(*this);
    }
}

void TOracleSession::LogOff() {
    if (!DoConnected()) {
        return;
    }
    auditSessionId_.reset();
    RunCall([this] {
        DropAutonomousSession();
        DoLogOff();
    });
}

void TOracleSession::ChangePassword(std::string_view username, std::string_view oldPassword,
                                    std::string_view newPassword) {
    RunCall([&] { DoChangePassword(username, oldPassword, newPassword); });
    if (ascii::SameText(username, logonUsername_)) {
        logonPassword_ = std::string(newPassword);
    }
}

void TOracleSession::ChangePassword(std::string_view newPassword) {
    const std::string username = logonUsername_;
    const std::string oldPassword = logonPassword_;
    ChangePassword(username, oldPassword, newPassword);
}

void TOracleSession::Commit() {
    CheckConnected();
    RunCall([this] { DoCommit(); });
}

std::string TOracleSession::ServerVersion() {
    CheckConnected();
    return RunCall([this] { return DoServerVersion(); });
}

void TOracleSession::SetClientInfo(std::string_view clientInfo) {
    CheckConnected();
    RunCall([&] { DoSetClientInfo(clientInfo); });
}

const std::string& TOracleSession::AuditSessionId() {
    CheckConnected();
    if (!auditSessionId_) {
        auditSessionId_ = RunCall([this] { return DoAuditSessionId(); });
    }
    return *auditSessionId_;
}

void TOracleSession::EnableDbmsOutput(int bufferSize) {
    CheckConnected();
    RunCall([&] { DoEnableDbmsOutput(bufferSize); });
}

std::optional<std::string> TOracleSession::DbmsOutputGetLine() {
    CheckConnected();
    return RunCall([this] { return DoDbmsOutputGetLine(); });
}

std::vector<std::string> TOracleSession::DatabaseAliases() const {
    std::vector<std::string> aliases = DoDatabaseAliases();
    for (std::string& alias : aliases) {
        alias = ascii::Upper(alias);
    }
    std::sort(aliases.begin(), aliases.end());
    aliases.erase(std::unique(aliases.begin(), aliases.end()), aliases.end());
    return aliases;
}

std::unique_ptr<TOracleCursor> TOracleSession::Execute(std::string_view text,
                                                       std::vector<TOracleVariable>& binds) {
    CheckConnected();
    return ThroughCallRunner(RunCall([&] { return DoExecute(text, binds); }));
}

std::unique_ptr<TOracleCursor> TOracleSession::ExecuteAutonomous(
    std::string_view text, std::vector<TOracleVariable>& binds) {
    CheckConnected();
    return ThroughCallRunner(RunCall([&] { return DoExecuteAutonomous(text, binds); }));
}

std::unique_ptr<TOracleCursor> TOracleSession::ThroughCallRunner(
    std::unique_ptr<TOracleCursor> cursor) {
    if (callRunner_ && cursor) {
        cursor = std::make_unique<TRunnerCursor>(std::move(cursor), callRunner_);
    }
    return cursor;
}

std::unique_ptr<TOracleCursor> TOracleSession::DoExecuteAutonomous(
    std::string_view text, std::vector<TOracleVariable>& binds) {
    try {
        if (!autonomous_ || !autonomous_->Connected()) {
            DropAutonomousSession();
            autonomous_ = CreateSession();
            autonomous_->SetLogon(Logon());
            autonomous_->LogOn();
        }
        std::unique_ptr<TOracleCursor> cursor = autonomous_->Execute(text, binds);
        autonomous_->Commit();
        return cursor;
    } catch (...) {
        DropAutonomousSession();
        throw;
    }
}

void TOracleSession::DropAutonomousSession() noexcept {
    if (!autonomous_) {
        return;
    }
    try {
        autonomous_->LogOff();
    } catch (...) {
        // A session that cannot log off has ended on the server's side; its
        // uncommitted work is gone with it.
    }
    autonomous_.reset();
}

void TOracleSession::CheckConnected() const {
    if (!DoConnected()) {
        throw NotConnectedError();
    }
}

}  // namespace quillmark
