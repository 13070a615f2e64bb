// Triggers on tables: small scripts of the classic uses (a key from a
// sequence, a rule that refuses a row, an audit table, statement triggers)
// and of the rules around them (order, WHEN, UPDATE OF, FOLLOWS, disabled
// triggers, mutating tables, errors undoing the statement), each with the
// outcome Oracle gives.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class TableTriggerTest : public SandboxTest {
protected:
    TableTriggerTest() { CreateAccounts(); }

    // A new sandbox with the accounts table and the trail.
    void Restart() {
        session_ = LogOnSandbox("scott/tiger@SANDBOX:MEMORY");
        CreateAccounts();
    }
    void CreateAccounts() {
        RunAll(
            {"CREATE TABLE acct (id NUMBER NOT NULL PRIMARY KEY, owner VARCHAR2(20), "
             "balance NUMBER(12,2))",
             "CREATE SEQUENCE acct_seq", "CREATE TABLE trail (seq_no NUMBER, what VARCHAR2(100))",
             "CREATE SEQUENCE trail_seq"});
    }

    // The trail the triggers wrote, oldest first.
    std::vector<std::string> Trail() {
        std::vector<std::string> lines;
        for (const auto& row : Rows("SELECT what FROM trail ORDER BY seq_no")) {
            lines.push_back(row[0]);
        }
        return lines;
    }
    // A trigger that writes its name and what it sees into the trail.
    void Tracer(const std::string& name, const std::string& header, const std::string& what) {
        Run("CREATE OR REPLACE TRIGGER " + name + " " + header +
            "\nBEGIN\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, '" + name + "' || " + what +
            ");\nEND;");
    }
};

using TLines = std::vector<std::string>;

struct TScriptCase {
    const char* Name;
    std::vector<std::string> Script;
    // The query whose rows (one column) the script leaves.
    const char* Query;
    TLines Expected;
};

