#include "oracle/ForwardingSession.h"

#include "oracle/OracleError.h"

namespace quillmark {

TOracleSession& TForwardingSession::ConnectedTarget() const {
    TOracleSession* target = Target();
    if (target == nullptr) {
        throw NotConnectedError();
    }
    return *target;
}

void TForwardingSession::DoLogOn() {
    TOracleSession& target = TargetForLogon();
    target.SetLogon(Logon());
    target.LogOn();
    SetLogonWarning(target.LogonWarning());
}

void TForwardingSession::DoLogOff() {
    if (TOracleSession* target = Target()) {
        target->LogOff();
    }
}

bool TForwardingSession::DoConnected() const {
    const TOracleSession* target = Target();
    return target != nullptr && target->Connected();
}

void TForwardingSession::DoChangePassword(std::string_view username, std::string_view oldPassword,
                                          std::string_view newPassword) {
    TOracleSession& target = Target() != nullptr ? *Target() : TargetForLogon();
    target.SetLogon(Logon());
    target.ChangePassword(username, oldPassword, newPassword);
}

void TForwardingSession::DoCommit() {
    ConnectedTarget().Commit();
}

std::string TForwardingSession::DoServerVersion() {
    return ConnectedTarget().ServerVersion();
}

void TForwardingSession::DoSetClientInfo(std::string_view clientInfo) {
    ConnectedTarget().SetClientInfo(clientInfo);
}

std::string TForwardingSession::DoAuditSessionId() {
    return ConnectedTarget().AuditSessionId();
}

void TForwardingSession::DoEnableDbmsOutput(int bufferSize) {
    ConnectedTarget().EnableDbmsOutput(bufferSize);
}

std::optional<std::string> TForwardingSession::DoDbmsOutputGetLine() {
    return ConnectedTarget().DbmsOutputGetLine();
}

std::shared_ptr<TLobLocator> TForwardingSession::DoCreateLobLocator(TLobType lobType) {
    return ConnectedTarget().CreateLobLocator(lobType);
}

std::unique_ptr<TOracleCursor> TForwardingSession::DoExecute(std::string_view text,
                                                             std::vector<TOracleVariable>& binds) {
    return ExecuteOn(ConnectedTarget(), text, binds);
}

std::unique_ptr<TOracleCursor> TForwardingSession::DoExecuteAutonomous(
    std::string_view text, std::vector<TOracleVariable>& binds) {
    return ExecuteAutonomousOn(ConnectedTarget(), text, binds);
}

void TForwardingSession::DoBreak() {
    if (TOracleSession* target = Target()) {
        target->Break();
    }
}

}  // namespace quillmark
