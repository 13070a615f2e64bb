// Logging on to sandboxes: locations, users and passwords, several sessions
// on one sandbox, and a break from another thread.
#include "tests/sandbox/SandboxFixture.h"

#include "oracle/sandbox/catalog/CatalogSchema.h"
#include "oracle/sandbox/catalog/SandboxLocation.h"

namespace quillmark::sandbox {
namespace {

std::optional<std::string> TestEnvironment(const char* name) {
    if (std::string(name) == "XDG_DATA_HOME") {
        return std::nullopt;
    }
    if (std::string(name) == "HOME") {
        return std::string("/home/dba");
    }
    return std::nullopt;
}

std::optional<std::string> XdgEnvironment(const char* name) {
    if (std::string(name) == "XDG_DATA_HOME") {
        return std::string("/data");
    }
    return std::nullopt;
}

TEST(SandboxLocationTest, DatabaseNamesGiveTheirLocations) {
    const struct {
        const char* Database;
        std::optional<TSandboxKind> Kind;
        const char* Directory;
    } cases[] = {
        {"SANDBOX", TSandboxKind::Default, "/home/dba/.local/share/quillmark/sandbox"},
        {" sandbox ", TSandboxKind::Default, "/home/dba/.local/share/quillmark/sandbox"},
        {"Sandbox:/srv/rehearsal", TSandboxKind::Directory, "/srv/rehearsal"},
        {"SANDBOX: relative/dir ", TSandboxKind::Directory, "relative/dir"},
        {"sandbox:memory", TSandboxKind::Memory, ""},
        {"ORCL", std::nullopt, ""},
        {"SANDBOXES", std::nullopt, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Database);
        const auto location = ParseSandboxLocation(test.Database, TestEnvironment);
        ASSERT_EQ(location.has_value(), test.Kind.has_value());
        if (location) {
            EXPECT_EQ(location->Kind, *test.Kind);
            EXPECT_EQ(location->Directory.string(), test.Directory);
        }
    }
    EXPECT_EQ(ParseSandboxLocation("SANDBOX", XdgEnvironment)->Directory.string(),
              "/data/quillmark/sandbox");
}

class SessionTest : public testing::Test {
protected:
    std::unique_ptr<TSandboxSession> LogOn(const std::string& connect) {
        return LogOnSandbox(connect + "@SANDBOX:" + directory_.Path().string());
    }
    EOracleError LogOnError(const std::string& connect, TConnectMode mode = cmNormal) {
        TSandboxSession session;
        session.SetLogonUsername(connect + "@SANDBOX:" + directory_.Path().string());
        session.SetConnectMode(mode);
        try {
            session.LogOn();
        } catch (const EOracleError& error) {
            EXPECT_FALSE(session.Connected());
            return error;
        }
        ADD_FAILURE() << "The logon succeeded: " << connect;
        return EOracleError("", 0);
    }

