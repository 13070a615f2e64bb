// EXPLAIN PLAN fills the plan table with Oracle's operations for the way
// SQLite runs the statement; DBMS_XPLAN.DISPLAY shows the latest plan.
#include <algorithm>

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class ExplainPlanTest : public SandboxTest {
protected:
    ExplainPlanTest() {
        RunAll(
            {"CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, "
             "dname VARCHAR2(14))",
             "CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, "
             "ename VARCHAR2(10), deptno NUMBER(2), sal NUMBER(7,2))",
             "CREATE INDEX emp_dept ON emp (deptno)", "INSERT INTO dept VALUES (10, 'ACCOUNTING')",
             "INSERT INTO dept VALUES (20, 'RESEARCH')",
             "INSERT INTO emp VALUES (7839, 'KING', 10, 5000)",
             "INSERT INTO emp VALUES (7566, 'JONES', 20, 2975)",
             "INSERT INTO emp VALUES (7369, 'SMITH', 20, 800)", "COMMIT"});
    }

    // The plan of Statement as «id parent operation [options] [object]» lines.
    std::vector<std::string> Plan(const std::string& statement) {
        Run("DELETE FROM plan_table");
        Run("EXPLAIN PLAN SET STATEMENT_ID = 'T' FOR " + statement);
        std::vector<std::string> lines;
        for (const auto& row :
             Rows("SELECT id, NVL(TO_CHAR(parent_id), '-'), operation || NVL2(options, ' ' || "
                  "options, '') || NVL2(object_name, ' ' || object_name, '') FROM plan_table "
                  "WHERE statement_id = 'T' ORDER BY id")) {
            lines.push_back(row[0] + " " + row[1] + " " + row[2]);
        }
        return lines;
    }
};

TEST_F(ExplainPlanTest, QueryShapesBecomeOraclesOperations) {
    struct TCase {
        const char* Statement;
        std::vector<std::string> Plan;
    };
    const TCase cases[] = {
        {"SELECT * FROM emp", {"0 - SELECT STATEMENT", "1 0 TABLE ACCESS FULL EMP"}},
        {"SELECT * FROM emp WHERE empno = 7839",
         {"0 - SELECT STATEMENT", "1 0 TABLE ACCESS BY INDEX ROWID EMP",
          "2 1 INDEX UNIQUE SCAN PK_EMP"}},
        {"SELECT ename FROM emp WHERE deptno = :d",
         {"0 - SELECT STATEMENT", "1 0 TABLE ACCESS BY INDEX ROWID EMP",
          "2 1 INDEX RANGE SCAN EMP_DEPT"}},
        {"SELECT ename FROM emp ORDER BY ename",
         {"0 - SELECT STATEMENT", "1 0 SORT ORDER BY", "2 1 TABLE ACCESS FULL EMP"}},
        {"SELECT e.ename, d.dname FROM emp e, dept d WHERE d.deptno = e.deptno",
         {"0 - SELECT STATEMENT", "1 0 NESTED LOOPS", "2 1 TABLE ACCESS FULL EMP",
          "3 1 TABLE ACCESS BY INDEX ROWID DEPT", "4 3 INDEX UNIQUE SCAN PK_DEPT"}},
        {"SELECT 1 FROM dual", {"0 - SELECT STATEMENT", "1 0 FAST DUAL"}},
        {"UPDATE emp SET sal = sal * 2 WHERE ename = 'KING'",
         {"0 - UPDATE STATEMENT", "1 0 UPDATE EMP", "2 1 TABLE ACCESS FULL EMP"}},
        {"DELETE FROM emp WHERE deptno = 10",
         {"0 - DELETE STATEMENT", "1 0 DELETE EMP", "2 1 TABLE ACCESS BY INDEX ROWID EMP",
          "3 2 INDEX RANGE SCAN EMP_DEPT"}},
        {"INSERT INTO dept VALUES (30, 'SALES')",
         {"0 - INSERT STATEMENT", "1 0 LOAD TABLE CONVENTIONAL DEPT"}},
        {"MERGE INTO dept d USING emp e ON (d.deptno = e.deptno) "
         "WHEN MATCHED THEN UPDATE SET d.dname = e.ename",
         {"0 - MERGE STATEMENT", "1 0 MERGE DEPT", "2 1 NESTED LOOPS", "3 2 TABLE ACCESS FULL EMP",
          "4 2 INDEX UNIQUE SCAN PK_DEPT"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Statement);
        EXPECT_EQ(Plan(test.Statement), test.Plan);
    }
}

TEST_F(ExplainPlanTest, FillsThePlanTableColumnsAndChangesNoData) {
    Run("EXPLAIN PLAN SET STATEMENT_ID = 'Q1' FOR SELECT * FROM emp");
    EXPECT_EQ(Rows("SELECT statement_id, object_owner, object_type, cardinality, depth, "
                   "position, NVL2(timestamp, 'Y', 'N') FROM plan_table WHERE id = 1"),
              (TRows{{"Q1", "SCOTT", "TABLE", "3", "1", "1", "Y"}}));
    EXPECT_EQ(Value("SELECT optimizer FROM plan_table WHERE id = 0"), "ALL_ROWS");
    Run("EXPLAIN PLAN FOR DELETE FROM emp");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM emp"), "3");
    // The plan rows belong to the transaction.
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM plan_table"), "0");
}

TEST_F(ExplainPlanTest, IntoNamesAnotherPlanTable) {
    Run("CREATE TABLE my_plans AS SELECT * FROM plan_table WHERE 1 = 0");
    Run("EXPLAIN PLAN SET STATEMENT_ID = 'X' INTO my_plans FOR SELECT * FROM dept");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM my_plans WHERE statement_id = 'X'"), "2");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM plan_table"), "0");
}

