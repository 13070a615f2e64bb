// Stored code and the dependency graph: source and errors in the
// dictionary, the compiled-with-errors warning, invalidation cascades with
// Oracle's column rule, and recompilation.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class StoredCodeTest : public SandboxTest {
protected:
    // Runs a statement and returns its warning flags.
    int Warnings(const std::string& sql, int* functionCode = nullptr) {
        TOracleQuery query(session_.get());
        query.SetSQL(sql);
        query.Execute();
        if (functionCode != nullptr) {
            *functionCode = query.FunctionCode();
        }
        return query.WarningFlags();
    }
    std::string Status(const std::string& name, const std::string& type) {
        return Value("SELECT status FROM user_objects WHERE object_name = '" + name +
                     "' AND object_type = '" + type + "'");
    }
};

TEST_F(StoredCodeTest, SourceIsStoredLineByLineFromTheTypeWord) {
    int code = 0;
    EXPECT_EQ(Warnings("CREATE OR REPLACE PROCEDURE hello(p_name IN VARCHAR2) IS\n"
                       "BEGIN\n"
                       "  NULL;\n"
                       "END hello;",
                       &code),
              0);
    EXPECT_EQ(code, 24);
    EXPECT_EQ(Rows("SELECT line, text FROM user_source WHERE name = 'HELLO' ORDER BY line"),
              (TRows{{"1", "PROCEDURE hello(p_name IN VARCHAR2) IS\n"},
                     {"2", "BEGIN\n"},
                     {"3", "  NULL;\n"},
                     {"4", "END hello;"}}));
    EXPECT_EQ(Status("HELLO", "PROCEDURE"), "VALID");
    // The backup of stored code reads it so.
    EXPECT_EQ(Rows("SELECT type FROM dba_source WHERE owner = 'SCOTT' AND name = 'HELLO' AND "
                   "line = 1"),
              (TRows{{"PROCEDURE"}}));
    EXPECT_EQ(Error("CREATE PROCEDURE hello IS BEGIN NULL; END;").ErrorCode(), 955);
}

TEST_F(StoredCodeTest, AUnitWithErrorsIsCreatedInvalidWithAWarning) {
    int code = 0;
    EXPECT_EQ(Warnings("CREATE OR REPLACE PACKAGE pkg IS\n"
                       "  PROCEDURE p;\n"
                       "  x NUMBER := ;\n"
                       "END pkg;",
                       &code),
              32);
    EXPECT_EQ(code, 94);
    EXPECT_EQ(Status("PKG", "PACKAGE"), "INVALID");
    // The listing the script engine prints after such a statement.
    TOracleDataSet errors(session_.get());
    errors.SetSQL(
        "SELECT line,position,text FROM all_errors WHERE owner\r\n"
        "       LIKE NVL(:1,'%') AND name LIKE :2");
    errors.Variables().Declare("1", vtString);
    errors.Variables().Declare("2", vtString);
    errors.Variables().Set("1", "");
    errors.Variables().Set("2", "PKG");
    errors.Open();
    ASSERT_GE(errors.RecordCount(), 1);
    EXPECT_EQ(errors.Field(0).AsText(), "3");
    EXPECT_EQ(errors.Field(2).AsText().rfind("PLS-", 0), 0U) << errors.Field(2).AsText();
    // Fixed, it compiles.
    EXPECT_EQ(Warnings("CREATE OR REPLACE PACKAGE pkg IS\n  PROCEDURE p;\nEND pkg;"), 0);
    EXPECT_EQ(Status("PKG", "PACKAGE"), "VALID");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_errors WHERE name = 'PKG'"), "0");
}

TEST_F(StoredCodeTest, ABodyDependsOnItsPackage) {
    Warnings("CREATE PACKAGE pkg IS PROCEDURE p; END;");
    EXPECT_EQ(Warnings("CREATE PACKAGE BODY pkg IS PROCEDURE p IS BEGIN NULL; END; END;"), 0);
    EXPECT_EQ(Status("PKG", "PACKAGE BODY"), "VALID");
    // A changed package invalidates its body; the same package does not.
    Warnings("CREATE OR REPLACE PACKAGE pkg IS PROCEDURE p; END;");
    EXPECT_EQ(Status("PKG", "PACKAGE BODY"), "VALID");
    Warnings("CREATE OR REPLACE PACKAGE pkg IS PROCEDURE p; PROCEDURE q; END;");
    EXPECT_EQ(Status("PKG", "PACKAGE BODY"), "INVALID");
    // Recompilation as the program runs it for an invalid package body.
    EXPECT_EQ(Rows("SELECT owner,object_name,object_type,DECODE(object_type,'PACKAGE',0,"
                   "'PACKAGE BODY',1,'VIEW',2,'PROCEDURE',3,'FUNCTION',4,5) FROM dba_objects "
                   "WHERE status = 'INVALID' ORDER BY 4,1,2"),
              (TRows{{"SCOTT", "PKG", "PACKAGE BODY", "1"}}));
    EXPECT_EQ(Warnings("ALTER PACKAGE SCOTT.PKG COMPILE BODY"), 32);
    Warnings(
        "CREATE OR REPLACE PACKAGE BODY pkg IS PROCEDURE p IS BEGIN NULL; END; "
        "PROCEDURE q IS BEGIN NULL; END; END;");
    EXPECT_EQ(Status("PKG", "PACKAGE BODY"), "VALID");
    Run("DROP PACKAGE pkg");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_objects"), "0");
    EXPECT_EQ(Error("ALTER PACKAGE pkg COMPILE").ErrorCode(), 4043);
}

