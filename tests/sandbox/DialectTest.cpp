// Oracle SQL in, rows out: the dialect front end over the classic EMP and
// DEPT tables.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class DialectTest : public SandboxTest {
protected:
    DialectTest() {
        RunAll({
            "CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, "
            "dname VARCHAR2(14), loc VARCHAR2(13))",
            "CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, ename VARCHAR2(10), "
            "job VARCHAR2(9), mgr NUMBER(4), hiredate DATE, sal NUMBER(7,2), comm NUMBER(7,2), "
            "deptno NUMBER(2) CONSTRAINT fk_deptno REFERENCES dept)",
            "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
            "INSERT INTO dept VALUES (20, 'RESEARCH', 'DALLAS')",
            "INSERT INTO dept VALUES (30, 'SALES', 'CHICAGO')",
            "INSERT INTO dept VALUES (40, 'OPERATIONS', 'BOSTON')",
            "INSERT INTO emp VALUES (7839, 'KING', 'PRESIDENT', NULL, DATE '1981-11-17', 5000, "
            "NULL, 10)",
            "INSERT INTO emp VALUES (7566, 'JONES', 'MANAGER', 7839, DATE '1981-04-02', 2975, "
            "NULL, 20)",
            "INSERT INTO emp VALUES (7698, 'BLAKE', 'MANAGER', 7839, DATE '1981-05-01', 2850, "
            "NULL, 30)",
            "INSERT INTO emp VALUES (7782, 'CLARK', 'MANAGER', 7839, DATE '1981-06-09', 2450, "
            "NULL, 10)",
            "INSERT INTO emp VALUES (7788, 'SCOTT', 'ANALYST', 7566, DATE '1987-04-19', 3000, "
            "NULL, 20)",
            "INSERT INTO emp VALUES (7902, 'FORD', 'ANALYST', 7566, DATE '1981-12-03', 3000, NULL, "
            "20)",
            "INSERT INTO emp VALUES (7369, 'SMITH', 'CLERK', 7902, DATE '1980-12-17', 800, NULL, "
            "20)",
            "INSERT INTO emp VALUES (7499, 'ALLEN', 'SALESMAN', 7698, DATE '1981-02-20', 1600, "
            "300, 30)",
            "INSERT INTO emp VALUES (7521, 'WARD', 'SALESMAN', 7698, DATE '1981-02-22', 1250, 500, "
            "30)",
            "INSERT INTO emp VALUES (7654, 'MARTIN', 'SALESMAN', 7698, DATE '1981-09-28', 1250, "
            "1400, 30)",
            "COMMIT",
        });
    }
};

struct TQueryCase {
    const char* Sql;
    TRows Expected;
};

