// The session of the Oracle client driver: a session interface over the
// Oracle Call Interface of a client library loaded at run time.
//
// Making a session needs no client; the first logon loads it and raises
// the "client missing" message (ClientMissingMessage) when there is none.
#pragma once

#include <memory>
#include <mutex>

#include "oracle/OracleSession.h"
#include "oracle/oci/OciLibrary.h"

namespace quillmark {

// A new session of the Oracle client driver, not connected.
std::unique_ptr<TOracleSession> CreateOciSession();

namespace oci {

class TOciConnection;

class TOciSession : public TOracleSession {
public:
    // Loader gives the client library at logon; the process's shared one
    // (TOciLibrary::Shared) unless a test names another.
    explicit TOciSession(TLibraryLoader loader = TOciLibrary::Shared);
    ~TOciSession() override;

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
    // The connection; null when logged off.
    std::shared_ptr<TOciConnection> Connection() const;
    // The connection, raising NotConnectedError when it is not alive.
    std::shared_ptr<TOciConnection> LiveConnection() const;
    std::unique_ptr<TOracleCursor> Run(std::string_view text, std::vector<TOracleVariable>& binds);

    TLibraryLoader loader_;
    // Guards connection_, which Break reads from another thread.
    mutable std::mutex mutex_;
    std::shared_ptr<TOciConnection> connection_;
};

}  // namespace oci
}  // namespace quillmark
