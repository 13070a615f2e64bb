#include "oracle/OracleSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "oracle/OracleQuery.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

TEST(OracleSession, LogOnSplitsAConnectStringInTheUserName) {
    TScriptedSession session;
    session.SetLogonPassword("old");
    session.SetLogonDatabase("other");
    int afterLogOn = 0;
    session.AfterLogOn = [&](TOracleSession& s) {
        ++afterLogOn;
        EXPECT_TRUE(s.Connected());
    };
    session.SetLogonUsername("sys/secret@orcl as sysdba");
    session.LogOn();
    EXPECT_EQ(session.LogonUsername(), "sys");
    EXPECT_EQ(session.LogonPassword(), "secret");
    EXPECT_EQ(session.LogonDatabase(), "orcl");
    EXPECT_EQ(session.ConnectMode(), cmSysDba);
    EXPECT_EQ(afterLogOn, 1);

    // A user name alone keeps the other fields; logging on again logs off first.
    session.SetLogonUsername("scott");
    session.LogOn();
    EXPECT_EQ(afterLogOn, 2);
    EXPECT_EQ(session.Calls(),
              (std::vector<std::string>{"LogOn sys/secret@orcl AS SYSDBA", "LogOff",
                                        "LogOn scott/secret@orcl AS SYSDBA"}));
    session.LogOff();
    session.LogOff();
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.Calls().size(), 4U);
}

TEST(OracleSession, LogOnFailureAndWarning) {
    TScriptedSession session;
    session.FailNextLogOn("ORA-28001: the password has expired", 28001);
    session.SetLogOnWarning("ORA-28002: the password will expire within 7 days");
    bool raised = false;
    session.AfterLogOn = [&](TOracleSession&) { raised = true; };
    try {
        session.LogOn();
        FAIL() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 28001);
    }
    EXPECT_FALSE(session.Connected());
    EXPECT_FALSE(raised);
    session.LogOn();
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.LogonWarning(), "ORA-28002: the password will expire within 7 days");
}

TEST(OracleSession, OperationsNeedAConnection) {
    TScriptedSession session;
    const std::function<void()> operations[] = {
        [&] { session.Commit(); },
        [&] { session.ServerVersion(); },
        [&] { session.SetClientInfo("Quillmark"); },
        [&] { session.AuditSessionId(); },
        [&] { session.EnableDbmsOutput(1000); },
        [&] { session.DbmsOutputGetLine(); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const EOracleError& error) {
            EXPECT_STREQ(error.what(), "ORA-03114: not connected to ORACLE");
            EXPECT_EQ(error.ErrorCode(), 3114);
        }
    }
    EXPECT_TRUE(session.Calls().empty());
}

TEST(OracleSession, AuditSessionIdIsReadOncePerConnection) {
    TScriptedSession session;
    session.SetAuditSessionId("4711");
    session.LogOn();
    EXPECT_EQ(session.AuditSessionId(), "4711");
    EXPECT_EQ(session.AuditSessionId(), "4711");
    session.LogOn();
    EXPECT_EQ(session.AuditSessionId(), "4711");
    const std::vector<std::string> calls = session.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AuditSessionId"), 2);
}

TEST(OracleSession, ChangePasswordUpdatesTheLogonPasswordOfTheSameUser) {
    TScriptedSession session;
    session.SetLogonUsername("SCOTT");
    session.SetLogonPassword("tiger");
    session.ChangePassword("lion");
    EXPECT_EQ(session.LogonPassword(), "lion");
    session.ChangePassword("scott", "lion", "puma");
    EXPECT_EQ(session.LogonPassword(), "puma");
    session.ChangePassword("BLAKE", "a", "b");
    EXPECT_EQ(session.LogonPassword(), "puma");

    session.FailNextChangePassword("ORA-28003: password verification failed", 28003);
    EXPECT_THROW(session.ChangePassword("x"), EOracleError);
    EXPECT_EQ(session.LogonPassword(), "puma");
    EXPECT_EQ(session.Calls(),
              (std::vector<std::string>{
                  "ChangePassword SCOTT tiger lion", "ChangePassword scott lion puma",
                  "ChangePassword BLAKE a b", "ChangePassword SCOTT puma x"}));
}

TEST(OracleSession, DatabaseAliasesAreUpperCaseUniqueAndSorted) {
    TScriptedSession session;
    session.SetDatabaseAliases({"test", "ORCL", "Prod.World", "orcl", "DEV"});
    EXPECT_EQ(session.DatabaseAliases(),
              (std::vector<std::string>{"DEV", "ORCL", "PROD.WORLD", "TEST"}));
}

TEST(OracleSession, DbmsOutputKeepsLinesOnlyWhileEnabled) {
    TScriptedSession session;
    session.On("BEGIN p; END;").Prints({"first", "", "third"});
    session.LogOn();
    TOracleQuery query(&session);
    query.SetSQL("BEGIN p; END;");
    query.Execute();
    EXPECT_FALSE(session.DbmsOutputGetLine());

    session.EnableDbmsOutput(20000);
    EXPECT_EQ(session.DbmsOutputBufferSize(), 20000);
    query.Execute();
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = session.DbmsOutputGetLine()) {
        lines.push_back(*line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third"}));
}

TEST(OracleSession, ASecondSessionSharesTheScript) {
    TScriptedSession session;
    session.On("SELECT 1 FROM dual").Columns({{"1", ftInteger}}).Row({1});
    const std::unique_ptr<TOracleSession> second = session.CreateSession();
    EXPECT_FALSE(second->Connected());
    EXPECT_EQ(second->LogonUsername(), "");
    second->SetLogonUsername("scott/tiger@orcl");
    second->LogOn();
    TOracleQuery query(second.get());
    query.SetSQL("SELECT 1 FROM dual");
    query.Execute();
    EXPECT_EQ(query.Field(0).AsInteger(), 1);
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.Calls(), (std::vector<std::string>{"#1 LogOn scott/tiger@orcl",
                                                         "#1 Execute SELECT 1 FROM dual"}));
    EXPECT_EQ(session.Executed().at(0).SessionId, 1);
}

}  // namespace
}  // namespace quillmark