TEST_F(DialectTest, QueriesAnswerAsOracleDoes) {
    const TQueryCase cases[] = {
        // Names are case-insensitive unless quoted; DUAL has one row.
        {"select Ename from EMP where empno = 7839", {{"KING"}}},
        {"SELECT \"ENAME\" FROM emp WHERE \"EMPNO\" = 7839", {{"KING"}}},
        {"SELECT dummy FROM dual", {{"X"}}},
        {"SELECT 7 / 2, 7 * 2, 2 + 3 * 4, -(1 - 3) FROM dual", {{"3.5", "14", "14", "2"}}},
        // || binds like + and treats Null as an empty text.
        {"SELECT 'Total: ' || sal * 12 || NULL FROM emp WHERE empno = 7369", {{"Total: 9600"}}},
        {"SELECT 'a' || NULL || 'b', NULL || NULL FROM dual", {{"ab", "<null>"}}},
        // An empty text is Null.
        {"SELECT COUNT(*) FROM dual WHERE '' IS NULL", {{"1"}}},
        // ROWNUM in simple filters, also before ORDER BY and around subqueries.
        {"SELECT COUNT(*) FROM emp WHERE ROWNUM <= 3", {{"3"}}},
        {"SELECT ename FROM (SELECT ename FROM emp ORDER BY sal DESC) WHERE ROWNUM < 3",
         {{"KING"}, {"SCOTT"}}},
        {"SELECT COUNT(*) FROM emp WHERE ROWNUM = 2", {{"0"}}},
        {"SELECT ename FROM emp WHERE deptno = 10 AND ROWNUM = 1 ORDER BY ename", {{"KING"}}},
        // Nulls sort last ascending, first descending.
        {"SELECT comm FROM emp WHERE deptno = 30 ORDER BY comm",
         {{"300"}, {"500"}, {"1400"}, {"<null>"}}},
        {"SELECT comm FROM emp WHERE deptno = 30 ORDER BY comm DESC",
         {{"<null>"}, {"1400"}, {"500"}, {"300"}}},
        // Joins, old and new style, with (+).
        {"SELECT d.dname, COUNT(e.empno) FROM dept d, emp e WHERE d.deptno = e.deptno(+) "
         "GROUP BY d.dname ORDER BY 1",
         {{"ACCOUNTING", "2"}, {"OPERATIONS", "0"}, {"RESEARCH", "4"}, {"SALES", "4"}}},
        {"SELECT d.loc FROM emp e JOIN dept d ON d.deptno = e.deptno WHERE e.ename = 'FORD'",
         {{"DALLAS"}}},
        {"SELECT dname FROM dept LEFT OUTER JOIN emp USING (deptno) WHERE empno IS NULL",
         {{"OPERATIONS"}}},
        {"SELECT d.deptno, e.empno FROM (SELECT * FROM emp WHERE empno = 7839) e FULL OUTER JOIN "
         "dept d ON d.deptno = e.deptno ORDER BY d.deptno",
         {{"10", "7839"}, {"20", "<null>"}, {"30", "<null>"}, {"40", "<null>"}}},
        // Set operations, MINUS.
        {"SELECT deptno FROM dept MINUS SELECT deptno FROM emp", {{"40"}}},
        {"SELECT job FROM emp WHERE deptno = 10 UNION SELECT job FROM emp WHERE deptno = 20 "
         "ORDER BY 1",
         {{"ANALYST"}, {"CLERK"}, {"MANAGER"}, {"PRESIDENT"}}},
        // Subqueries, IN, EXISTS, ANY and ALL.
        {"SELECT ename FROM emp WHERE sal > ALL (SELECT sal FROM emp WHERE deptno = 30) "
         "ORDER BY ename",
         {{"FORD"}, {"JONES"}, {"KING"}, {"SCOTT"}}},
        {"SELECT COUNT(*) FROM emp WHERE sal = ANY (800, 5000)", {{"2"}}},
        {"SELECT dname FROM dept d WHERE NOT EXISTS (SELECT 1 FROM emp e WHERE e.deptno = "
         "d.deptno)",
         {{"OPERATIONS"}}},
        {"SELECT COUNT(*) FROM emp WHERE (deptno, job) IN (SELECT 20, 'ANALYST' FROM dual)",
         {{"2"}}},
        // Hierarchical queries, depth first, with LEVEL and SYS_CONNECT_BY_PATH.
        {"SELECT LPAD(' ', 2 * (LEVEL - 1)) || ename FROM emp START WITH mgr IS NULL "
         "CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename",
         {{"KING"},
          {"  BLAKE"},
          {"    ALLEN"},
          {"    MARTIN"},
          {"    WARD"},
          {"  CLARK"},
          {"  JONES"},
          {"    FORD"},
          {"      SMITH"},
          {"    SCOTT"}}},
        {"SELECT SYS_CONNECT_BY_PATH(ename, '/') FROM emp WHERE ename = 'SMITH' "
         "START WITH ename = 'KING' CONNECT BY PRIOR empno = mgr",
         {{"/KING/JONES/FORD/SMITH"}}},
        {"SELECT MAX(LEVEL) FROM emp START WITH mgr IS NULL CONNECT BY mgr = PRIOR empno", {{"4"}}},
        {"SELECT LEVEL FROM dual CONNECT BY LEVEL <= 3", {{"1"}, {"2"}, {"3"}}},
        {"SELECT CONNECT_BY_ROOT ename FROM emp WHERE empno = 7369 "
         "START WITH job = 'MANAGER' CONNECT BY PRIOR empno = mgr",
         {{"JONES"}}},
        // Grouping by expressions.
        {"SELECT TO_CHAR(hiredate, 'YYYY'), COUNT(*) FROM emp GROUP BY TO_CHAR(hiredate, 'YYYY') "
         "HAVING COUNT(*) > 1 ORDER BY 1",
         {{"1981", "8"}}},
        {"SELECT e.deptno, SUM(sal) + 1, MAX(d.dname) FROM emp e JOIN dept d ON d.deptno = "
         "e.deptno GROUP BY e.deptno HAVING e.deptno = 10",
         {{"10", "7451", "ACCOUNTING"}}},
        // Analytic functions.
        {"SELECT ename, RANK() OVER (PARTITION BY deptno ORDER BY sal DESC) FROM emp "
         "WHERE deptno = 20 ORDER BY 2, 1",
         {{"FORD", "1"}, {"SCOTT", "1"}, {"JONES", "3"}, {"SMITH", "4"}}},
        // DECODE, NVL, CASE, LISTAGG.
        {"SELECT DECODE(deptno, 10, 'A', 20, 'B', 'C'), NVL(comm, -1), CASE WHEN sal > 2000 "
         "THEN 'HIGH' ELSE 'LOW' END FROM emp WHERE empno = 7566",
         {{"B", "-1", "HIGH"}}},
        {"SELECT LISTAGG(ename, ',') WITHIN GROUP (ORDER BY ename DESC) FROM emp WHERE deptno = 10",
         {{"KING,CLARK"}}},
        // Dates: arithmetic, formats, TRUNC.
        {"SELECT TO_CHAR(hiredate + 1, 'DD.MM.YYYY'), hiredate - DATE '1981-11-01' FROM emp "
         "WHERE empno = 7839",
         {{"18.11.1981", "16"}}},
        {"SELECT TO_CHAR(TRUNC(hiredate, 'MM'), 'YYYY-MM-DD') FROM emp WHERE empno = 7839",
         {{"1981-11-01"}}},
        {"SELECT COUNT(*) FROM emp WHERE hiredate BETWEEN DATE '1981-01-01' AND DATE '1981-12-31'",
         {{"8"}}},
        // WITH, FETCH FIRST, LIKE (case-sensitive), q-quoted literals.
        {"WITH t AS (SELECT ename FROM emp WHERE ename LIKE 'S%') SELECT * FROM t ORDER BY 1",
         {{"SCOTT"}, {"SMITH"}}},
        {"SELECT ename FROM emp ORDER BY sal DESC, ename FETCH FIRST 2 ROWS ONLY",
         {{"KING"}, {"FORD"}}},
        {"SELECT COUNT(*) FROM emp WHERE ename LIKE 'k%'", {{"0"}}},
        {"SELECT q'[it's]' FROM dual", {{"it's"}}},
        // Implicit conversion of texts to numbers.
        {"SELECT ename FROM emp WHERE empno = '7839'", {{"KING"}}},
        // Pseudocolumns.
        {"SELECT USER, LENGTH(SYSDATE) FROM dual", {{"SCOTT", "19"}}},
    };
    for (const TQueryCase& test : cases) {
        SCOPED_TRACE(test.Sql);
        try {
            EXPECT_EQ(Rows(test.Sql), test.Expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Oracle names an unaliased column by its expression: upper case, no blanks.
TEST_F(DialectTest, ColumnHeadingsFollowOracle) {
    TOracleQuery query(session_.get());
    query.SetSQL(
        "SELECT ename, e.sal, sal * 12, count(*) over (), nvl(comm, 0) n, "
        "'abc', \"JOB\", 1+1 FROM emp e WHERE rownum = 1");
    query.Execute();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i) {
        names.push_back(query.Field(i).Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ENAME", "SAL", "SAL*12", "COUNT(*)OVER()", "N",
                                               "'ABC'", "JOB", "1+1"}));
}

// Each column reports the type its values have in Oracle.
TEST_F(DialectTest, FieldTypesFollowTheDeclaredTypes) {
    TOracleQuery query(session_.get());
    query.SetSQL(
        "SELECT empno, ename, sal, hiredate, SYSDATE, COUNT(*) OVER (), TO_CHAR(sal) "
        "FROM emp WHERE empno = 7839");
    query.Execute();
    ASSERT_EQ(query.FieldCount(), 7);
    EXPECT_EQ(query.Field(0).DataType(), ftInteger);
    EXPECT_EQ(query.Field(1).DataType(), ftString);
    EXPECT_EQ(query.Field(1).Size(), 10);
    EXPECT_EQ(query.Field(2).DataType(), ftFloat);
    EXPECT_EQ(query.Field(3).DataType(), ftDate);
    EXPECT_EQ(query.Field(3).Value(), TOracleValue(TOracleDate{1981, 11, 17}));
    EXPECT_EQ(query.Field(4).DataType(), ftDate);
    EXPECT_EQ(query.Field(5).DataType(), ftInteger);
    EXPECT_EQ(query.Field(6).DataType(), ftString);
}

TEST_F(DialectTest, BindVariablesAreBoundByName) {
    TOracleQuery query(session_.get());
    query.SetSQL("SELECT ename FROM emp WHERE deptno = :dept AND sal > :1 ORDER BY ename");
    query.Variables().Declare("dept", vtInteger);
    query.Variables().Declare("1", vtString);
    query.Variables().Set("dept", 20);
    query.Variables().Set("1", "2900");
    query.Execute();
    std::vector<std::string> names;
    for (; !query.Eof(); query.Next()) {
        names.push_back(query.Field(0).AsText());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FORD", "JONES", "SCOTT"}));

    TOracleQuery unbound(session_.get());
    unbound.SetSQL("SELECT ename FROM emp WHERE deptno = :missing");
    try {
        unbound.Execute();
        ADD_FAILURE() << "an unbound variable was accepted";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1008);
    }
}

TEST_F(DialectTest, DmlReportsRowsAndKeepsOracleValueRules) {
    EXPECT_EQ(Run("UPDATE emp SET sal = sal * 1.1 WHERE deptno = 20"), 4);
    EXPECT_EQ(Value("SELECT sal FROM emp WHERE empno = 7369"), "880");
    // NUMBER(7,2) rounds to its scale.
    Run("UPDATE emp SET comm = 10.456 WHERE empno = 7369");
    EXPECT_EQ(Value("SELECT comm FROM emp WHERE empno = 7369"), "10.46");
    EXPECT_EQ(Run("DELETE FROM emp WHERE deptno = 30 AND comm IS NULL"), 1);
    EXPECT_EQ(Run("DELETE emp WHERE empno = 7654"), 1);
    // INSERT ... SELECT checks every value against its column.
    Run("CREATE TABLE names (name VARCHAR2(5))");
    EXPECT_EQ(Run("INSERT INTO names SELECT ename FROM emp WHERE LENGTH(ename) <= 5"), 8);
    const EOracleError tooLong = Error("INSERT INTO names SELECT ename || 'X' FROM emp");
    EXPECT_EQ(tooLong.ErrorCode(), 12899);
    EXPECT_STREQ(tooLong.what(),
                 "ORA-12899: value too large for column \"SCOTT\".\"NAMES\".\"NAME\" (actual: 6, "
                 "maximum: 5)");
    // MERGE updates the matched rows and inserts the others.
    Run("CREATE TABLE bonus (ename VARCHAR2(10), amount NUMBER)");
    Run("INSERT INTO bonus VALUES ('KING', 1)");
    EXPECT_EQ(Run("MERGE INTO bonus b USING (SELECT ename, sal FROM emp WHERE deptno = 10) e "
                  "ON (b.ename = e.ename) WHEN MATCHED THEN UPDATE SET b.amount = e.sal / 10 "
                  "WHEN NOT MATCHED THEN INSERT (ename, amount) VALUES (e.ename, 0)"),
              2);
    EXPECT_EQ(Rows("SELECT ename, amount FROM bonus ORDER BY 1"),
              (TRows{{"CLARK", "0"}, {"KING", "500"}}));
}

TEST_F(DialectTest, ViewsSequencesAndSynonymsResolveLikeTables) {
    RunAll({"CREATE VIEW dept20 AS SELECT empno, ename, sal * 12 annual FROM emp WHERE deptno = 20",
            "CREATE SEQUENCE emp_seq START WITH 8000 INCREMENT BY 10",
            "CREATE SYNONYM workers FOR emp", "CREATE PUBLIC SYNONYM depts FOR scott.dept"});
    EXPECT_EQ(Value("SELECT annual FROM dept20 WHERE ename = 'SMITH'"), "9600");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM workers"), "10");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM depts"), "4");
    EXPECT_EQ(Value("SELECT emp_seq.NEXTVAL FROM dual"), "8000");
    EXPECT_EQ(Value("SELECT emp_seq.NEXTVAL FROM dual"), "8010");
    EXPECT_EQ(Value("SELECT scott.emp_seq.CURRVAL FROM dual"), "8010");
    Run("INSERT INTO emp (empno, ename, deptno) VALUES (emp_seq.NEXTVAL, 'NEW', 40)");
    EXPECT_EQ(Value("SELECT empno FROM emp WHERE ename = 'NEW'"), "8020");
}

