#include "oracle/oci/OciConnection.h"

#include <string>

namespace quillmark::oci {

namespace {

void* TextValue(std::string_view text) {
    return const_cast<char*>(text.data());
}

const oratext* TextPointer(std::string_view text) {
    return reinterpret_cast<const oratext*>(text.data());
}

ub4 SessionMode(TConnectMode mode) {
    switch (mode) {
        case cmSysDba:
            return kSysDba;
        case cmSysOper:
            return kSysOper;
        case cmNormal:
            break;
    }
    return kDefault;
}

ub4 PasswordChangeMode(TConnectMode mode) {
    switch (mode) {
        case cmSysDba:
            return kCpwSysDba;
        case cmSysOper:
            return kCpwSysOper;
        case cmNormal:
            break;
    }
    return kDefault;
}

std::string JoinMessages(const std::vector<TOciErrorRecord>& records) {
    std::string text;
    for (const TOciErrorRecord& record : records) {
        text += text.empty() ? "" : "\n";
        text += record.Message;
    }
    return text;
}

}  // namespace

TOciConnection::TOciConnection(std::shared_ptr<const TOciLibrary> library)
    : env_(std::make_unique<TOciEnvironment>(std::move(library))) {
    error_ = TOciHandle::NewHandle(*env_, kHtypeError);
    breakError_ = TOciHandle::NewHandle(*env_, kHtypeError);
    server_ = TOciHandle::NewHandle(*env_, kHtypeServer);
    serviceContext_ = TOciHandle::NewHandle(*env_, kHtypeSvcCtx);
    session_ = TOciHandle::NewHandle(*env_, kHtypeSession);
}

TOciConnection::~TOciConnection() {
    Close();
    session_.Reset();
    serviceContext_.Reset();
    server_.Reset();
    breakError_.Reset();
    error_.Reset();
}

void TOciConnection::Attach(std::string_view database) {
    const TOciApi& api = Api();
    Check(api.ServerAttach(server_.Get(), Error(), TextPointer(database),
                           static_cast<sb4>(database.size()), kDefault),
          "OCIServerAttach");
    attached_ = true;
    Check(api.AttrSet(serviceContext_.Get(), kHtypeSvcCtx, server_.Get(), 0, kAttrServer, Error()),
          "OCIAttrSet (server)");
}

void TOciConnection::SetSessionOnContext() {
    Check(Api().AttrSet(serviceContext_.Get(), kHtypeSvcCtx, session_.Get(), 0, kAttrSession,
                        Error()),
          "OCIAttrSet (session)");
}

std::shared_ptr<TOciConnection> TOciConnection::LogOn(std::shared_ptr<const TOciLibrary> library,
                                                      std::string_view username,
                                                      std::string_view password,
                                                      std::string_view database, TConnectMode mode,
                                                      std::string& warning) {
    std::shared_ptr<TOciConnection> connection(new TOciConnection(std::move(library)));
    TOciConnection& c = *connection;
    const TOciApi& api = c.Api();
    auto lock = c.Lock();
    c.Attach(database);
    // No user name («/ as sysdba»): the operating system's credentials.
    const bool external = username.empty();
    if (!external) {
        c.Check(api.AttrSet(c.session_.Get(), kHtypeSession, TextValue(username),
                            static_cast<ub4>(username.size()), kAttrUsername, c.Error()),
                "OCIAttrSet (user name)");
        c.Check(api.AttrSet(c.session_.Get(), kHtypeSession, TextValue(password),
                            static_cast<ub4>(password.size()), kAttrPassword, c.Error()),
                "OCIAttrSet (password)");
    }
    c.SetSessionOnContext();
    const std::vector<TOciErrorRecord> info =
        c.Check(api.SessionBegin(c.serviceContext_.Get(), c.Error(), c.session_.Get(),
                                 external ? kCredExt : kCredRdbms, SessionMode(mode)),
                "OCISessionBegin");
    c.sessionBegun_ = true;
    c.alive_.store(true, std::memory_order_release);
    warning = JoinMessages(info);
    return connection;
}

void TOciConnection::ChangePasswordOnce(std::shared_ptr<const TOciLibrary> library,
                                        std::string_view database, TConnectMode mode,
                                        std::string_view username, std::string_view oldPassword,
                                        std::string_view newPassword) {
    TOciConnection c(std::move(library));
    auto lock = c.Lock();
    c.Attach(database);
    c.SetSessionOnContext();
    c.Check(c.Api().PasswordChange(c.serviceContext_.Get(), c.Error(), TextPointer(username),
                                   static_cast<ub4>(username.size()), TextPointer(oldPassword),
                                   static_cast<ub4>(oldPassword.size()), TextPointer(newPassword),
                                   static_cast<ub4>(newPassword.size()),
                                   kAuth | PasswordChangeMode(mode)),
            "OCIPasswordChange");
    // The change with authentication may leave a session begun; Close ends
    // it, and the error of ending a session that was never begun is dropped.
    c.sessionBegun_ = true;
}

void TOciConnection::CheckAlive() const {
    if (!Alive()) {
        throw NotConnectedError();
    }
}

void TOciConnection::Close() {
    auto lock = Lock();
    const TOciApi& api = Api();
    if (sessionBegun_) {
        sessionBegun_ = false;
        api.TransRollback(serviceContext_.Get(), Error(), kDefault);
        api.SessionEnd(serviceContext_.Get(), Error(), session_.Get(), kDefault);
    }
    if (attached_) {
        attached_ = false;
        api.ServerDetach(server_.Get(), Error(), kDefault);
    }
    alive_.store(false, std::memory_order_release);
}

TOciConnection::TCallLock::TCallLock(const TOciConnection& connection)
    : connection_(connection), lock_(connection.callMutex_) {
    std::lock_guard lock(connection_.breakMutex_);
    ++connection_.operations_;
}

TOciConnection::TCallLock::~TCallLock() {
    std::lock_guard lock(connection_.breakMutex_);
    if (--connection_.operations_ == 0) {
        // A break for an operation that ended without another server call
        // has nothing left to interrupt.
        connection_.breakPending_ = false;
    }
}

EOracleError TOciConnection::BreakError() {
    return EOracleError("ORA-01013: user requested cancel of current operation", 1013);
}

void TOciConnection::Break() {
    std::lock_guard lock(breakMutex_);
    if (!Alive()) {
        return;
    }
    if (running_ > 0) {
        // The interrupted call reports the outcome (ORA-01013). The status
        // of the break itself tells nothing more: a break that comes too
        // late finds nothing to interrupt.
        Api().Break(serviceContext_.Get(), breakError_.Get());
    } else if (operations_ > 0) {
        breakPending_ = true;
    }
}

std::vector<TOciErrorRecord> TOciConnection::Check(sword status, std::string_view call,
                                                   sword allowed) {
    if (status == kSuccess || status == allowed) {
        return {};
    }
    if (status == kSuccessWithInfo) {
        return ReadErrorRecords(Api(), Error(), kHtypeError);
    }
    throw Failure(status, call);
}

EOracleError TOciConnection::Failure(sword status, std::string_view call) {
    const std::vector<TOciErrorRecord> records = status == kError
                                                     ? ReadErrorRecords(Api(), Error(), kHtypeError)
                                                     : std::vector<TOciErrorRecord>{};
    for (const TOciErrorRecord& record : records) {
        if (IsConnectionLostError(record.Code)) {
            alive_.store(false, std::memory_order_release);
        }
    }
    return ErrorFromRecords(records, status, call);
}

void TOciConnection::ChangePassword(std::string_view username, std::string_view oldPassword,
                                    std::string_view newPassword) {
    auto lock = Lock();
    CheckAlive();
    Check(Api().PasswordChange(serviceContext_.Get(), Error(), TextPointer(username),
                               static_cast<ub4>(username.size()), TextPointer(oldPassword),
                               static_cast<ub4>(oldPassword.size()), TextPointer(newPassword),
                               static_cast<ub4>(newPassword.size()), kDefault),
          "OCIPasswordChange");
}

}  // namespace quillmark::oci
