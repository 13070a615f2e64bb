#include "oracle/OracleSession.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "oracle/OracleError.h"

namespace quillmark {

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
    DoLogOn();
    if (AfterLogOn) {
        AfterLogOn(*this);
    }
}

void TOracleSession::LogOff() {
    if (!DoConnected()) {
        return;
    }
    auditSessionId_.reset();
    DoLogOff();
}

void TOracleSession::ChangePassword(std::string_view username, std::string_view oldPassword,
                                    std::string_view newPassword) {
    DoChangePassword(username, oldPassword, newPassword);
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
    DoCommit();
}

std::string TOracleSession::ServerVersion() {
    CheckConnected();
    return DoServerVersion();
}

void TOracleSession::SetClientInfo(std::string_view clientInfo) {
    CheckConnected();
    DoSetClientInfo(clientInfo);
}

const std::string& TOracleSession::AuditSessionId() {
    CheckConnected();
    if (!auditSessionId_) {
        auditSessionId_ = DoAuditSessionId();
    }
    return *auditSessionId_;
}

void TOracleSession::EnableDbmsOutput(int bufferSize) {
    CheckConnected();
    DoEnableDbmsOutput(bufferSize);
}

std::optional<std::string> TOracleSession::DbmsOutputGetLine() {
    CheckConnected();
    return DoDbmsOutputGetLine();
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
    return DoExecute(text, binds);
}

void TOracleSession::CheckConnected() const {
    if (!DoConnected()) {
        throw NotConnectedError();
    }
}

}  // namespace quillmark