// Unqualified names are looked up in the current schema first, then among
// the public synonyms; ALTER SESSION SET CURRENT_SCHEMA changes the schema.
TEST_F(DialectTest, NamesResolveInTheCurrentSchemaThenPublicSynonyms) {
    RunAll({"CREATE USER hr IDENTIFIED BY hr", "CREATE TABLE hr.emp (x NUMBER)",
            "CREATE TABLE hr.regions (name VARCHAR2(10))",
            "INSERT INTO hr.regions VALUES ('Europe')", "CREATE PUBLIC SYNONYM emp FOR hr.emp",
            "CREATE PUBLIC SYNONYM regions FOR hr.regions", "COMMIT"});
    EXPECT_EQ(Value("SELECT COUNT(*) FROM emp"), "10");
    EXPECT_EQ(Value("SELECT name FROM regions"), "Europe");
    Run("ALTER SESSION SET CURRENT_SCHEMA = hr");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM emp"), "0");
    Run("CREATE TABLE made_here (y NUMBER)");
    EXPECT_EQ(Value("SELECT owner FROM all_objects WHERE object_name = 'MADE_HERE'"), "HR");
    EXPECT_EQ(Value("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') || USER FROM dual"),
              "HRSCOTT");
    EXPECT_EQ(Error("ALTER SESSION SET CURRENT_SCHEMA = nobody").ErrorCode(), 1435);
}

