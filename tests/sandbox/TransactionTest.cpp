// Transactions as Oracle has them: DML is transactional, DDL commits,
// savepoints, sequences outside the transaction, and what other sessions see.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class TransactionTest : public SandboxTest {
protected:
    TransactionTest() { RunAll({"CREATE TABLE t (x NUMBER)", "CREATE SEQUENCE s"}); }
};

TEST_F(TransactionTest, RollbackUndoesDmlAndSavepointsUndoPartOfIt) {
    Run("INSERT INTO t VALUES (1)");
    Run("SAVEPOINT one");
    Run("INSERT INTO t VALUES (2)");
    Run("SAVEPOINT two");
    Run("INSERT INTO t VALUES (3)");
    Run("ROLLBACK TO SAVEPOINT two");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "2");
    Run("ROLLBACK TO one");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "1");
    EXPECT_EQ(Error("ROLLBACK TO never").ErrorCode(), 1086);
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "0");
    EXPECT_EQ(Error("ROLLBACK TO one").ErrorCode(), 1086);
}

TEST_F(TransactionTest, DdlCommitsTheOpenTransaction) {
    Run("INSERT INTO t VALUES (1)");
    Run("CREATE TABLE u (y NUMBER)");
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "1");
    // A failing DDL statement commits too, and changes nothing itself.
    Run("INSERT INTO t VALUES (2)");
    EXPECT_EQ(Error("CREATE TABLE u (y NUMBER)").ErrorCode(), 955);
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "2");
    // TRUNCATE is DDL.
    Run("TRUNCATE TABLE t");
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "0");
}

TEST_F(TransactionTest, SequenceValuesAreNotRolledBack) {
    EXPECT_EQ(Value("SELECT s.NEXTVAL FROM dual"), "1");
    Run("INSERT INTO t VALUES (s.NEXTVAL)");
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT s.NEXTVAL FROM dual"), "3");
    EXPECT_EQ(Error("SELECT nope.CURRVAL FROM dual").ErrorCode(), 2289);
    // Another session takes its own range of values.
    auto other = session_->CreateSession();
    other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    other->LogOn();
    EXPECT_EQ(ErrorOf(*other, "SELECT s.CURRVAL FROM dual").ErrorCode(), 8002);
    EXPECT_EQ(QueryRows(*other, "SELECT s.NEXTVAL FROM dual"), (TRows{{"21"}}));
    EXPECT_EQ(Value("SELECT last_number FROM user_sequences"), "41");
}

TEST_F(TransactionTest, SequenceBoundsAndCycles) {
    RunAll({"CREATE SEQUENCE small START WITH 2 MAXVALUE 3 NOCACHE",
            "CREATE SEQUENCE ring MINVALUE 1 MAXVALUE 2 CYCLE NOCACHE",
            "CREATE SEQUENCE down INCREMENT BY -5 START WITH 10 MINVALUE 0 MAXVALUE 10 CACHE 2"});
    EXPECT_EQ(Value("SELECT small.NEXTVAL FROM dual"), "2");
    EXPECT_EQ(Value("SELECT small.NEXTVAL FROM dual"), "3");
    EXPECT_EQ(Error("SELECT small.NEXTVAL FROM dual").ErrorCode(), 8004);
    EXPECT_EQ(Rows("SELECT ring.NEXTVAL FROM dual CONNECT BY LEVEL <= 3"),
              (TRows{{"1"}, {"2"}, {"1"}}));
    EXPECT_EQ(Rows("SELECT down.NEXTVAL FROM dual CONNECT BY LEVEL <= 3"),
              (TRows{{"10"}, {"5"}, {"0"}}));
    EXPECT_EQ(Error("CREATE SEQUENCE bad INCREMENT BY 0").ErrorCode(), 4002);
    EXPECT_EQ(Error("CREATE SEQUENCE bad START WITH 5 MAXVALUE 3").ErrorCode(), 4008);
    EXPECT_EQ(Error("ALTER SEQUENCE s START WITH 5").ErrorCode(), 2283);
    Run("ALTER SEQUENCE s INCREMENT BY 100");
    EXPECT_EQ(Value("SELECT increment_by FROM user_sequences WHERE sequence_name = 'S'"), "100");
}

TEST_F(TransactionTest, OtherSessionsSeeCommittedWorkOnly) {
    auto other = session_->CreateSession();
    other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    other->LogOn();
    Run("INSERT INTO t VALUES (1)");
    EXPECT_EQ(QueryRows(*other, "SELECT COUNT(*) FROM t"), (TRows{{"0"}}));
    session_->Commit();
    EXPECT_EQ(QueryRows(*other, "SELECT COUNT(*) FROM t"), (TRows{{"1"}}));
    // Logging off rolls back what is not committed.
    Execute(*other, "INSERT INTO t VALUES (2)");
    other->LogOff();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "1");
}

TEST_F(TransactionTest, AFailingStatementUndoesOnlyItself) {
    RunAll({"CREATE TABLE k (x NUMBER PRIMARY KEY, y NUMBER(3))", "INSERT INTO k VALUES (3, 1)",
            "INSERT INTO t VALUES (1)"});
    const struct {
        const char* Statement;
        int ErrorCode;
    } cases[] = {
        // The third row collides with the key inserted before.
        {"INSERT INTO k (x) SELECT LEVEL FROM dual CONNECT BY LEVEL <= 5", 1},
        {"INSERT INTO k SELECT x + 10, 5000 FROM k", 1438},
        // The second row of the update is too large.
        {"UPDATE k SET y = y * 1000 WHERE x >= 3", 1438},
        {"INSERT INTO k (x) VALUES (3)", 1},
        {"DELETE FROM k WHERE 1 / (x - 3) > 0", 1476},
    };
    Run("INSERT INTO k VALUES (4, 2)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        EXPECT_EQ(Error(c.Statement).ErrorCode(), c.ErrorCode);
        // The earlier statements' uncommitted rows are all still there.
        EXPECT_EQ(Rows("SELECT x, y FROM k ORDER BY x"), (TRows{{"3", "1"}, {"4", "2"}}));
        EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "1");
    }
    Run("COMMIT");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM k"), "2");
}

TEST_F(TransactionTest, ABreakUndoesOnlyTheRunningStatement) {
    RunAll({"INSERT INTO t VALUES (1)", "CREATE TABLE big (x NUMBER)",
            "INSERT INTO big SELECT LEVEL FROM dual CONNECT BY LEVEL <= 1000",
            "INSERT INTO t VALUES (2)"});
    const char* statements[] = {
        "INSERT INTO t SELECT LEVEL FROM dual CONNECT BY LEVEL <= 100000000",
        "INSERT INTO t SELECT * FROM (SELECT LEVEL FROM dual CONNECT BY LEVEL <= 100000000)",
        // Each row takes a while.
        "UPDATE big SET x = x + 1 WHERE x > (SELECT COUNT(*) FROM big a, big b WHERE a.x = big.x)",
        "DELETE FROM big WHERE x > (SELECT COUNT(*) FROM big a, big b WHERE a.x = big.x)",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(RunAndBreak(*session_, statement).ErrorCode(), 1013);
        EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (TRows{{"1"}, {"2"}}));
        EXPECT_EQ(Value("SELECT COUNT(*) || ':' || SUM(x) FROM big"), "1000:500500");
    }
    Run("COMMIT");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t"), "2");
}

}  // namespace
}  // namespace quillmark::sandbox