    TTempDirectory directory_;
};

TEST_F(SessionTest, TheFirstLogonCreatesTheUserAndLaterOnesCheckThePassword) {
    {
        auto session = LogOn("scott/Tiger");
        EXPECT_EQ(QueryRows(*session, "SELECT USER FROM dual"), (TRows{{"SCOTT"}}));
        EXPECT_EQ(session->ServerVersion(), std::string(kServerBanner));
        Execute(*session, "CREATE TABLE t (x NUMBER)");
    }
    EXPECT_EQ(LogOnError("scott/tiger").ErrorCode(), 1017);
    EXPECT_STREQ(LogOnError("scott/wrong").what(),
                 "ORA-01017: invalid username/password; logon denied");
    auto again = LogOn("SCOTT/Tiger");
    EXPECT_EQ(QueryRows(*again, "SELECT COUNT(*) FROM t"), (TRows{{"0"}}));
    EXPECT_EQ(LogOnError("scott/").ErrorCode(), 1005);
    EXPECT_EQ(LogOnError("sys/any").ErrorCode(), 28009);
    EXPECT_EQ(LogOnError("1bad/name").ErrorCode(), 1017);
}

TEST_F(SessionTest, ExpiredPasswordsAreChangedWithoutAConnection) {
    {
        auto admin = LogOn("admin/secret");
        Execute(*admin, "CREATE USER clerk IDENTIFIED BY first PASSWORD EXPIRE");
        Execute(*admin, "CREATE USER locked IDENTIFIED BY pw ACCOUNT LOCK");
    }
    EXPECT_STREQ(LogOnError("clerk/first").what(), "ORA-28001: the password has expired");
    EXPECT_EQ(LogOnError("locked/pw").ErrorCode(), 28000);

    TSandboxSession session;
    session.SetLogonUsername("clerk");
    session.SetLogonPassword("first");
    session.SetLogonDatabase("SANDBOX:" + directory_.Path().string());
    try {
        session.ChangePassword("clerk", "wrong", "second");
        ADD_FAILURE() << "a wrong old password was accepted";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 28008);
    }
    session.ChangePassword("clerk", "first", "second");
    EXPECT_EQ(session.LogonPassword(), "second");
    session.LogOn();
    EXPECT_EQ(QueryRows(session, "SELECT account_status FROM user_users"), (TRows{{"OPEN"}}));
    // The logged-on user changes its own password.
    session.ChangePassword("third");
    session.LogOff();
    EXPECT_EQ(LogOnError("clerk/second").ErrorCode(), 1017);
    LogOn("clerk/third");
}

TEST_F(SessionTest, TheSandboxFilesAreItsOwnersAlone) {
    const std::filesystem::path root = directory_.Path() / "new";
    auto session = LogOnSandbox("scott/tiger@SANDBOX:" + root.string());
    Execute(*session, "CREATE TABLE t (id NUMBER)");
    Execute(*session, "INSERT INTO t VALUES (1)");
    Execute(*session, "COMMIT");
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        SCOPED_TRACE(entry.path().string());
        const fs::perms others = fs::perms::group_all | fs::perms::others_all;
        EXPECT_EQ(entry.status().permissions() & others, fs::perms::none);
        files += entry.is_regular_file() ? 1 : 0;
    }
    // The catalog and the schemas SYS, SYSTEM and SCOTT, each with its WAL.
    EXPECT_GE(files, 8);
}

TEST_F(SessionTest, SysdbaConnectsAsSys) {
    TSandboxSession session;
    session.SetLogonUsername("/ as sysdba");
    session.SetLogonDatabase("SANDBOX:" + directory_.Path().string());
    session.LogOn();
    EXPECT_EQ(QueryRows(session, "SELECT USER FROM dual"), (TRows{{"SYS"}}));
    EXPECT_EQ(
        QueryRows(session, "SELECT COUNT(*) FROM dba_users WHERE username IN ('SYS', 'SYSTEM')"),
        (TRows{{"2"}}));
}

TEST_F(SessionTest, SchemasSeeEachOthersObjectsAndDropUserCascades) {
    auto owner = LogOn("hr/hr");
    Execute(*owner, "CREATE TABLE regions (id NUMBER, name VARCHAR2(20))");
    Execute(*owner, "INSERT INTO regions VALUES (1, 'Europe')");
    Execute(*owner, "COMMIT");
    auto user = LogOn("scott/tiger");
    EXPECT_EQ(QueryRows(*user, "SELECT name FROM hr.regions"), (TRows{{"Europe"}}));
    Execute(*user, "CREATE VIEW europe AS SELECT name FROM hr.regions WHERE id = 1");
    EXPECT_EQ(ErrorOf(*user, "DROP USER hr").ErrorCode(), 1940);
    owner->LogOff();
    EXPECT_EQ(ErrorOf(*user, "DROP USER hr").ErrorCode(), 1922);
    Execute(*user, "DROP USER hr CASCADE");
    EXPECT_EQ(QueryRows(*user, "SELECT status FROM user_objects WHERE object_name = 'EUROPE'"),
              (TRows{{"INVALID"}}));
    EXPECT_EQ(ErrorOf(*user, "SELECT * FROM europe").ErrorCode(), 4063);
    // The name is free again: a new logon makes a new, empty user.
    auto reborn = LogOn("hr/other");
    EXPECT_EQ(QueryRows(*reborn, "SELECT COUNT(*) FROM user_objects"), (TRows{{"0"}}));
}