TEST_F(DialectTest, OuterJoinsWithPlusKeepConstantConditionsInTheJoin) {
    EXPECT_EQ(Rows("SELECT d.dname, e.ename FROM dept d, emp e WHERE e.deptno(+) = d.deptno "
                   "AND e.job(+) = 'PRESIDENT' ORDER BY d.dname"),
              (TRows{{"ACCOUNTING", "KING"},
                     {"OPERATIONS", "<null>"},
                     {"RESEARCH", "<null>"},
                     {"SALES", "<null>"}}));
    EXPECT_EQ(Error("SELECT 1 FROM emp e, dept d WHERE e.deptno(+) = d.deptno(+)").ErrorCode(),
              1468);
}

TEST_F(DialectTest, SelectForUpdateLocksTheRowsAgainstOtherSessions) {
    std::unique_ptr<TOracleSession> other = session_->CreateSession();
    other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    other->LogOn();
    dynamic_cast<TSandboxSession&>(*other).SetLockTimeout(50);
    EXPECT_EQ(Rows("SELECT ename FROM emp WHERE empno = 7839 FOR UPDATE"), (TRows{{"KING"}}));
    EXPECT_EQ(ErrorOf(*other, "UPDATE emp SET sal = 0 WHERE empno = 7839").ErrorCode(), 54);
    Run("ROLLBACK");
    EXPECT_EQ(Execute(*other, "UPDATE emp SET sal = 0 WHERE empno = 7839"), 1);
}

