// Triggers on the DDL of a schema or of the database: which statements fire
// them and when, the event attributes their bodies see, errors and invalid
// triggers failing the statement, disabled triggers, and a break while a
// trigger's body sleeps.
#include <chrono>
#include <thread>

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class DdlTriggerTest : public SandboxTest {
protected:
    DdlTriggerTest() {
        RunAll({"CREATE TABLE ddl_log (seq_no NUMBER, what VARCHAR2(200))",
                "CREATE SEQUENCE ddl_log_seq"});
    }

    // A trigger that logs the events it fires for with their attributes
    // (Name in upper case).
    void CreateLogger(const std::string& name, const std::string& timingAndEvents,
                      const std::string& target = "SCHEMA") {
        Run("CREATE OR REPLACE TRIGGER " + name + " " + timingAndEvents + " ON " + target +
            "\nBEGIN\n"
            "  INSERT INTO ddl_log VALUES (ddl_log_seq.NEXTVAL, '" +
            name +
            " ' || ora_sysevent || ' ' || ora_dict_obj_type || ' ' ||\n"
            "    ora_dict_obj_owner || '.' || ora_dict_obj_name);\n"
            "END;");
    }
    // The logged lines, oldest first; the log is emptied.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        for (const auto& row : Rows("SELECT what FROM ddl_log ORDER BY seq_no")) {
            lines.push_back(row[0]);
        }
        Run("DELETE FROM ddl_log");
        Run("COMMIT");
        return lines;
    }
    bool Exists(const std::string& name) {
        return Value("SELECT COUNT(*) FROM user_objects WHERE object_name = '" + name + "'") == "1";
    }
};

using TLog = std::vector<std::string>;

struct TFiringCase {
    const char* Trigger;  // timing and events
    const char* Statement;
    TLog Expected;
};

TEST_F(DdlTriggerTest, TriggersFireForTheirEventsWithTheStatementsObject) {
    RunAll({"CREATE TABLE t0 (a NUMBER)", "CREATE VIEW v0 AS SELECT a FROM t0",
            "CREATE TABLE t_gone (a NUMBER)", "CREATE TABLE t_cut (a NUMBER)"});
    const TFiringCase cases[] = {
        {"BEFORE CREATE", "CREATE TABLE t1 (a NUMBER)", {"LOG_DDL CREATE TABLE SCOTT.T1"}},
        {"AFTER CREATE",
         "CREATE OR REPLACE VIEW scott.v1 AS SELECT a FROM t0",
         {"LOG_DDL CREATE VIEW SCOTT.V1"}},
        {"AFTER CREATE",
         "CREATE OR REPLACE PACKAGE pkg IS x NUMBER; END;",
         {"LOG_DDL CREATE PACKAGE SCOTT.PKG"}},
        {"BEFORE ALTER", "ALTER TABLE t0 ADD (b NUMBER)", {"LOG_DDL ALTER TABLE SCOTT.T0"}},
        {"AFTER ALTER", "ALTER VIEW v0 COMPILE", {"LOG_DDL ALTER VIEW SCOTT.V0"}},
        {"BEFORE DROP", "DROP TABLE t_gone", {"LOG_DDL DROP TABLE SCOTT.T_GONE"}},
        {"AFTER DDL", "TRUNCATE TABLE t_cut", {"LOG_DDL TRUNCATE TABLE SCOTT.T_CUT"}},
        {"BEFORE CREATE OR DROP", "CREATE SEQUENCE s1", {"LOG_DDL CREATE SEQUENCE SCOTT.S1"}},
        {"AFTER COMMENT",
         "COMMENT ON COLUMN scott.t0.a IS 'x'",
         {"LOG_DDL COMMENT TABLE SCOTT.T0"}},
        {"BEFORE GRANT", "GRANT SELECT ON t0 TO PUBLIC", {"LOG_DDL GRANT TABLE SCOTT.T0"}},
        {"AFTER RENAME", "RENAME t_cut TO t_cut2", {"LOG_DDL RENAME TABLE SCOTT.T_CUT"}},
        // Events the trigger does not name.
        {"BEFORE CREATE OR DROP", "ALTER TABLE t0 ADD (c NUMBER)", {}},
        {"AFTER DROP", "CREATE TABLE t2 (a NUMBER)", {}},
        {"BEFORE TRUNCATE", "INSERT INTO t0 (a) VALUES (1)", {}},
    };
    for (const TFiringCase& c : cases) {
        SCOPED_TRACE(std::string(c.Trigger) + " / " + c.Statement);
        CreateLogger("LOG_DDL", c.Trigger);
        TakeLog();
        Run(c.Statement);
        EXPECT_EQ(TakeLog(), c.Expected);
    }
}