// Each schema is a file of its own; a session keeps as many attached as
// SQLite allows and says so when one statement needs more.
TEST_F(SessionTest, ManySchemasAreAttachedAsStatementsNeedThem) {
    auto session = LogOn("scott/tiger");
    std::string all;
    for (int i = 1; i <= 11; ++i) {
        const std::string user = "u" + std::to_string(i);
        Execute(*session, "CREATE USER " + user + " IDENTIFIED BY pw");
        Execute(*session, "CREATE TABLE " + user + ".t (x NUMBER)");
        Execute(*session, "INSERT INTO " + user + ".t VALUES (" + std::to_string(i) + ")");
        Execute(*session, "COMMIT");
        all += std::string(all.empty() ? "" : " UNION ALL ") + "SELECT x FROM " + user + ".t";
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 11; ++i) {
            EXPECT_EQ(QueryRows(*session, "SELECT x FROM u" + std::to_string(i) + ".t"),
                      (TRows{{std::to_string(i)}}));
        }
    }
    const EOracleError error = ErrorOf(*session, all);
    EXPECT_EQ(error.ErrorCode(), 3001);
    EXPECT_NE(std::string(error.what()).find("schemas at once (in one statement)"),
              std::string::npos)
        << error.what();
    // One transaction that writes them all reaches the same limit.
    for (int i = 1; i <= 10; ++i) {
        Execute(*session, "UPDATE u" + std::to_string(i) + ".t SET x = x + 1");
    }
    EXPECT_EQ(ErrorOf(*session, "UPDATE u11.t SET x = x + 1").ErrorCode(), 3001);
    Execute(*session, "COMMIT");
    EXPECT_EQ(QueryRows(*session, "SELECT x FROM u10.t"), (TRows{{"11"}}));
}

TEST_F(SessionTest, SessionsHaveTheirOwnIdentifiers) {
    auto first = LogOn("scott/tiger");
    auto second = LogOn("scott/tiger");
    EXPECT_NE(first->AuditSessionId(), second->AuditSessionId());
    EXPECT_EQ(QueryRows(*first, "SELECT USERENV('SESSIONID') FROM dual"),
              (TRows{{first->AuditSessionId()}}));
    EXPECT_EQ(QueryRows(*first, "SELECT COUNT(*) FROM v$session WHERE username = 'SCOTT'"),
              (TRows{{"2"}}));
    TSandboxSession oracle;
    oracle.SetLogonUsername("scott/tiger@ORCL");
    try {
        oracle.LogOn();
        ADD_FAILURE() << "a logon to ORCL succeeded";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 12154);
    }
}

TEST_F(SessionTest, SessionsShareCommittedWorkAndWaitForLocks) {
    auto writer = LogOn("scott/tiger");
    auto reader = LogOn("scott/tiger");
    Execute(*writer, "CREATE TABLE t (x NUMBER)");
    Execute(*writer, "INSERT INTO t VALUES (1)");
    EXPECT_EQ(QueryRows(*reader, "SELECT COUNT(*) FROM t"), (TRows{{"0"}}));
    // A second writer of the same schema waits, then gives up.
    reader->SetLockTimeout(50);
    EXPECT_EQ(ErrorOf(*reader, "INSERT INTO t VALUES (2)").ErrorCode(), 54);
    Execute(*writer, "COMMIT");
    EXPECT_EQ(QueryRows(*reader, "SELECT COUNT(*) FROM t"), (TRows{{"1"}}));
    Execute(*reader, "INSERT INTO t VALUES (2)");
    Execute(*reader, "COMMIT");
    // A session made from another shares its memory sandbox.
    auto memory = LogOnSandbox("scott/tiger@SANDBOX:MEMORY");
    Execute(*memory, "CREATE TABLE m (x NUMBER)");
    std::unique_ptr<TOracleSession> statistics = memory->CreateSession();
    statistics->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    statistics->LogOn();
    EXPECT_EQ(QueryRows(*statistics, "SELECT COUNT(*) FROM m"), (TRows{{"0"}}));
}

TEST_F(SessionTest, ABreakFromAnotherThreadCancelsTheRunningStatement) {
    auto session = LogOn("scott/tiger");
    EXPECT_STREQ(
        RunAndBreak(*session,
                    "SELECT COUNT(*) FROM (SELECT LEVEL FROM dual CONNECT BY LEVEL <= 100000000)")
            .what(),
        "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(QueryRows(*session, "SELECT 1 FROM dual"), (TRows{{"1"}}));
}

}  // namespace
}  // namespace quillmark::sandbox