// The journal of executed commands as the program writes it to a table.
TEST_F(DialectTest, TheJournalTableTakesTheProgramsInsert) {
    Run("CREATE TABLE qm_log (timestamp DATE, owner VARCHAR2(30), object_name VARCHAR2(128), "
        "command VARCHAR2(61), username VARCHAR2(30), filename VARCHAR2(150))");
    TOracleQuery insert(session_.get());
    insert.SetSQL(
        "INSERT INTO :table (timestamp, owner, object_name, command,  username, "
        "filename) VALUES(:1, :2, :3, :4, :5, :6) ");
    insert.Variables().Declare("table", vtSubstitution);
    insert.Variables().Set("table", "scott.qm_log");
    insert.Variables().Declare("1", vtDate);
    insert.Variables().Set("1", TOracleDate{2024, 5, 17, 10, 30, 0});
    for (const char* name : {"2", "3", "4", "5", "6"}) {
        insert.Variables().Declare(name, vtString);
        insert.Variables().Set(name, std::string("v") + name);
    }
    insert.Execute();
    EXPECT_EQ(insert.FunctionCode(), 3);
    EXPECT_EQ(Rows("SELECT timestamp, owner, filename FROM qm_log ORDER BY 1"),
              (TRows{{"17.05.2024 10:30:00", "v2", "v6"}}));
}

}  // namespace
}  // namespace quillmark::sandbox