TEST_F(DdlTriggerTest, BeforeTriggersRunBeforeTheStatementAfterTriggersAfterIt) {
    // Each trigger counts the tables it sees.
    for (const char* timing : {"BEFORE", "AFTER"}) {
        Run(std::string("CREATE TRIGGER count_") + timing + " " + timing +
            " CREATE ON SCHEMA\n"
            "DECLARE seen NUMBER;\n"
            "BEGIN\n"
            "  SELECT COUNT(*) INTO seen FROM user_tables WHERE table_name = 'T1';\n"
            "  INSERT INTO ddl_log VALUES (ddl_log_seq.NEXTVAL, '" +
            timing + " ' || seen);\nEND;");
    }
    TakeLog();
    Run("CREATE TABLE t1 (a NUMBER)");
    EXPECT_EQ(TakeLog(), (TLog{"BEFORE 0", "AFTER 1"}));
}

TEST_F(DdlTriggerTest, ATriggersOwnDdlFiresOnlyWhatExistsAroundIt) {
    // Creating a trigger does not fire it for its own creation; an AFTER
    // DROP trigger that is dropped is gone when the drop has happened.
    CreateLogger("LOG_CREATE", "AFTER CREATE");
    CreateLogger("LOG_DROP", "AFTER DROP");
    EXPECT_EQ(TakeLog(), (TLog{"LOG_CREATE CREATE TRIGGER SCOTT.LOG_DROP"}));
    Run("DROP TRIGGER log_drop");
    EXPECT_EQ(TakeLog(), TLog{});
    CreateLogger("LOG_DROP", "BEFORE DROP");
    TakeLog();
    Run("DROP TRIGGER log_drop");
    EXPECT_EQ(TakeLog(), (TLog{"LOG_DROP DROP TRIGGER SCOTT.LOG_DROP"}));
    EXPECT_FALSE(Exists("LOG_DROP"));
}

TEST_F(DdlTriggerTest, AnErrorInATriggerFailsTheStatementAndUndoesIt) {
    Run("CREATE TABLE keep (a NUMBER)");
    Run("CREATE TRIGGER guard BEFORE DROP ON SCHEMA\n"
        "BEGIN\n"
        "  IF ora_dict_obj_name = 'KEEP' THEN\n"
        "    raise_application_error(-20001, 'KEEP stays');\n"
        "  END IF;\n"
        "END;");
    const EOracleError error = Error("DROP TABLE keep");
    EXPECT_EQ(error.ErrorCode(), 4088);
    EXPECT_STREQ(error.what(),
                 "ORA-04088: error during execution of trigger 'SCOTT.GUARD'\n"
                 "ORA-00604: error occurred at recursive SQL level 1\n"
                 "ORA-20001: KEEP stays\n"
                 "ORA-06512: at line 3");
    EXPECT_TRUE(Exists("KEEP"));
    Run("CREATE TABLE other (a NUMBER)");
    Run("DROP TABLE other");
    EXPECT_FALSE(Exists("OTHER"));

    // An AFTER trigger's error undoes what the statement did, and the
    // trace names the routine the trigger called.
    Run("CREATE PROCEDURE refuse IS\nBEGIN\n  raise_application_error(-20002, 'no');\nEND;");
    Run("CREATE TRIGGER refuser AFTER CREATE ON SCHEMA CALL refuse");
    const EOracleError after = Error("CREATE TABLE t1 (a NUMBER)");
    EXPECT_EQ(after.ErrorCode(), 4088);
    EXPECT_STREQ(after.what(),
                 "ORA-04088: error during execution of trigger 'SCOTT.REFUSER'\n"
                 "ORA-00604: error occurred at recursive SQL level 1\n"
                 "ORA-20002: no\n"
                 "ORA-06512: at \"SCOTT.REFUSE\", line 3\n"
                 "ORA-06512: at line 1");
    EXPECT_FALSE(Exists("T1"));
}