TEST_F(ExplainPlanTest, BadStatementsFailWithTheStatementsError) {
    EXPECT_EQ(Error("EXPLAIN PLAN FOR SELECT * FROM nosuch").ErrorCode(), 942);
    EXPECT_EQ(Error("EXPLAIN PLAN SET STATEMENT_ID = 5 FOR SELECT * FROM emp").ErrorCode(), 1780);
    EXPECT_EQ(Error("EXPLAIN PLAN SELECT * FROM emp").ErrorCode(), 905);
    EXPECT_EQ(Error("EXPLAIN PLAN FOR").ErrorCode(), 900);
    EXPECT_EQ(Error("EXPLAIN PLAN INTO v$session FOR SELECT * FROM emp").ErrorCode(), 1031);
}

TEST_F(ExplainPlanTest, DisplayShowsTheLatestPlanAsATable) {
    Run("EXPLAIN PLAN SET STATEMENT_ID = 'A' FOR SELECT * FROM dept");
    Run("EXPLAIN PLAN SET STATEMENT_ID = 'B' FOR SELECT * FROM emp WHERE empno = 1");
    const TRows lines = Rows("SELECT plan_table_output FROM TABLE (dbms_xplan.display)");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0][0].rfind("Plan hash value: ", 0), 0u) << lines[0][0];
    EXPECT_EQ(lines[1][0], "<null>");
    EXPECT_EQ(lines[3][0], "| Id  | Operation                   | Name   | Rows  |");
    EXPECT_EQ(lines[2][0], std::string(lines[3][0].size(), '-'));
    EXPECT_EQ(lines[5][0], "|   0 | SELECT STATEMENT            |        |       |");
    EXPECT_EQ(lines[6][0], "|   1 |  TABLE ACCESS BY INDEX ROWID| EMP    |     1 |");
    EXPECT_EQ(lines[7][0], "|   2 |   INDEX UNIQUE SCAN         | PK_EMP |     1 |");
    EXPECT_EQ(lines[8][0], lines[2][0]);

    // By statement id, in the basic format (no row counts).
    const TRows basic = Rows("SELECT * FROM TABLE(dbms_xplan.display('PLAN_TABLE', 'A', 'BASIC'))");
    ASSERT_EQ(basic.size(), 8u);
    EXPECT_EQ(basic[5][0], "|   0 | SELECT STATEMENT  |      |");
    EXPECT_EQ(basic[6][0], "|   1 |  TABLE ACCESS FULL| DEPT |");
    EXPECT_NE(basic[0], lines[0]);
    EXPECT_EQ(Rows("SELECT * FROM TABLE(dbms_xplan.display(statement_id => 'A', "
                   "format => 'BASIC'))"),
              basic);
    EXPECT_EQ(Error("SELECT * FROM TABLE(dbms_xplan.display(filter_preds => 'x'))").ErrorCode(),
              3001);
}

TEST_F(ExplainPlanTest, DisplayWithoutAPlanSaysSo) {
    EXPECT_EQ(Rows("SELECT plan_table_output FROM TABLE(dbms_xplan.display)"),
              (TRows{{"Error: cannot fetch last explain plan from PLAN_TABLE"}}));
    EXPECT_EQ(Rows("SELECT plan_table_output FROM TABLE(dbms_xplan.display(NULL, 'NONE'))"),
              (TRows{{"Error: cannot fetch plan for statement_id 'NONE'"}}));
    EXPECT_EQ(Error("SELECT * FROM TABLE(dbms_xplan.display(NULL, NULL, 'FANCY'))").ErrorCode(),
              3001);
}

// The plan query of releases before DBMS_XPLAN: a hierarchy over PLAN_TABLE.
TEST_F(ExplainPlanTest, HierarchicalPlanQueryReadsThePlanTable) {
    Run("EXPLAIN PLAN SET STATEMENT_ID='7' FOR UPDATE emp SET sal = 1 WHERE empno = 7839");
    const TRows lines = Rows(
        "SELECT id||'  '||parent_id||'  '||LPAD(' ',2*(LEVEL-1))||operation||"
        "DECODE(other_tag,NULL,'','*')||DECODE(options,NULL,'',' ('||options||')')||"
        "DECODE(object_name,NULL,'',' OF '||object_name||'')||"
        "DECODE(object_type,NULL,'',' ('||object_type||')')||"
        "DECODE(id,0,DECODE(optimizer,NULL,'',' Optimizer='||optimizer))||"
        "DECODE(cost,NULL,'',' (Cost='||cost||DECODE(cardinality,NULL,'',' Card='||"
        "cardinality)||DECODE(bytes,NULL,'',' Bytes='||bytes)||')') FROM plan_table "
        "START WITH id=0 AND statement_id='7' CONNECT BY PRIOR id=parent_id AND "
        "statement_id='7' ORDER BY id,position");
    EXPECT_EQ(lines, (TRows{{"0    UPDATE STATEMENT Optimizer=ALL_ROWS"},
                            {"1  0    UPDATE OF EMP"},
                            {"2  1      TABLE ACCESS (BY INDEX ROWID) OF EMP (TABLE)"},
                            {"3  2        INDEX (UNIQUE SCAN) OF PK_EMP (INDEX (UNIQUE))"}}));
}

}  // namespace
}  // namespace quillmark::sandbox
