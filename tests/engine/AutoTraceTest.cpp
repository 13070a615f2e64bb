// Automatic tracing and server output around statements, on the scripted
// session: the statistics read on the second session, the execution plan by
// server release, suppressed rows and DBMS_OUTPUT lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ScriptGolden.h"

namespace quillmark {
namespace {

// The patterns are regular expressions, so ".", "$" and "|" are escaped; the plain strings must
// match exactly.
const char* const kSidQuery = "SELECT sid FROM sys.v_$mystat WHERE rownum < 2";
const char* const kStatisticsPattern = "SELECT b\\.name, a\\.value  FROM v\\$sesstat .*";
const char* const kXplanQuery = "SELECT plan_table_output FROM TABLE (dbms_xplan.display)";
const char* const kHierarchicalPattern = "SELECT id\\|\\|'  '\\|\\|parent_id.* FROM plan_table .*";

// The order matters: ScriptStatistics pairs the i-th name with the i-th start and growth value.
const char* const kStatisticNames[] = {"recursive calls",
                                       "db block gets",
                                       "consistent gets",
                                       "physical reads",
                                       "redo size",
                                       "bytes sent via SQL*Net to client",
                                       "bytes received via SQL*Net from client",
                                       "SQL*Net roundtrips to/from client",
                                       "sorts (memory)",
                                       "sorts (disk)"};

// SetUp scripts every reply a traced statement needs apart from the statement and its statistics.
// These are the SID query, clearing the plan table, EXPLAIN PLAN and both plan formats. All of
// them use the audit session id 4711 as the statement_id.
class AutoTraceTest : public ScriptGoldenTest {
protected:
    void SetUp() override {
        ScriptGoldenTest::SetUp();
        session_.SetAuditSessionId("4711");
        // SID 42 is what the statistics query later gets bound as :1 on the second session.
        session_.On(kSidQuery).Columns({{"SID", ftInteger}}).Row({42}).FunctionCode(4);
        session_.On("DELETE FROM plan_table WHERE statement_id='4711'")
            .FunctionCode(9)
            .RowsProcessed(0);
        session_.OnMatching("EXPLAIN PLAN SET STATEMENT_ID='4711' FOR [\\s\\S]*").FunctionCode(27);
        session_.On(kXplanQuery)
            .Columns({{"PLAN_TABLE_OUTPUT", ftString, 300}})
            .Row({"Plan hash value: 1006166016"})
            .Row({"| Id  | Operation          | Name |"})
            .Row({"|   0 | UPDATE STATEMENT   |      |"})
            .Row({"|   1 |  UPDATE            | EMP  |"})
            .Row({"|*  2 |   TABLE ACCESS FULL| EMP  |"})
            .FunctionCode(4);
        session_.OnMatching(kHierarchicalPattern)
            .Columns({{"PLAN", ftString, 300}})
            .Row({"0    UPDATE STATEMENT Optimizer=CHOOSE (Cost=2 Card=3 Bytes=21)"})
            .Row({"1  0    UPDATE OF EMP"})
            .Row({"2  1      TABLE ACCESS (FULL) OF EMP (TABLE) (Cost=2 Card=3 Bytes=21)"})
            .FunctionCode(4);
    }

    // The statistics before and after one traced statement: the first read
    // gives Start, every later read Start plus Growth.
    void ScriptStatistics(const std::vector<int64_t>& start, const std::vector<int64_t>& growth) {
        // Two replies are registered on the same pattern, the first with start values and the
        // second with start plus growth. For example, redo size reads 0 and then 636.
        for (int read = 0; read < 2; ++read) {
            TScriptedReply& reply = session_.OnMatching(kStatisticsPattern)
                                        .Columns({{"NAME", ftString, 64}, {"VALUE", ftInteger}})
                                        .FunctionCode(4);
            for (std::size_t i = 0; i < start.size(); ++i) {
                reply.Row({kStatisticNames[i], start[i] + (read == 0 ? 0 : growth[i])});
            }
        }
    }