TEST_F(TableTriggerTest, ClassicTriggersDoTheirWork) {
    const TScriptCase cases[] = {
        {"key from a sequence",
         {"CREATE TRIGGER acct_bi BEFORE INSERT ON acct FOR EACH ROW\n"
          "BEGIN\n  IF :NEW.id IS NULL THEN\n    :NEW.id := acct_seq.NEXTVAL;\n  END IF;\nEND;",
          "INSERT INTO acct (owner, balance) VALUES ('ann', 10)",
          "INSERT INTO acct (owner, balance) VALUES ('bob', 20)",
          "INSERT INTO acct VALUES (50, 'cid', 30)"},
         "SELECT id || ':' || owner FROM acct ORDER BY id",
         {"1:ann", "2:bob", "50:cid"}},
        {"key selected INTO :NEW, for every row of INSERT ... SELECT",
         {"CREATE TRIGGER acct_bi BEFORE INSERT ON acct FOR EACH ROW\n"
          "BEGIN\n  SELECT acct_seq.NEXTVAL INTO :new.id FROM dual;\nEND;",
          "INSERT INTO acct (owner) SELECT 'x' || LEVEL FROM dual CONNECT BY LEVEL <= 3"},
         "SELECT id || ':' || owner FROM acct ORDER BY id",
         {"1:x1", "2:x2", "3:x3"}},
        {"audit table filled after each row",
         {"INSERT INTO acct VALUES (1, 'ann', 10)", "INSERT INTO acct VALUES (2, 'bob', 20)",
          "CREATE TABLE acct_audit (seq_no NUMBER, acct_id NUMBER, old_balance NUMBER, "
          "new_balance NUMBER, action VARCHAR2(1))",
          "CREATE TRIGGER acct_aiud AFTER INSERT OR UPDATE OR DELETE ON acct FOR EACH ROW\n"
          "DECLARE\n  v_action VARCHAR2(1);\nBEGIN\n"
          "  IF INSERTING THEN v_action := 'I'; ELSIF UPDATING THEN v_action := 'U';\n"
          "  ELSIF DELETING THEN v_action := 'D'; END IF;\n"
          "  INSERT INTO acct_audit VALUES (trail_seq.NEXTVAL, NVL(:NEW.id, :OLD.id),\n"
          "    :OLD.balance, :NEW.balance,\n"
          "    v_action);\nEND;",
          "UPDATE acct SET balance = balance + 5", "DELETE FROM acct WHERE id = 1",
          "INSERT INTO acct VALUES (3, 'cid', 1)"},
         "SELECT action || acct_id || ':' || NVL(TO_CHAR(old_balance), '-') || '>' || "
         "NVL(TO_CHAR(new_balance), '-') FROM acct_audit ORDER BY seq_no",
         {"U1:10>15", "U2:20>25", "D1:15>-", "I3:->1"}},
        {"statement triggers fire once, also for no rows",
         {"INSERT INTO acct VALUES (1, 'ann', 10)", "INSERT INTO acct VALUES (2, 'bob', 20)",
          "CREATE TRIGGER acct_stmt AFTER UPDATE OR DELETE ON acct\n"
          "BEGIN\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, 'statement');\nEND;",
          "UPDATE acct SET balance = 0", "DELETE FROM acct WHERE id = 99"},
         "SELECT what FROM trail ORDER BY seq_no",
         {"statement", "statement"}},
        {"WHEN and REFERENCING",
         {"INSERT INTO acct VALUES (1, 'ann', 10)", "INSERT INTO acct VALUES (2, 'bob', 20)",
          "CREATE TRIGGER acct_raise AFTER UPDATE ON acct REFERENCING NEW AS n OLD AS o\n"
          "FOR EACH ROW WHEN (n.balance > o.balance)\n"
          "BEGIN\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, :o.owner || ' up');\nEND;",
          "UPDATE acct SET balance = 15"},
         "SELECT what FROM trail ORDER BY seq_no",
         {"ann up"}},
        {"UPDATE OF fires only for its columns; UPDATING(column) tells them",
         {"INSERT INTO acct VALUES (1, 'ann', 10)",
          "CREATE TRIGGER acct_owner BEFORE UPDATE OF owner ON acct FOR EACH ROW\n"
          "BEGIN\n  IF UPDATING('OWNER') AND NOT UPDATING('BALANCE') THEN\n"
          "    :NEW.owner := UPPER(:NEW.owner);\n  END IF;\nEND;",
          "UPDATE acct SET balance = 11", "UPDATE acct SET owner = 'ann b'"},
         "SELECT owner || ':' || balance FROM acct",
         {"ANN B:11"}},
        {"a disabled trigger does not fire until enabled",
         {"CREATE TRIGGER acct_bi BEFORE INSERT ON acct FOR EACH ROW DISABLE\n"
          "BEGIN\n  :NEW.owner := 'seen';\nEND;",
          "INSERT INTO acct VALUES (1, 'ann', 10)", "ALTER TRIGGER acct_bi ENABLE",
          "INSERT INTO acct VALUES (2, 'bob', 20)", "ALTER TRIGGER acct_bi DISABLE",
          "INSERT INTO acct VALUES (3, 'cid', 30)"},
         "SELECT owner FROM acct ORDER BY id",
         {"ann", "seen", "cid"}},
        {"a single-row INSERT ... VALUES may read its own table",
         {"INSERT INTO acct VALUES (1, 'ann', 10)",
          "CREATE TRIGGER acct_count BEFORE INSERT ON acct FOR EACH ROW\n"
          "BEGIN\n  SELECT COUNT(*) INTO :NEW.balance FROM acct;\nEND;",
          "INSERT INTO acct (id, owner) VALUES (2, 'bob')"},
         "SELECT owner || ':' || balance FROM acct ORDER BY id",
         {"ann:10", "bob:1"}},
        {"INSTEAD OF triggers make a view's DML work",
         {"INSERT INTO acct VALUES (1, 'ann', 10)",
          "CREATE VIEW acct_v AS SELECT id, owner, balance * 100 cents FROM acct",
          "CREATE TRIGGER acct_v_iud INSTEAD OF INSERT OR UPDATE OR DELETE ON acct_v\n"
          "BEGIN\n  IF INSERTING THEN\n"
          "    INSERT INTO acct VALUES (:NEW.id, :NEW.owner, :NEW.cents / 100);\n"
          "  ELSIF UPDATING THEN\n"
          "    UPDATE acct SET owner = :NEW.owner, balance = :NEW.cents / 100 WHERE id = :OLD.id;\n"
          "  ELSE\n    DELETE FROM acct WHERE id = :OLD.id;\n  END IF;\nEND;",
          "INSERT INTO acct_v VALUES (2, 'bob', 2000)",
          "INSERT INTO acct_v (owner, id, cents) VALUES ('cid', 3, 300)",
          "UPDATE acct_v SET cents = cents + 50 WHERE id = 1",
          "DELETE FROM acct_v WHERE owner = 'cid'"},
         "SELECT id || ':' || owner || ':' || balance FROM acct ORDER BY id",
         {"1:ann:10.5", "2:bob:20"}},
    };
    for (const TScriptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        RunAll(c.Script);
        TLines lines;
        for (const auto& row : Rows(c.Query)) {
            lines.push_back(row[0]);
        }
        EXPECT_EQ(lines, c.Expected);
    }
}

