// The server version from the banner, the logon history, the after-logon
// handler and the script's logon and password requests.
#include <gtest/gtest.h>

#include "app/LogonHistory.h"
#include "app/ServerVersion.h"
#include "engine/PlainTextOutput.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

// The release after the word Release, matched in any case, is packed with two digits per part
// after the first. For example, 9.2.0.1.0 gives 9·10^8 + 2·10^6 + 1·10^2 = 902000100. A following
// Version line is ignored, and a banner without a dotted release gives 0.
TEST(ServerVersionTest, ReleaseNumberFromTheBanner) {
    struct TCase {
        const char* banner;
        // int64_t because the packed number can pass 2^31: release 23.5 gives 2305000000.
        int64_t version;
    };
    const TCase cases[] = {
        {"Oracle9i Enterprise Edition Release 9.2.0.1.0 - Production", 902000100},
        {"Personal Oracle9i Release 9.2.0.1.0 - Production", 902000100},
        {"Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production", 1002000100},
        {"oracle database 10g release 10.2.0.4.0 - production", 1002000400},
        {"Oracle Database 11g Enterprise Edition Release 11.2.0.4.0 - 64bit Production",
         1102000400},
        {"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production", 1900000000},
        {"Oracle Database 23ai Free Release 23.0.0.0.0 - Develop, Learn, and Run for Free",
         2300000000},
        {"Oracle Database 23ai Free Release 23.0.0.0.0 - Develop, Learn, and Run for Free\n"
         "Version 23.4.0.24.05",
         2300000000},
        {"Oracle Database 10g Release 10.2.0.1.0 - Beta - Production", 1002000100},
        {"Oracle Database 23ai Enterprise Edition Release 23.5.0.0.0 - Production", 2305000000},
        {"Oracle Database 23ai Free", 0},
        {"Oracle Database Release ", 0},
        {"Oracle Database Release Candidate - Production", 0},
        {"", 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ServerVersionNumber(c.banner), c.version) << c.banner;
    }
}

// Items match on user, database and mode without regard to case, with an empty mode and NORMAL
// counting as the same. A match takes the new password and the spelling of the newest step, so
// step two turns item 0 into SCOTT@ORCL.
TEST(LogonHistoryTest, FindOrAddKeysOnUserDatabaseAndMode) {
    THistoryItems history;
    struct TStep {
        const char* userName;
        const char* password;
        const char* mode;
        const char* database;
        std::size_t index;  // of the item found or added
        const char* display;
    };
    // A user field holding a full connect string is split into user hr, database db2 (replacing
    // "other") and mode SYSOPER. The later step with HR, DB2 and SYSOPER finds that item again. An
    // empty database shows no @ part.
    const TStep steps[] = {
        {"scott", "tiger", "", "orcl", 0, "scott@orcl"},
        {"SCOTT", "lion", "", "ORCL", 0, "SCOTT@ORCL"},
        {"scott", "tiger", "SYSDBA", "orcl", 1, "scott@orcl as SYSDBA"},
        {"system", "manager", "", "", 2, "system"},
        {"hr/secret@db2 as sysoper", "", "", "other", 3, "hr@db2 as SYSOPER"},
        {"HR", "again", "SYSOPER", "DB2", 3, "HR@DB2 as SYSOPER"},
        {"scott", "x", "NORMAL", "orcl", 0, "scott@orcl"},
    };
    for (const TStep& step : steps) {
        THistoryItem& item =
            history.FindOrAdd(step.userName, step.password, step.mode, step.database);
        EXPECT_EQ(&item, &history.Items(step.index)) << step.userName;
        EXPECT_EQ(item.DisplayText(), step.display);
    }
    // Seven steps give four items: scott@orcl, scott@orcl as SYSDBA, system, and hr@db2 as
    // SYSOPER.
    EXPECT_EQ(history.Count(), 4u);
    EXPECT_EQ(history.Items(0).Password, "x");
    EXPECT_EQ(history.Items(3).Password, "again");
    EXPECT_EQ(history.Items(3).Mode, "SYSOPER");
}

class LogonTest : public DataModuleTest {};

// After a logon the data module reads the server version from the banner and keeps user and
// database upper-cased. It records the logon in the history with its typed spelling, writes a
// logon line and the banner to the output, and sets the client info. It also marks the history,
// title and output as changed.
TEST_F(LogonTest, AfterLogonRecordsTheServerAndPrintsTheLogon) {
    Session().LogOff();
    Session().SetServerVersion(
        "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production");
    Session().SetLogonUsername("Scott");
    Session().SetLogonDatabase("orcl.example");
    Session().SetConnectMode(cmSysDba);
    TPlainTextOutput output(Dm().Script().Output());
    Session().LogOn();

    EXPECT_EQ(Dm().ServerVersion(), 1900000000);
    EXPECT_EQ(Dm().Script().ServerVersion, 1900000000);
    EXPECT_EQ(Dm().LogonDatabase(), "ORCL.EXAMPLE");
    EXPECT_EQ(Dm().GetUserName(), "SCOTT");
    ASSERT_NE(Dm().CurrentLogon(), nullptr);
    EXPECT_EQ(Dm().CurrentLogon()->DisplayText(), "Scott@orcl.example as SYSDBA");
    EXPECT_EQ(Dm().CurrentLogon()->Password, "tiger");
    EXPECT_EQ(Cp1251ToUtf8(output.Text()),
              "Подключение: SCOTT@ORCL.EXAMPLE AS SYSDBA\n"
              "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\n"
              "\n");
    EXPECT_EQ(Session().ClientInfo(), "Quillmark");
    EXPECT_GT(ui_.ChangedCount[TMainView::LogonHistory], 0);
    EXPECT_GT(ui_.ChangedCount[TMainView::Title], 0);
    EXPECT_GT(ui_.ChangedCount[TMainView::Output], 0);

    // A release beyond 32 bits reaches the script as it is.
    Session().SetServerVersion(
        "Oracle Database 23ai Enterprise Edition Release 23.5.0.0.0 - Production");
    Session().LogOn();
    EXPECT_EQ(Dm().ServerVersion(), 2305000000);
    EXPECT_EQ(Dm().Script().ServerVersion, 2305000000);

    // A banner without a release leaves the version 0 and the logon goes on.
    Session().SetServerVersion("Oracle Database 23ai Free");
    Session().LogOn();
    EXPECT_EQ(Dm().ServerVersion(), 0);
    EXPECT_EQ(Dm().Script().ServerVersion, 0);
}

