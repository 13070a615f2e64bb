// A session that passes every call on to another session, its target: the
// base of sessions that choose or wrap a driver session. The logon fields are
// copied to the target at each logon and password change; the target's
// warning is taken back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleSession.h"

namespace quillmark {

class TForwardingSession : public TOracleSession {
protected:
    // The session the calls go to; null while there is none (then the
    // session is not connected).
    virtual TOracleSession* Target() const = 0;
    // The session a logon or a password change goes to, made when needed;
    // the logon fields are copied to it by the callers.
    virtual TOracleSession& TargetForLogon() = 0;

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
    std::shared_ptr<TLobLocator> DoCreateLobLocator(TLobType lobType) override;
    std::unique_ptr<TOracleCursor> DoExecute(std::string_view text,
                                             std::vector<TOracleVariable>& binds) override;
    // The target's own way (a sandbox keeps it inside its connection).
    std::unique_ptr<TOracleCursor> DoExecuteAutonomous(
        std::string_view text, std::vector<TOracleVariable>& binds) override;
    void DoBreak() override;

    // The target; NotConnectedError when there is none.
    TOracleSession& ConnectedTarget() const;
};

}  // namespace quillmark