TEST_F(DdlTriggerTest, WhatATriggerBodyMayNotDoFailsTheStatement) {
    struct TCase {
        const char* Body;
        const char* Error;
    };
    const TCase cases[] = {
        {"EXECUTE IMMEDIATE 'CREATE TABLE inner_t (a NUMBER)';",
         "ORA-30511: invalid DDL operation in system triggers"},
        {"COMMIT;", "ORA-04092: cannot COMMIT in a trigger"},
        {"ROLLBACK;", "ORA-04092: cannot ROLLBACK in a trigger"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        Run(std::string("CREATE OR REPLACE TRIGGER bad AFTER CREATE ON SCHEMA\nBEGIN\n  ") +
            c.Body + "\nEND;");
        const EOracleError error = Error("CREATE TABLE t1 (a NUMBER)");
        EXPECT_EQ(error.ErrorCode(), 4088);
        EXPECT_NE(std::string(error.what()).find(c.Error), std::string::npos) << error.what();
        EXPECT_FALSE(Exists("T1"));
        EXPECT_FALSE(Exists("INNER_T"));
        Run("DROP TRIGGER bad");
    }
}

TEST_F(DdlTriggerTest, AnInvalidTriggerFailsTheStatementUntilItCompilesAgain) {
    Run("CREATE TABLE t_gone (a NUMBER)");
    Run("CREATE TRIGGER noter BEFORE DROP ON SCHEMA BEGIN note_drop(ora_dict_obj_name); END;");
    EXPECT_EQ(Value("SELECT status FROM user_objects WHERE object_name = 'NOTER'"), "INVALID");
    const EOracleError error = Error("DROP TABLE t_gone");
    EXPECT_EQ(error.ErrorCode(), 4098);
    EXPECT_STREQ(error.what(),
                 "ORA-04098: trigger 'SCOTT.NOTER' is invalid and failed re-validation");
    EXPECT_TRUE(Exists("T_GONE"));

    // Once what it calls exists, the trigger compiles on its next firing.
    Run("CREATE PROCEDURE note_drop(p VARCHAR2) IS\nBEGIN\n"
        "  INSERT INTO ddl_log VALUES (ddl_log_seq.NEXTVAL, 'dropped ' || p);\nEND;");
    Run("DROP TABLE t_gone");
    EXPECT_EQ(TakeLog(), (TLog{"dropped T_GONE"}));
    EXPECT_EQ(Value("SELECT status FROM user_objects WHERE object_name = 'NOTER'"), "VALID");
}

TEST_F(DdlTriggerTest, DisabledTriggersDoNotFire) {
    Run("CREATE TRIGGER log_ddl BEFORE CREATE ON SCHEMA DISABLE\n"
        "BEGIN INSERT INTO ddl_log VALUES (ddl_log_seq.NEXTVAL, ora_dict_obj_name); END;");
    Run("CREATE TABLE t1 (a NUMBER)");
    EXPECT_EQ(TakeLog(), TLog{});
    Run("ALTER TRIGGER log_ddl ENABLE");
    Run("CREATE TABLE t2 (a NUMBER)");
    EXPECT_EQ(TakeLog(), (TLog{"T2"}));
    Run("ALTER TRIGGER log_ddl DISABLE");
    Run("CREATE TABLE t3 (a NUMBER)");
    EXPECT_EQ(TakeLog(), TLog{});
    EXPECT_EQ(Value("SELECT status FROM user_triggers WHERE trigger_name = 'LOG_DDL'"), "DISABLED");
}

TEST_F(DdlTriggerTest, TheDictionaryShowsTriggersOnEvents) {
    CreateLogger("LOG_DDL", "BEFORE CREATE OR ALTER");
    CreateLogger("LOG_ALL", "AFTER DDL", "DATABASE");
    CreateLogger("LOG_NAMED", "AFTER DROP", "scott.SCHEMA");
    EXPECT_EQ(
        Rows("SELECT trigger_name, trigger_type, triggering_event, base_object_type, "
             "table_owner, NVL(table_name, '-'), status FROM user_triggers "
             "ORDER BY trigger_name"),
        (TRows{{"LOG_ALL", "AFTER EVENT", "DDL", "DATABASE", "SYS", "-", "ENABLED"},
               {"LOG_DDL", "BEFORE EVENT", "CREATE OR ALTER", "SCHEMA", "SCOTT", "-", "ENABLED"},
               {"LOG_NAMED", "AFTER EVENT", "DROP", "SCHEMA", "SCOTT", "-", "ENABLED"}}));
    EXPECT_EQ(
        Error("CREATE TRIGGER watch BEFORE CREATE ON nobody.SCHEMA BEGIN NULL; END;").ErrorCode(),
        1918);
}

TEST_F(DdlTriggerTest, SchemaTriggersFireForTheirUserDatabaseTriggersForEveryone) {
    CreateLogger("LOG_SCOTT", "AFTER CREATE");
    CreateLogger("LOG_ALL", "AFTER CREATE", "DATABASE");
    Run("GRANT INSERT ON ddl_log TO PUBLIC");
    TakeLog();
    std::unique_ptr<TOracleSession> adams = session_->CreateSession();
    adams->SetLogonUsername("adams/secret@SANDBOX:MEMORY");
    adams->LogOn();
    Execute(*adams, "CREATE TABLE t_adams (a NUMBER)");
    EXPECT_EQ(TakeLog(), (TLog{"LOG_ALL CREATE TABLE ADAMS.T_ADAMS"}));
    Run("CREATE TABLE t_scott (a NUMBER)");
    EXPECT_EQ(TakeLog(),
              (TLog{"LOG_SCOTT CREATE TABLE SCOTT.T_SCOTT", "LOG_ALL CREATE TABLE SCOTT.T_SCOTT"}));
}

TEST_F(DdlTriggerTest, TheWhenConditionChoosesTheStatements) {
    Run("CREATE TRIGGER log_tables BEFORE CREATE ON SCHEMA\n"
        "WHEN (ora_dict_obj_type = 'TABLE')\n"
        "BEGIN INSERT INTO ddl_log VALUES (ddl_log_seq.NEXTVAL, ora_dict_obj_name); END;");
    RunAll({"CREATE TABLE t1 (a NUMBER)", "CREATE VIEW v1 AS SELECT a FROM t1",
            "CREATE TABLE t2 (a NUMBER)"});
    EXPECT_EQ(TakeLog(), (TLog{"T1", "T2"}));
}

TEST_F(DdlTriggerTest, EventAttributesAreNullOutsideATrigger) {
    session_->EnableDbmsOutput(10000);
    Run("BEGIN dbms_output.put_line(NVL(ora_sysevent, 'none') || NVL(ora_dict_obj_name, '-')); "
        "END;");
    EXPECT_EQ(session_->DbmsOutputGetLine(), std::optional<std::string>("none-"));
}

TEST_F(DdlTriggerTest, ABreakEndsTheDdlWhoseTriggerSleeps) {
    Run("CREATE TRIGGER slow_create BEFORE CREATE ON SCHEMA BEGIN dbms_lock.sleep(600); END;");
    TOracleQuery query(session_.get());
    query.SetSQL("CREATE TABLE t1 (a NUMBER)");
    query.SetThreaded(true);
    query.Execute();
    // A break before the call reaches the session is lost: repeat it until
    // the call has ended.
    while (query.ThreadIsRunning()) {
        session_->Break();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    query.WaitForThread();
    ASSERT_TRUE(query.ThreadError());
    try {
        std::rethrow_exception(query.ThreadError());
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1013) << error.what();
    }
    EXPECT_FALSE(Exists("T1"));
    // The session goes on: its next DDL works.
    Run("DROP TRIGGER slow_create");
    Run("CREATE TABLE t1 (a NUMBER)");
    EXPECT_TRUE(Exists("T1"));
}

}  // namespace
}  // namespace quillmark::sandbox
