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

}  // namespace
}  // namespace quillmark::sandbox