TEST_F(TableTriggerTest, TriggersFireInOraclesOrder) {
    RunAll({"INSERT INTO acct VALUES (1, 'ann', 10)", "INSERT INTO acct VALUES (2, 'bob', 20)"});
    Tracer("AS_", "AFTER UPDATE ON acct", "''");
    Tracer("BR1", "BEFORE UPDATE ON acct FOR EACH ROW", "' ' || :OLD.owner");
    Tracer("BR2", "BEFORE UPDATE ON acct FOR EACH ROW", "' ' || :OLD.owner");
    Tracer("AR", "AFTER UPDATE ON acct FOR EACH ROW", "' ' || :NEW.owner");
    Tracer("BS", "BEFORE UPDATE ON acct", "''");
    // BR1 made again to follow BR2: it keeps its place among the objects.
    Tracer("BR1", "BEFORE UPDATE ON acct FOR EACH ROW FOLLOWS br2", "' ' || :OLD.owner");
    Run("UPDATE acct SET owner = UPPER(owner)");
    EXPECT_EQ(Trail(), (TLines{"BS", "BR2 ann", "BR1 ann", "AR ANN", "BR2 bob", "BR1 bob", "AR BOB",
                               "AS_"}));
}

struct TFailureCase {
    const char* Name;
    std::vector<std::string> Script;
    const char* Statement;
    int Code;
    const char* Message;
};

