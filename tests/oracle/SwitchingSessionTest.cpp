#include "oracle/SwitchingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "oracle/DatabaseKind.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

using TTexts = std::vector<std::string>;

// Makes scripted driver sessions and keeps sight of them: the sandbox kind
// offers the sandbox names, the client kind two aliases of its own.
struct TDrivers {
    std::vector<std::string> MadeFor;
    std::vector<TScriptedSession*> Made;
    bool ClientMissing = false;

    TSwitchingSession::TDriverMaker Maker() {
        return [this](std::string_view database) -> std::unique_ptr<TOracleSession> {
            const bool sandbox = IsSandboxDatabase(database);
            if (!sandbox && ClientMissing) {
                throw EOracleError("no client", 0);
            }
            auto session = std::make_unique<TScriptedSession>();
            session->SetDatabaseAliases(sandbox ? TTexts{"SANDBOX", "SANDBOX:MEMORY"}
                                                : TTexts{"orcl", "demo"});
            MadeFor.emplace_back(database);
            Made.push_back(session.get());
            return session;
        };
    }
};

struct TLogonStep {
    std::string Database;
    int Driver;  // index in the order of making
};

TEST(SwitchingSessionTest, EachLogonUsesTheDriverOfItsDatabase) {
    const std::vector<TLogonStep> steps = {
        {"SANDBOX:MEMORY", 0}, {"ORCL", 1}, {"sandbox:/tmp/db", 0}, {"DEMO", 1}, {"DEMO", 1},
    };
    TDrivers drivers;
    TSwitchingSession session(drivers.Maker());
    session.SetLogon({"scott", "tiger", "", cmNormal});
    for (const TLogonStep& step : steps) {
        SCOPED_TRACE(step.Database);
        session.SetLogonDatabase(step.Database);
        session.LogOn();
        ASSERT_LT(static_cast<size_t>(step.Driver), drivers.Made.size());
        EXPECT_EQ(session.Driver(), drivers.Made[static_cast<size_t>(step.Driver)]);
        EXPECT_TRUE(session.Connected());
        for (size_t i = 0; i < drivers.Made.size(); ++i) {
            EXPECT_EQ(drivers.Made[i]->Connected(), static_cast<int>(i) == step.Driver) << i;
        }
    }
    EXPECT_EQ(drivers.MadeFor, (TTexts{"SANDBOX:MEMORY", "ORCL"}));
    EXPECT_EQ(drivers.Made[0]->Calls(), (TTexts{"LogOn scott/tiger@SANDBOX:MEMORY", "LogOff",
                                                "LogOn scott/tiger@sandbox:/tmp/db", "LogOff"}));
    EXPECT_EQ(drivers.Made[1]->Calls(),
              (TTexts{"LogOn scott/tiger@ORCL", "LogOff", "LogOn scott/tiger@DEMO", "LogOff",
                      "LogOn scott/tiger@DEMO"}));
    session.LogOff();
    EXPECT_FALSE(session.Connected());
    EXPECT_FALSE(drivers.Made[1]->Connected());
}

TEST(SwitchingSessionTest, CallsGoToTheDriverInUse) {
    TDrivers drivers;
    TSwitchingSession session(drivers.Maker());
    session.SetLogon({"scott/tiger@orcl as sysdba", "", "", cmNormal});
    session.LogOn();
    ASSERT_EQ(drivers.Made.size(), 1u);
    TScriptedSession& driver = *drivers.Made[0];
    driver.On("SELECT 'client' FROM dual").Columns({{"A"}}).Row({"client"});
    driver.SetServerVersion("Oracle Database 10g Release 10.2.0.1.0 - Production");

    TOracleQuery query(&session);
    query.SetSQL("SELECT 'client' FROM dual");
    query.Execute();
    EXPECT_EQ(query.Field(0).AsText(), "client");
    EXPECT_EQ(session.ServerVersion(), "Oracle Database 10g Release 10.2.0.1.0 - Production");
    session.SetClientInfo("Quillmark");
    session.Commit();
    session.Break();
    EXPECT_EQ(driver.Calls(),
              (TTexts{"LogOn scott/tiger@orcl AS SYSDBA", "Execute SELECT 'client' FROM dual",
                      "ServerVersion", "SetClientInfo Quillmark", "Commit", "Break"}));
}

TEST(SwitchingSessionTest, WarningsAndFailuresOfTheDriver) {
    TDrivers drivers;
    TSwitchingSession session(drivers.Maker());
    session.SetLogon({"scott", "tiger", "ORCL", cmNormal});
    session.LogOn();
    drivers.Made[0]->SetLogOnWarning("ORA-28002: the password will expire within 7 days");
    drivers.Made[0]->FailNextLogOn("ORA-28001: the password has expired", 28001);
    EXPECT_THROW(session.LogOn(), EOracleError);
    EXPECT_FALSE(session.Connected());
    // The expired password is changed through the driver of the database.
    session.ChangePassword("lion");
    EXPECT_EQ(session.LogonPassword(), "lion");
    session.LogOn();
    EXPECT_EQ(session.LogonWarning(), "ORA-28002: the password will expire within 7 days");
    EXPECT_EQ(drivers.Made[0]->Calls().back(), "LogOn scott/lion@ORCL");
    EXPECT_NE(std::find(drivers.Made[0]->Calls().begin(), drivers.Made[0]->Calls().end(),
                        "ChangePassword scott tiger lion"),
              drivers.Made[0]->Calls().end());

    drivers.ClientMissing = true;
    TSwitchingSession other(drivers.Maker());
    other.SetLogon({"scott", "tiger", "ORCL", cmNormal});
    EXPECT_THROW(other.LogOn(), EOracleError);
    EXPECT_FALSE(other.Connected());
    TOracleQuery query(&other);
    query.SetSQL("SELECT 1 FROM dual");
    EXPECT_THROW(query.Execute(), EOracleError);
    other.SetLogonDatabase("SANDBOX");
    other.LogOn();
    EXPECT_TRUE(other.Connected());
}

TEST(SwitchingSessionTest, AliasesOfBothDrivers) {
    TDrivers drivers;
    TSwitchingSession session(drivers.Maker());
    EXPECT_EQ(session.DatabaseAliases(), (TTexts{"DEMO", "ORCL", "SANDBOX", "SANDBOX:MEMORY"}));
    drivers.ClientMissing = true;
    TSwitchingSession sandboxOnly(drivers.Maker());
    EXPECT_EQ(sandboxOnly.DatabaseAliases(), (TTexts{"SANDBOX", "SANDBOX:MEMORY"}));
}

TEST(SwitchingSessionTest, NewSessionsStayWithTheDriverInUse) {
    TDrivers drivers;
    TSwitchingSession session(drivers.Maker());
    session.SetLogon({"scott", "tiger", "SANDBOX:MEMORY", cmNormal});
    session.LogOn();
    std::unique_ptr<TOracleSession> second = session.CreateSession();
    EXPECT_FALSE(second->Connected());
    EXPECT_EQ(second->LogonUsername(), "");
    second->SetLogon(session.Logon());
    second->LogOn();
    // Made from the driver in use: it shares that driver's records.
    EXPECT_EQ(drivers.Made.size(), 1u);
    EXPECT_EQ(drivers.Made[0]->Calls().back(), "#1 LogOn scott/tiger@SANDBOX:MEMORY");
}

}  // namespace
}  // namespace quillmark