// The echoed command replaces the password with a fixed ***** and shows an empty database. The
// line after it depends only on the result the front end returns.
TEST_F(LogonTest, ScriptConnectAsksTheFrontEndAndNeverShowsThePassword) {
    struct TCase {
        int result;
        const char* resultLine;
    };
    for (const TCase c : {TCase{1, "Подключение"}, TCase{2, "Соединение отменено пользователем"},
                          TCase{7, "Ошибка соединения"}}) {
        ui_.LogonResult = c.result;
        ui_.LogonErrorsInBoxes.clear();
        TPlainTextOutput output(Dm().Script().Output());
        Dm().Script().SetLines(ScriptLines("connect hr/s3cret"));
        Dm().Script().Execute();
        // The front end is asked exactly once per run, and always with errors going to the output
        // rather than to boxes.
        EXPECT_EQ(ui_.LogonErrorsInBoxes, std::vector<bool>{false});
        EXPECT_EQ(Cp1251ToUtf8(output.Text()),
                  std::string("SQL> CONNECT HR/*****@;\n") + c.resultLine + "\n");
        EXPECT_EQ(output.Text().find("s3cret"), std::string::npos);
    }
}

// A bare password command and one naming SCOTT ask for the user's own password. Another name is
// passed upper-cased as a foreign one.
TEST_F(LogonTest, ScriptPasswordAsksForTheOwnOrAnotherUsersPassword) {
    Session().Otherwise().FunctionCode(0);
    Dm().Script().SetLines(ScriptLines("password\npassword hr\npassword SCOTT"));
    Dm().Script().Execute();
    ASSERT_EQ(ui_.PasswordRequests.size(), 3u);
    EXPECT_TRUE(ui_.PasswordRequests[0].OwnPassword);
    EXPECT_FALSE(ui_.PasswordRequests[1].OwnPassword);
    EXPECT_EQ(ui_.PasswordRequests[1].UserName, "HR");
    EXPECT_TRUE(ui_.PasswordRequests[2].OwnPassword);

    // Cancelled: the script reports the password unchanged.
    ui_.PasswordConfirmed = false;
    TPlainTextOutput output(Dm().Script().Output());
    Dm().Script().SetLines(ScriptLines("password"));
    Dm().Script().Execute();
    EXPECT_NE(Cp1251ToUtf8(output.Text()).find("Пароль не изменён."), std::string::npos);
}

// LogOnAs logs off, then logs on with the item's user, password, database and mode, and the
// current logon follows the item.
TEST_F(LogonTest, LogOnAsAHistoryItem) {
    THistoryItem item;
    item.UserName = "sys";
    item.Password = "change_on_install";
    item.Database = "xe";
    item.Mode = "SYSDBA";
    Dm().LogOnAs(item);
    const std::vector<std::string>& calls = Session().Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(*std::find(calls.rbegin(), calls.rend(), "LogOff"), "LogOff");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LogOn sys/change_on_install@xe AS SYSDBA"),
              calls.end());
    EXPECT_EQ(Dm().CurrentLogon()->DisplayText(), "sys@xe as SYSDBA");

    // A failing logon leaves the session logged off.
    Session().FailNextLogOn("ORA-01017: invalid username/password; logon denied", 1017);
    item.Mode = "";
    // The Oracle error reaches the caller as EOracleError.
    EXPECT_THROW(Dm().LogOnAs(item), EOracleError);
    EXPECT_FALSE(Session().Connected());
}

// Only the exact upper-case names SYSDBA and SYSOPER pick a privileged mode. Empty, NORMAL and
// lower-case sysdba all give cmNormal.
TEST(HistoryItemTest, LogonRepeatsTheItemWithItsMode) {
    struct TCase {
        std::string Mode;
        TConnectMode Expected;
    };
    const std::vector<TCase> cases = {
        {"", cmNormal},       {"SYSDBA", cmSysDba}, {"SYSOPER", cmSysOper},
        {"NORMAL", cmNormal}, {"sysdba", cmNormal},
    };
    for (const TCase& c : cases) {
        THistoryItem item;
        item.UserName = "sys";
        item.Password = "pw";
        item.Database = "xe";
        item.Mode = c.Mode;
        EXPECT_EQ(item.Logon(), (TConnectString{"sys", "pw", "xe", c.Expected})) << c.Mode;
    }
}

}  // namespace
}  // namespace quillmark
