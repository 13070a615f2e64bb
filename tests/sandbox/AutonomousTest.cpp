// Statements run as autonomous transactions on a sandbox session: committed
// on their own, kept whatever becomes of the session's transaction.
#include <gtest/gtest.h>

#include "oracle/OracleQuery.h"
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class AutonomousTest : public SandboxTest {
protected:
    void SetUp() override {
        RunAll({"CREATE TABLE work_rows (n NUMBER)", "CREATE TABLE log_rows (n NUMBER)"});
    }

    void RunAutonomous(const std::string& sql) {
        TOracleQuery query(session_.get());
        query.SetSQL(sql);
        query.ExecuteAutonomous();
    }

    // Steps: "auto: <statement>" runs autonomously, "logoff" logs off, any
    // other text runs as an ordinary statement.
    void RunSteps(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            if (step.rfind("auto: ", 0) == 0) {
                RunAutonomous(step.substr(6));
            } else if (step == "logoff") {
                session_->LogOff();
            } else {
                Run(step);
            }
        }
    }

    // The rows of both tables as another session sees them.
    std::pair<std::string, std::string> CountsSeenByAnotherSession() {
        std::unique_ptr<TOracleSession> other = session_->CreateSession();
        other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        other->LogOn();
        return {QueryRows(*other, "SELECT COUNT(*) FROM work_rows").at(0).at(0),
                QueryRows(*other, "SELECT COUNT(*) FROM log_rows").at(0).at(0)};
    }
};

TEST_F(AutonomousTest, AutonomousRowsOutliveTheSessionsRollbackAndCommitOnce) {
    const struct {
        const char* name;
        std::vector<std::string> steps;
        std::string work;
        std::string log;
    } cases[] = {
        {"rollback",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)", "ROLLBACK"},
         "0",
         "1"},
        {"commit",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)", "COMMIT"},
         "1",
         "1"},
        {"no transaction open",
         {"auto: INSERT INTO log_rows VALUES (1)", "INSERT INTO work_rows VALUES (1)", "ROLLBACK"},
         "0",
         "1"},
        {"rollback after the commit",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)", "COMMIT",
          "INSERT INTO work_rows VALUES (2)", "ROLLBACK"},
         "1",
         "1"},
        {"rollback to a savepoint set before",
         {"INSERT INTO work_rows VALUES (1)", "SAVEPOINT s",
          "auto: INSERT INTO log_rows VALUES (1)", "INSERT INTO work_rows VALUES (2)",
          "ROLLBACK TO SAVEPOINT s", "COMMIT"},
         "1",
         "1"},
        {"rollback to a savepoint set after",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)",
          "SAVEPOINT s", "INSERT INTO work_rows VALUES (2)", "ROLLBACK TO SAVEPOINT s", "ROLLBACK"},
         "0",
         "1"},
        {"several transactions",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)",
          "auto: INSERT INTO log_rows VALUES (2)", "ROLLBACK", "INSERT INTO work_rows VALUES (2)",
          "auto: INSERT INTO log_rows VALUES (3)", "ROLLBACK", "COMMIT"},
         "0",
         "3"},
        {"DDL commits the open transaction",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)",
          "CREATE TABLE other_rows (n NUMBER)", "ROLLBACK"},
         "1",
         "1"},
        {"logoff",
         {"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (1)", "logoff"},
         "0",
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!session_->Connected()) {
            session_->LogOn();
        }
        RunAll({"DELETE FROM work_rows", "DELETE FROM log_rows", "COMMIT"});
        RunSteps(c.steps);
        EXPECT_EQ(CountsSeenByAnotherSession(), std::make_pair(c.work, c.log));
    }
}

TEST_F(AutonomousTest, TheSessionSeesItsAutonomousRowsAtOnce) {
    RunSteps({"INSERT INTO work_rows VALUES (1)", "auto: INSERT INTO log_rows VALUES (7)"});
    EXPECT_EQ(Value("SELECT SUM(n) FROM log_rows"), "7");
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT SUM(n) FROM log_rows"), "7");
}

TEST_F(AutonomousTest, AFailingAutonomousStatementLeavesTheTransactionAsItWas) {
    Run("INSERT INTO work_rows VALUES (1)");
    try {
        RunAutonomous("INSERT INTO missing_rows VALUES (1)");
        ADD_FAILURE() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 942);
    }
    try {
        RunAutonomous("INSERT INTO log_rows VALUES ('x')");
        ADD_FAILURE() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1722);
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM work_rows"), "1");
    Run("COMMIT");
    EXPECT_EQ(CountsSeenByAnotherSession(), std::make_pair(std::string("1"), std::string("0")));
}

TEST_F(AutonomousTest, OnlyDmlRunsAutonomously) {
    Run("INSERT INTO work_rows VALUES (1)");
    for (const char* sql :
         {"COMMIT", "CREATE TABLE t2 (n NUMBER)", "SELECT * FROM dual", "BEGIN COMMIT; END;"}) {
        try {
            RunAutonomous(sql);
            ADD_FAILURE() << sql;
        } catch (const EOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), 3001) << sql;
        }
    }
    Run("ROLLBACK");
    EXPECT_EQ(CountsSeenByAnotherSession(), std::make_pair(std::string("0"), std::string("0")));
}

}  // namespace
}  // namespace quillmark::sandbox