    // Every statement run by the second session, the statistics session.
    std::vector<std::string> StatisticsSessionSql() const {
        // A non-zero SessionId marks the statistics session. Only the first 22 characters are
        // kept, exactly "SELECT b.name, a.value", so the comparison ignores the rest of the query.
        std::vector<std::string> sql;
        for (const TExecutedStatement& statement : session_.Executed()) {
            if (statement.SessionId != 0) {
                sql.push_back(statement.Sql.substr(0, 22));
            }
        }
        return sql;
    }

    // There are ten values each, one per statistic name. 5000000000 does not fit in 32 bits.
    const std::vector<int64_t> start_ = {10, 0, 100, 5, 0, 5000000000, 700, 3, 1, 0};
    const std::vector<int64_t> growth_ = {1, 3, 12, 0, 636, 123, 560, 2, 0, 0};
};

// The plan comes from DBMS_XPLAN from release 10 on, from the plan table's
// hierarchy before it; a release number beyond 32 bits (23.5) is release 10
// or later too.
TEST_F(AutoTraceTest, TracedUpdatePrintsPlanAndStatistics) {
    const struct {
        int64_t serverVersion;
        const char* golden;
    } cases[] = {{1002000100, "set_trace_update_xplan"},
                 {2305000000, "set_trace_update_xplan"},
                 {902000800, "set_trace_update_hierarchy"}};
    // Each case scripts the update and its statistics anew, clears the output and turns autotrace
    // off again, so every golden file starts from the same state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        session_.On("update emp set sal = sal * 1.1 where deptno = 10")
            .FunctionCode(5)
            .RowsProcessed(3);
        ScriptStatistics(start_, growth_);
        script_.ServerVersion = c.serverVersion;
        script_.ClearOutput();
        ExpectGolden("set autotrace on\nupdate emp set sal = sal * 1.1 where deptno = 10;\n",
                     c.golden);
        // Command 0 is the SET; command 1 is the update.
        EXPECT_EQ(script_.Commands().Items(1).Status, csOk);
        script_.SetAutoTrace({});
    }
    // The checks by index follow the first case (DBMS_XPLAN). The last statement comes from the
    // third case, which is why the hierarchical query is found at the end.
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    // SID, starting values, the statement, values again, then the plan.
    ASSERT_GE(executed.size(), 7u);
    EXPECT_EQ(executed[0].Sql, kSidQuery);
    EXPECT_EQ(executed[1].SessionId, 1);
    EXPECT_EQ(executed[1].Bind(":1"), TOracleValue("42"));
    EXPECT_EQ(executed[2].Sql, "update emp set sal = sal * 1.1 where deptno = 10");
    EXPECT_EQ(executed[3].SessionId, 1);
    EXPECT_EQ(executed[3].Bind(":1"), TOracleValue("42"));
    EXPECT_EQ(executed[4].Sql, "DELETE FROM plan_table WHERE statement_id='4711'");
    EXPECT_EQ(executed[5].Sql,
              "EXPLAIN PLAN SET STATEMENT_ID='4711' FOR update emp set sal = sal * 1.1 where "
              "deptno = 10");
    EXPECT_EQ(executed[6].Sql, kXplanQuery);
    EXPECT_NE(executed.back().Sql.find("START WITH id=0 AND statement_id='4711' CONNECT BY PRIOR "
                                       "id=parent_id AND statement_id='4711' ORDER BY "
                                       "id,position"),
              std::string::npos);
}

// TRACEONLY still fetches the three rows, but the golden file holds no row lines. EXPLAIN PLAN
// stays at index 5, as in the update.
TEST_F(AutoTraceTest, TraceOnlyFetchesRowsWithoutPrintingThem) {
    script_.ServerVersion = 1002000100;
    session_.On("select ename from emp")
        .Columns({{"ENAME", ftString, 10}})
        .Row({"KING"})
        .Row({"BLAKE"})
        .Row({"CLARK"})
        .FunctionCode(4);
    ScriptStatistics(start_, growth_);
    ExpectGolden("set autotrace traceonly\nselect ename from emp;\n", "set_traceonly");
    EXPECT_EQ(session_.Executed()[5].Sql,
              "EXPLAIN PLAN SET STATEMENT_ID='4711' FOR select ename "
              "from emp");
}

// DDL and blocks are traced only with ALL, and never explained; errors of
// the statement and of its plan still let the trace blocks follow.
TEST_F(AutoTraceTest, WhatIsTracedAndFailures) {
    // Under plain ON the CREATE is not traced. After ON STATISTICS ALL both the CREATE and the
    // failing INSERT are. That gives two statistics reads each, four in all, and the failed
    // EXPLAIN PLAN does not stop them.
    script_.ServerVersion = 1002000100;
    session_.On("create table t (a number)").FunctionCode(1);
    session_.On("insert into t values ('x')").Error("ORA-01722: invalid number\n", 1722, 1, 23);
    session_.On("EXPLAIN PLAN SET STATEMENT_ID='4711' FOR insert into t values ('x')")
        .Error("ORA-02402: PLAN_TABLE not found\n", 2402);
    ScriptStatistics(start_, growth_);
    ExpectGolden(
        "set autotrace on\n"
        "create table t (a number);\n"
        "set autotrace on statistics all\n"
        "create table t (a number);\n"
        "insert into t values ('x');\n",
        "set_trace_failures");
    EXPECT_EQ(StatisticsSessionSql(), (std::vector<std::string>(4, "SELECT b.name, a.value")));
    // Commands are counted from 0, so item 4 is the INSERT.
    EXPECT_EQ(script_.Commands().Items(4).Status, csOracleError);
}

// The audit session id is pasted into EXPLAIN PLAN as a literal; anything
// but digits is refused before a statement is built with it.
TEST_F(AutoTraceTest, PlanRefusesAnAuditSessionIdThatIsNoNumber) {
    // An id with quotes must never reach SQL. Only the DELETE itself runs, and the error appears
    // under the plan heading.
    session_.SetAuditSessionId("1' OR '1'='1");
    session_.On("delete from emp where empno = 1").FunctionCode(9).RowsProcessed(1);
    script_.Echo = false;
    script_.Timing = false;
    script_.SetAutoTrace({atExplain});
    EXPECT_EQ(Run("delete from emp where empno = 1;"),
              "\nУдалено: 1 строка\n\nПлан выполнения:\n" + std::string(50, '-') +
                  "\nОшибка: недопустимый идентификатор сеанса \"1' OR '1'='1\"\n\n");
    EXPECT_EQ(session_.ExecutedSql(),
              (std::vector<std::string>{"delete from emp where empno = 1"}));
}

// A statistics session that failed to log on keeps traced statements from
// running, with a message instead of a crash.
TEST_F(AutoTraceTest, StatementNeedsTheStatisticsSession) {
    // The statistics session's logon fails. The DELETE is then never sent, yet its command ends as
    // csOk rather than as an Oracle error.
    session_.FailNextLogOn("ORA-12541: TNS:no listener", 12541);
    session_.On("delete from emp").FunctionCode(9).RowsProcessed(14);
    script_.Echo = false;
    EXPECT_EQ(Run("set autotrace on statistics\ndelete from emp;"),
              "ORA-12541: TNS:no listener\n"
              "Сеанс статистики не открыт: включите статистику снова (SET AUTOTRACE ON)\n");
    EXPECT_TRUE(session_.ExecutedSql().empty());
    EXPECT_EQ(script_.Commands().Items(1).Status, csOk);
}

// The printed lines come back through the session, and the SET size is passed on as the buffer
// size. Exactly one EnableDbmsOutput call shows that SET SERVEROUTPUT OFF and the following COMMIT
// do not enable output again.
TEST_F(AutoTraceTest, ServerOutputPrintsTheLinesBeforeTheFeedback) {
    session_
        .On("begin\n  dbms_output.put_line('Первая строка');\n  "
            "dbms_output.put_line('  вторая  ');\nend;"_cp)
        .Prints({"Первая строка"_cp, "  вторая  "_cp})
        .FunctionCode(34);
    session_.On("commit").FunctionCode(54);
    ExpectGolden(
        "set serveroutput on size 2000\n"
        "begin\n  dbms_output.put_line('Первая строка');\n  "
        "dbms_output.put_line('  вторая  ');\nend;\n/\n"
        "set serveroutput off\n"
        "commit;\n",
        "set_serveroutput");
    EXPECT_EQ(session_.DbmsOutputBufferSize(), 2000);
    const std::vector<std::string>& calls = session_.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnableDbmsOutput 2000"), 1);
}

}  // namespace
}  // namespace quillmark
