// One connection to a database through the client: the environment, the
// attached server and the session, shared by the session object, the
// cursors it returns and the LOB locators it hands out, so that none of
// them outlives the handles it uses.
//
// Calls on the connection are serialised (Lock). A break comes from another
// thread: it uses an error handle of its own and reaches the server call of
// the operation in progress (Interruptible), or that operation's next one.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/ConnectString.h"
#include "oracle/oci/OciEnvironment.h"
#include "oracle/oci/OciError.h"

namespace quillmark::oci {

class TOciConnection {
public:
    // Attaches to Database (empty: the client's default database) and
    // begins a session. An empty user name logs on with the operating
    // system's credentials («/ as sysdba»). Warning receives the
    // logon warning (a password about to expire), or stays empty.
    static std::shared_ptr<TOciConnection> LogOn(std::shared_ptr<const TOciLibrary> library,
                                                 std::string_view username,
                                                 std::string_view password,
                                                 std::string_view database, TConnectMode mode,
                                                 std::string& warning);
    // Changes a password without a session of ours, which also serves an
    // expired one: attaches, changes the password with authentication and
    // ends whatever session that began.
    static void ChangePasswordOnce(std::shared_ptr<const TOciLibrary> library,
                                   std::string_view database, TConnectMode mode,
                                   std::string_view username, std::string_view oldPassword,
                                   std::string_view newPassword);

    TOciConnection(const TOciConnection&) = delete;
    TOciConnection& operator=(const TOciConnection&) = delete;
    ~TOciConnection();

    const TOciEnvironment& Env() const { return *env_; }
    const TOciApi& Api() const { return env_->Api(); }
    void* ServiceContext() const { return serviceContext_.Get(); }
    // The error handle of the serialised calls; use it only under Lock.
    void* Error() const { return error_.Get(); }

    // Logged on, and no call has reported the connection lost.
    bool Alive() const { return alive_.load(std::memory_order_acquire); }
    // Raises NotConnectedError when not Alive.
    void CheckAlive() const;
    // Rolls back, ends the session and detaches. Their errors are dropped:
    // the connection is over either way, and a lost one has nothing to say.
    // Idempotent.
    void Close();

    // Serialises the calls on the connection, for as long as the returned
    // lock lives; recursive, so that releasing a LOB during a call does not
    // wait for itself. A lock also marks an operation in progress for Break.
    class TCallLock {
    public:
        explicit TCallLock(const TOciConnection& connection);
        TCallLock(const TCallLock&) = delete;
        TCallLock& operator=(const TCallLock&) = delete;
        ~TCallLock();

    private:
        const TOciConnection& connection_;
        std::unique_lock<std::recursive_mutex> lock_;
    };
    TCallLock Lock() const { return TCallLock(*this); }

    // Runs one server call that Break may interrupt. The caller holds Lock.
    // Raises ORA-01013 without calling when a break came while the
    // operation was between server calls.
    template <typename TCall>
    sword Interruptible(TCall call) {
        {
            std::lock_guard lock(breakMutex_);
            if (breakPending_) {
                breakPending_ = false;
                throw BreakError();
            }
            ++running_;
        }
        const sword status = call();
        {
            std::lock_guard lock(breakMutex_);
            --running_;
        }
        return status;
    }
    // Interrupts the operation running on another thread: its server call
    // fails with ORA-01013, or its next one when it is between calls. Does
    // nothing when no operation runs.
    void Break();

    // The records of a call that succeeded with information, nothing for
    // one that succeeded; raises EOracleError for any other status but
    // Allowed (OCI_NO_DATA at the end of a fetch). Uses Error(): under Lock.
    std::vector<TOciErrorRecord> Check(sword status, std::string_view call,
                                       sword allowed = kSuccess);
    // The exception for a failed call, marking the connection lost when the
    // error says so.
    EOracleError Failure(sword status, std::string_view call);

    // Changes the password of the session's user.
    void ChangePassword(std::string_view username, std::string_view oldPassword,
                        std::string_view newPassword);

private:
    static EOracleError BreakError();
    explicit TOciConnection(std::shared_ptr<const TOciLibrary> library);
    void Attach(std::string_view database);
    void SetSessionOnContext();

    // Declared first so that it goes last, after every handle made from it.
    std::unique_ptr<TOciEnvironment> env_;
    TOciHandle error_;
    TOciHandle breakError_;
    TOciHandle server_;
    TOciHandle serviceContext_;
    TOciHandle session_;
    bool attached_ = false;
    bool sessionBegun_ = false;
    std::atomic<bool> alive_ = false;
    mutable std::recursive_mutex callMutex_;
    // Guards the three below, which Break reads from another thread.
    mutable std::mutex breakMutex_;
    mutable int operations_ = 0;  // nested TCallLocks
    int running_ = 0;             // server calls in Interruptible
    mutable bool breakPending_ = false;
};

}  // namespace quillmark::oci
