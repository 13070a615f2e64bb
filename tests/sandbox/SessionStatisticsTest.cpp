// V$SESSTAT, V$MYSTAT and V$STATNAME: each session counts what its calls
// cost, and another session of the sandbox reads the counts.
#include <map>

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class SessionStatisticsTest : public SandboxTest {
protected:
    SessionStatisticsTest() {
        RunAll({"CREATE TABLE t (id NUMBER PRIMARY KEY, name VARCHAR2(30))",
                "INSERT INTO t VALUES (1, 'one')", "INSERT INTO t VALUES (2, 'two')", "COMMIT"});
        watcher_ = session_->CreateSession();
        watcher_->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        watcher_->LogOn();
        sid_ = Value("SELECT sid FROM sys.v_$mystat WHERE rownum < 2");
    }

    // The statistics of the first session as the second one reads them.
    std::map<std::string, int64_t> Statistics() {
        std::map<std::string, int64_t> values;
        for (const auto& row : QueryRows(*watcher_,
                                         "SELECT n.name, s.value FROM v$sesstat s, v$statname n "
                                         "WHERE s.sid = " +
                                             sid_ + " AND s.statistic# = n.statistic#")) {
            values[row[0]] = std::stoll(row[1]);
        }
        return values;
    }

    std::unique_ptr<TOracleSession> watcher_;
    std::string sid_;
};

TEST_F(SessionStatisticsTest, TheTracedStatisticsAreNamed) {
    const TRows names = QueryRows(
        *watcher_,
        "SELECT COUNT(*) FROM v$statname WHERE name IN ('recursive calls', 'db block gets', "
        "'consistent gets', 'physical reads', 'redo size', 'bytes sent via SQL*Net to client', "
        "'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', "
        "'sorts (memory)', 'sorts (disk)', 'rows processed')");
    EXPECT_EQ(names, (TRows{{"11"}}));
}

TEST_F(SessionStatisticsTest, AQueryMovesItsSessionsCounters) {
    const auto before = Statistics();
    const std::string query = "SELECT name FROM t ORDER BY name";
    EXPECT_EQ(Rows(query), (TRows{{"one"}, {"two"}}));
    const auto after = Statistics();
    auto moved = [&](const std::string& name) { return after.at(name) - before.at(name); };
    EXPECT_EQ(moved("SQL*Net roundtrips to/from client"), 1);
    EXPECT_EQ(moved("user calls"), 1);
    EXPECT_EQ(moved("bytes received via SQL*Net from client"), static_cast<int64_t>(query.size()));
    // The heading and the two values.
    EXPECT_EQ(moved("bytes sent via SQL*Net to client"), 4 + 3 + 3);
    EXPECT_EQ(moved("rows processed"), 2);
    EXPECT_EQ(moved("sorts (memory)"), 1);
    EXPECT_EQ(moved("sorts (disk)"), 0);
    EXPECT_GT(moved("consistent gets"), 0);
    EXPECT_EQ(moved("db block gets"), 0);
}

TEST_F(SessionStatisticsTest, ChangesAndCommitsAreCounted) {
    const auto before = Statistics();
    EXPECT_EQ(Run("UPDATE t SET name = UPPER(name)"), 2);
    const auto updated = Statistics();
    Run("COMMIT");
    const auto committed = Statistics();
    EXPECT_EQ(updated.at("rows processed") - before.at("rows processed"), 2);
    EXPECT_EQ(updated.at("db block gets") - before.at("db block gets"), 2);
    EXPECT_EQ(updated.at("sorts (memory)") - before.at("sorts (memory)"), 0);
    EXPECT_EQ(committed.at("user commits") - updated.at("user commits"), 1);
    EXPECT_GT(committed.at("redo size"), updated.at("redo size"));
}

TEST_F(SessionStatisticsTest, WorkOutsideTheCallsIsNobodys) {
    EXPECT_EQ(Run("UPDATE t SET name = UPPER(name)"), 2);
    // A commit of the session object, not a statement: its page writes are
    // counted by no call, nor by the next one.
    session_->Commit();
    const auto before = Statistics();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM dual"), (TRows{{"1"}}));
    const auto after = Statistics();
    auto moved = [&](const std::string& name) { return after.at(name) - before.at(name); };
    EXPECT_EQ(moved("physical writes"), 0);
    EXPECT_EQ(moved("redo size"), 0);
    EXPECT_EQ(moved("user calls"), 1);
    // A statement that writes counts its own pages again.
    Run("UPDATE t SET name = LOWER(name)");
    Run("COMMIT");
    EXPECT_GT(Statistics().at("physical writes"), after.at("physical writes"));
}

TEST_F(SessionStatisticsTest, ReadingDoesNotMoveTheReadSession) {
    const auto first = Statistics();
    const auto second = Statistics();
    EXPECT_EQ(first, second);
    // Nor are the reader's counts another session's.
    const TRows mine = QueryRows(*watcher_,
                                 "SELECT s.value FROM v$mystat s, v$statname n WHERE "
                                 "s.statistic# = n.statistic# AND n.name = 'user calls'");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(std::stoll(mine[0][0]), first.at("user calls"));
}

TEST_F(SessionStatisticsTest, AFinishedSessionHasNoStatistics) {
    session_->LogOff();
    EXPECT_EQ(QueryRows(*watcher_, "SELECT COUNT(*) FROM v$sesstat WHERE sid = " + sid_),
              (TRows{{"0"}}));
}

}  // namespace
}  // namespace quillmark::sandbox
