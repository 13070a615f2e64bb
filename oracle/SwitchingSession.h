// A session that may change its driver at each logon: the embedded sandbox
// for a sandbox database name, the Oracle client for any other. It keeps one
// driver session of each kind once made (a sandbox in memory keeps its data
// while the client is used) and passes every call to the one of the last
// logon. Its database aliases are those of both drivers.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "oracle/ForwardingSession.h"

namespace quillmark {

class TSwitchingSession : public TForwardingSession {
public:
    // Makes a new driver session (not connected) for a database name, as
    // SessionFactory's CreateSession does; it may raise EOracleError when
    // the driver is not in the build.
    using TDriverMaker = std::function<std::unique_ptr<TOracleSession>(std::string_view database)>;

    explicit TSwitchingSession(TDriverMaker makeDriver);
    ~TSwitchingSession() override;

    // The driver session of the last logon (null before the first).
    TOracleSession* Driver() const { return active_; }

protected:
    TOracleSession* Target() const override { return active_; }
    TOracleSession& TargetForLogon() override;
    void DoLogOn() override;
    std::vector<std::string> DoDatabaseAliases() const override;
    std::unique_ptr<TOracleSession> DoCreateSession() const override;

private:
    std::unique_ptr<TOracleSession>& SlotFor(std::string_view database);

    TDriverMaker makeDriver_;
    std::unique_ptr<TOracleSession> sandbox_;
    std::unique_ptr<TOracleSession> client_;
    TOracleSession* active_ = nullptr;
};

}  // namespace quillmark
