#include "oracle/oci/OciSession.h"

#include <array>

#include "base/AsciiText.h"
#include "oracle/OracleError.h"
#include "oracle/oci/OciConnection.h"
#include "oracle/oci/OciLob.h"
#include "oracle/oci/OciStatement.h"
#include "oracle/oci/ServerBanner.h"
#include "oracle/oci/TnsNames.h"

namespace quillmark {

std::unique_ptr<TOracleSession> CreateOciSession() {
    return std::make_unique<oci::TOciSession>();
}

namespace oci {

namespace {

constexpr ub4 kVersionBufferSize = 512;

TOracleVariable Variable(const char* name, TVariableType type, TOracleValue value = {}) {
    return TOracleVariable{name, type, std::move(value)};
}

}  // namespace

TOciSession::TOciSession(TLibraryLoader loader) : loader_(std::move(loader)) {}

TOciSession::~TOciSession() {
    std::shared_ptr<TOciConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connection_);
    }
    if (connection) {
        connection->Close();
    }
}

std::shared_ptr<TOciConnection> TOciSession::Connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

std::shared_ptr<TOciConnection> TOciSession::LiveConnection() const {
    std::shared_ptr<TOciConnection> connection = Connection();
    if (!connection || !connection->Alive()) {
        throw NotConnectedError();
    }
    return connection;
}

void TOciSession::DoLogOn() {
    const std::shared_ptr<const TOciLibrary> library = loader_();
    // A connection that was lost is still attached as far as the client
    // knows; it is let go before the new one comes.
    DoLogOff();
    std::string warning;
    std::shared_ptr<TOciConnection> connection = TOciConnection::LogOn(
        library, LogonUsername(), LogonPassword(), LogonDatabase(), ConnectMode(), warning);
    {
        std::lock_guard lock(mutex_);
        connection_ = std::move(connection);
    }
    SetLogonWarning(std::move(warning));
}

void TOciSession::DoLogOff() {
    std::shared_ptr<TOciConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connection_);
    }
    if (connection) {
        connection->Close();
    }
}

bool TOciSession::DoConnected() const {
    const std::shared_ptr<TOciConnection> connection = Connection();
    return connection && connection->Alive();
}

void TOciSession::DoChangePassword(std::string_view username, std::string_view oldPassword,
                                   std::string_view newPassword) {
    const bool logonUser = ascii::SameText(ascii::Trim(username), LogonUsername());
    const std::shared_ptr<TOciConnection> connection = Connection();
    if (logonUser && connection && connection->Alive()) {
        connection->ChangePassword(username, oldPassword, newPassword);
        return;
    }
    // Without a session of that user (an expired password, or another
    // user's) the change logs on by itself.
    TOciConnection::ChangePasswordOnce(loader_(), LogonDatabase(),
                                       logonUser ? ConnectMode() : cmNormal, username, oldPassword,
                                       newPassword);
}

void TOciSession::DoCommit() {
    const std::shared_ptr<TOciConnection> connection = LiveConnection();
    TOciConnection& c = *connection;
    auto lock = c.Lock();
    c.Check(c.Interruptible(
                [&] { return c.Api().TransCommit(c.ServiceContext(), c.Error(), kDefault); }),
            "OCITransCommit");
}

std::string TOciSession::DoServerVersion() {
    const std::shared_ptr<TOciConnection> connection = LiveConnection();
    TOciConnection& c = *connection;
    auto lock = c.Lock();
    std::array<oratext, kVersionBufferSize> buffer{};
    c.Check(c.Interruptible([&] {
        return c.Api().ServerVersion(c.ServiceContext(), c.Error(), buffer.data(),
                                     static_cast<ub4>(buffer.size()),
                                     static_cast<ub1>(kHtypeSvcCtx));
    }),
            "OCIServerVersion");
    buffer.back() = 0;
    return BannerFromVersionText(reinterpret_cast<const char*>(buffer.data()));
}

std::unique_ptr<TOracleCursor> TOciSession::Run(std::string_view text,
                                                std::vector<TOracleVariable>& binds) {
    return ExecuteStatement(LiveConnection(), text, binds);
}

void TOciSession::DoSetClientInfo(std::string_view clientInfo) {
    std::vector<TOracleVariable> binds{Variable(":INFO", vtString, clientInfo)};
    Run("BEGIN DBMS_APPLICATION_INFO.SET_CLIENT_INFO(:INFO); END;", binds);
}

std::string TOciSession::DoAuditSessionId() {
    std::vector<TOracleVariable> binds;
    const std::unique_ptr<TOracleCursor> cursor =
        Run("SELECT SYS_CONTEXT('USERENV', 'SESSIONID') FROM dual", binds);
    TOracleRow row;
    if (!cursor->Fetch(row) || row.empty()) {
        throw EOracleError("ORA-01403: no data found", 1403);
    }
    return row.front().AsText();
}

void TOciSession::DoEnableDbmsOutput(int bufferSize) {
    std::vector<TOracleVariable> binds{Variable(":SIZE", vtInteger, bufferSize)};
    Run("BEGIN DBMS_OUTPUT.ENABLE(buffer_size => :SIZE); END;", binds);
}

std::optional<std::string> TOciSession::DoDbmsOutputGetLine() {
    std::vector<TOracleVariable> binds{Variable(":LINE", vtString), Variable(":STATUS", vtInteger)};
    Run("BEGIN DBMS_OUTPUT.GET_LINE(line => :LINE, status => :STATUS); END;", binds);
    if (binds[1].Value.AsInteger() != 0) {
        return std::nullopt;
    }
    // An empty line comes back as NULL.
    return binds[0].Value.AsText();
}

std::vector<std::string> TOciSession::DoDatabaseAliases() const {
    return oci::DatabaseAliases();
}

std::unique_ptr<TOracleSession> TOciSession::DoCreateSession() const {
    return std::make_unique<TOciSession>(loader_);
}

std::shared_ptr<TLobLocator> TOciSession::DoCreateLobLocator(TLobType lobType) {
    const std::shared_ptr<TOciConnection> connection = Connection();
    if (!connection || !connection->Alive()) {
        return std::make_shared<TOciLob>(lobType);
    }
    return std::make_shared<TOciLob>(connection, lobType);
}

std::unique_ptr<TOracleCursor> TOciSession::DoExecute(std::string_view text,
                                                      std::vector<TOracleVariable>& binds) {
    return Run(text, binds);
}

void TOciSession::DoBreak() {
    if (const std::shared_ptr<TOciConnection> connection = Connection()) {
        connection->Break();
    }
}

}  // namespace oci
}  // namespace quillmark
