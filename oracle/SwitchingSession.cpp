#include "oracle/SwitchingSession.h"

#include "oracle/DatabaseKind.h"
#include "oracle/OracleError.h"

#include <utility>

namespace quillmark {

namespace {

// A name of each kind, to ask that driver for its aliases.
constexpr std::string_view kSandboxDatabase = "SANDBOX";
constexpr std::string_view kClientDatabase = "ORCL";

}  // namespace

TSwitchingSession::TSwitchingSession(TDriverMaker makeDriver)
    : makeDriver_(std::move(makeDriver)) {}

TSwitchingSession::~TSwitchingSession() = default;

std::unique_ptr<TOracleSession>& TSwitchingSession::SlotFor(std::string_view database) {
    return IsSandboxDatabase(database) ? sandbox_ : client_;
}

TOracleSession& TSwitchingSession::TargetForLogon() {
    std::unique_ptr<TOracleSession>& slot = SlotFor(LogonDatabase());
    if (!slot) {
        slot = makeDriver_(LogonDatabase());
    }
    return *slot;
}

void TSwitchingSession::DoLogOn() {
    // The base logged off the driver in use; the logon may choose the other.
    TOracleSession& target = TargetForLogon();
    active_ = &target;
    TForwardingSession::DoLogOn();
}

std::vector<std::string> TSwitchingSession::DoDatabaseAliases() const {
    std::vector<std::string> aliases;
    const auto add = [&aliases](const TOracleSession& session) {
        for (std::string& alias : session.DatabaseAliases()) {
            aliases.push_back(std::move(alias));
        }
    };
    for (const auto& [slot, database] :
         {std::pair{&sandbox_, kSandboxDatabase}, std::pair{&client_, kClientDatabase}}) {
        try {
            if (*slot) {
                add(**slot);
            } else {
                add(*makeDriver_(database));
            }
        } catch (const EOracleError&) {
            // A driver that is not in this build offers no names.
        }
    }
    return aliases;
}

std::unique_ptr<TOracleSession> TSwitchingSession::DoCreateSession() const {
    auto session = std::make_unique<TSwitchingSession>(makeDriver_);
    // A new session of the driver in use stays with it (a sandbox in memory
    // is shared by the sessions made from one another).
    if (active_ != nullptr) {
        (active_ == sandbox_.get() ? session->sandbox_ : session->client_) =
            active_->CreateSession();
    }
    return session;
}

}  // namespace quillmark