TEST_F(TableTriggerTest, FailuresFailTheStatementAndUndoIt) {
    const std::vector<std::string> accounts = {"INSERT INTO acct VALUES (1, 'ann', 10)",
                                               "INSERT INTO acct VALUES (2, 'bob', 20)", "COMMIT"};
    const TFailureCase cases[] = {
        {"a rule refusing a negative balance",
         {"CREATE TRIGGER acct_no_negative BEFORE INSERT OR UPDATE OF balance ON acct\n"
          "FOR EACH ROW WHEN (NEW.balance < 0)\n"
          "BEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'Negative balance for ' || :NEW.owner);\nEND;"},
         "UPDATE acct SET balance = balance - 15",
         20001,
         "ORA-20001: Negative balance for ann\n"
         "ORA-06512: at \"SCOTT.ACCT_NO_NEGATIVE\", line 2\n"
         "ORA-04088: error during execution of trigger 'SCOTT.ACCT_NO_NEGATIVE'"},
        {"a row trigger reading its table while an UPDATE changes it",
         {"CREATE TRIGGER acct_check BEFORE UPDATE ON acct FOR EACH ROW\n"
          "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM acct;\nEND;"},
         "UPDATE acct SET balance = 0",
         4091,
         "ORA-04091: table SCOTT.ACCT is mutating, trigger/function may not see it\n"
         "ORA-06512: at \"SCOTT.ACCT_CHECK\", line 4\n"
         "ORA-04088: error during execution of trigger 'SCOTT.ACCT_CHECK'"},
        {"a row trigger changing its table while INSERT ... SELECT fills it",
         {"CREATE TRIGGER acct_touch AFTER INSERT ON acct FOR EACH ROW\n"
          "BEGIN\n  UPDATE acct SET balance = 0 WHERE id = 1;\nEND;"},
         "INSERT INTO acct SELECT 3, 'cid', 5 FROM dual",
         4091,
         "ORA-04091: table SCOTT.ACCT is mutating, trigger/function may not see it\n"
         "ORA-06512: at \"SCOTT.ACCT_TOUCH\", line 2\n"
         "ORA-04088: error during execution of trigger 'SCOTT.ACCT_TOUCH'"},
        {"a failure at the second row after the first row's trail",
         {"CREATE TRIGGER acct_trail AFTER DELETE ON acct FOR EACH ROW\n"
          "BEGIN\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, :OLD.owner);\n"
          "  IF :OLD.id = 2 THEN\n    RAISE_APPLICATION_ERROR(-20002, 'keep bob');\n  END IF;\n"
          "END;"},
         "DELETE FROM acct",
         20002,
         "ORA-20002: keep bob\n"
         "ORA-06512: at \"SCOTT.ACCT_TRAIL\", line 4\n"
         "ORA-04088: error during execution of trigger 'SCOTT.ACCT_TRAIL'"},
        {"COMMIT in a trigger",
         {"CREATE TRIGGER acct_commit AFTER INSERT ON acct\nBEGIN\n  COMMIT;\nEND;"},
         "INSERT INTO acct VALUES (3, 'cid', 5)",
         4092,
         "ORA-04092: cannot COMMIT in a trigger"},
        {"a statement trigger's error",
         {"CREATE TRIGGER acct_closed BEFORE DELETE ON acct\n"
          "BEGIN\n  RAISE_APPLICATION_ERROR(-20003, 'books closed');\nEND;"},
         "DELETE FROM acct WHERE id = 1",
         20003,
         "ORA-20003: books closed\n"
         "ORA-06512: at \"SCOTT.ACCT_CLOSED\", line 2\n"
         "ORA-04088: error during execution of trigger 'SCOTT.ACCT_CLOSED'"},
        {"an invalid trigger",
         {"CREATE TRIGGER acct_broken BEFORE INSERT ON acct FOR EACH ROW\n"
          "BEGIN\n  no_such_procedure;\nEND;"},
         "INSERT INTO acct VALUES (3, 'cid', 5)",
         4098,
         "ORA-04098: trigger 'SCOTT.ACCT_BROKEN' is invalid and failed re-validation"},
        {"a DELETE cascading into a table whose triggers would not fire",
         {"CREATE TABLE acct_note (acct_id NUMBER, note VARCHAR2(20), CONSTRAINT acct_note_fk "
          "FOREIGN KEY (acct_id) REFERENCES acct (id) ON DELETE CASCADE)",
          "CREATE TRIGGER acct_note_bd BEFORE DELETE ON acct_note FOR EACH ROW\n"
          "BEGIN\n  NULL;\nEND;"},
         "DELETE FROM acct WHERE id = 1",
         3001,
         "ORA-03001: unimplemented feature: a DELETE that changes the table SCOTT.ACCT_NOTE with "
         "triggers through its foreign key is not supported by the sandbox"},
        {"MERGE into a table with triggers, which the sandbox does not run",
         {"CREATE TRIGGER acct_bu BEFORE UPDATE ON acct FOR EACH ROW\n"
          "BEGIN\n  NULL;\nEND;"},
         "MERGE INTO acct a USING (SELECT 1 id FROM dual) s ON (a.id = s.id)\n"
         "WHEN MATCHED THEN UPDATE SET balance = 0",
         3001,
         "ORA-03001: unimplemented feature: MERGE into a table with triggers is not supported "
         "by the sandbox"},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        RunAll(accounts);
        RunAll(c.Script);
        const EOracleError error = Error(c.Statement);
        EXPECT_EQ(error.ErrorCode(), c.Code);
        EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.Message).size()), c.Message)
            << error.what();
        // Nothing of the statement is kept, its triggers' work included.
        EXPECT_EQ(Rows("SELECT id || ':' || balance FROM acct ORDER BY id"),
                  (TRows{{"1:10"}, {"2:20"}}));
        EXPECT_EQ(Value("SELECT COUNT(*) FROM trail"), "0");
    }
}

}  // namespace
}  // namespace quillmark::sandbox