// Oracle tracks a view's use of a table by column: adding a column keeps
// it valid, changing a column it uses does not.
TEST_F(StoredCodeTest, InvalidationFollowsTheColumnsADependantUses) {
    RunAll({"CREATE TABLE t (a NUMBER, b NUMBER)", "CREATE VIEW va AS SELECT a FROM t",
            "CREATE VIEW vb AS SELECT b FROM t", "CREATE VIEW vva AS SELECT a FROM va"});
    Warnings("CREATE PROCEDURE p IS n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM t; END;");
    auto statuses = [&] {
        return Rows(
            "SELECT object_name, status FROM user_objects WHERE object_type IN "
            "('VIEW', 'PROCEDURE') ORDER BY object_name");
    };
    Run("ALTER TABLE t ADD c NUMBER");
    EXPECT_EQ(statuses(),
              (TRows{{"P", "VALID"}, {"VA", "VALID"}, {"VB", "VALID"}, {"VVA", "VALID"}}));
    Run("ALTER TABLE t MODIFY a NUMBER(5)");
    EXPECT_EQ(statuses(),
              (TRows{{"P", "INVALID"}, {"VA", "INVALID"}, {"VB", "VALID"}, {"VVA", "INVALID"}}));
    // A view that compiles again is recompiled when it is used, as in Oracle.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vva"), "0");
    EXPECT_EQ(statuses(),
              (TRows{{"P", "INVALID"}, {"VA", "VALID"}, {"VB", "VALID"}, {"VVA", "VALID"}}));
    EXPECT_EQ(Warnings("ALTER PROCEDURE p COMPILE"), 0);
    // Compiler settings are accepted; an option the sandbox does not know is refused.
    EXPECT_EQ(Warnings("ALTER PROCEDURE p COMPILE REUSE SETTINGS"), 0);
    EXPECT_EQ(Warnings("ALTER PROCEDURE p COMPILE PLSQL_OPTIMIZE_LEVEL = 2"), 0);
    EXPECT_EQ(Error("ALTER PROCEDURE p COMPILE EVERYTHING").ErrorCode(), 3001);
    Run("DROP TABLE t");
    EXPECT_EQ(Status("VB", "VIEW"), "INVALID");
    EXPECT_STREQ(Error("SELECT * FROM vb").what(), "ORA-04063: view \"SCOTT.VB\" has errors");
    EXPECT_EQ(Warnings("ALTER VIEW vb COMPILE"), 32);
    EXPECT_EQ(Value("SELECT text FROM user_errors WHERE name = 'VB'"),
              "ORA-00942: table or view does not exist");
    Run("CREATE TABLE t (b NUMBER)");
    EXPECT_EQ(Warnings("ALTER VIEW vb COMPILE"), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vb"), "0");
}

TEST_F(StoredCodeTest, ASynonymOfADroppedObjectIsInvalidUntilCompiled) {
    RunAll({"CREATE TABLE t (x NUMBER)", "CREATE SYNONYM s FOR t", "DROP TABLE t"});
    EXPECT_EQ(Status("S", "SYNONYM"), "INVALID");
    EXPECT_EQ(Error("SELECT * FROM s").ErrorCode(), 980);
    EXPECT_EQ(Warnings("ALTER SYNONYM scott.s COMPILE"), 32);
    Run("CREATE TABLE t (x NUMBER)");
    EXPECT_EQ(Warnings("ALTER SYNONYM scott.s COMPILE"), 0);
    EXPECT_EQ(Status("S", "SYNONYM"), "VALID");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM s"), "0");
}

TEST_F(StoredCodeTest, ForceCreatesAnInvalidViewAndTriggersNeedTheirTable) {
    EXPECT_EQ(Warnings("CREATE FORCE VIEW later AS SELECT x FROM not_yet"), 32);
    EXPECT_EQ(Status("LATER", "VIEW"), "INVALID");
    EXPECT_EQ(Error("CREATE TRIGGER trg BEFORE INSERT ON missing FOR EACH ROW BEGIN NULL; END;")
                  .ErrorCode(),
              942);
    Run("CREATE TABLE audited (x NUMBER)");
    int code = 0;
    EXPECT_EQ(Warnings("CREATE TRIGGER trg BEFORE INSERT OR UPDATE ON audited FOR EACH ROW\n"
                       "BEGIN\n  :NEW.x := NVL(:NEW.x, 0);\nEND;",
                       &code),
              0);
    EXPECT_EQ(code, 59);
    EXPECT_EQ(Rows("SELECT table_name, trigger_type, triggering_event, status FROM user_triggers"),
              (TRows{{"AUDITED", "BEFORE EACH ROW", "INSERT OR UPDATE", "ENABLED"}}));
    Run("ALTER TRIGGER trg DISABLE");
    EXPECT_EQ(Value("SELECT status FROM user_triggers"), "DISABLED");
    Run("DROP TABLE audited");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_objects WHERE object_type = 'TRIGGER'"), "0");
}

}  // namespace
}  // namespace quillmark::sandbox
