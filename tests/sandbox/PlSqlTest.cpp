// The sandbox's PL/SQL: anonymous blocks and calls of stored units run by
// the interpreter, with Oracle's errors, traces and parameter modes, the
// supplied packages, and recompilation of invalid units.
#include <chrono>
#include <thread>

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class PlSqlTest : public SandboxTest {
protected:
    PlSqlTest() { session_->EnableDbmsOutput(1000000); }

    // Runs a block; returns the lines it wrote with DBMS_OUTPUT.
    std::vector<std::string> Output(const std::string& block) {
        Run(block);
        return Lines();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        while (const auto line = session_->DbmsOutputGetLine()) {
            lines.push_back(*line);
        }
        return lines;
    }
    std::string Status(const std::string& name) {
        return Value("SELECT status FROM user_objects WHERE object_name = '" + name +
                     "' AND object_type NOT LIKE '%BODY'");
    }
};

using TLines = std::vector<std::string>;

struct TBlockCase {
    const char* Name;
    const char* Block;
    TLines Expected;
};

class PlSqlStatementTest : public PlSqlTest, public testing::WithParamInterface<TBlockCase> {};

TEST_P(PlSqlStatementTest, WritesWhatOracleWrites) {
    RunAll({"CREATE TABLE emp (empno NUMBER PRIMARY KEY, ename VARCHAR2(10), sal NUMBER)",
            "INSERT INTO emp VALUES (1, 'KING', 5000)", "INSERT INTO emp VALUES (2, 'SCOTT', 3000)",
            "INSERT INTO emp VALUES (3, 'ADAMS', 1100)"});
    EXPECT_EQ(Output(GetParam().Block), GetParam().Expected);
}

const TBlockCase kStatementCases[] = {
    {"NullAndOutput", "BEGIN NULL; dbms_output.put_line('hello'); END;", {"hello"}},
    {"DeclarationsAndDefaults",
     "DECLARE\n  n NUMBER := 2;\n  i PLS_INTEGER;\n  s VARCHAR2(20) DEFAULT 'x';\n"
     "  c CONSTANT NUMBER := 10;\n  d DATE := DATE '2024-02-28';\n  b BOOLEAN := TRUE;\n"
     "  t n%TYPE := 7;\nBEGIN\n  i := n * c + t;\n"
     "  dbms_output.put_line(i || ' ' || s || ' ' || TO_CHAR(d + 1, 'YYYY-MM-DD'));\n"
     "  IF b AND i IS NOT NULL THEN dbms_output.put_line('b'); END IF;\nEND;",
     {"27 x 2024-02-29", "b"}},
    {"NestedBlocksShadow",
     "DECLARE x NUMBER := 1;\nBEGIN\n  DECLARE x NUMBER := 2;\n  BEGIN\n"
     "    dbms_output.put_line(x);\n  END;\n  dbms_output.put_line(x);\nEND;",
     {"2", "1"}},
    {"IfElsifElse",
     "DECLARE n NUMBER := 5;\nBEGIN\n  IF n < 3 THEN dbms_output.put_line('small');\n"
     "  ELSIF n < 10 THEN dbms_output.put_line('medium');\n"
     "  ELSE dbms_output.put_line('large'); END IF;\n"
     "  IF NULL THEN dbms_output.put_line('null is true'); ELSE dbms_output.put_line('else'); "
     "END IF;\nEND;",
     {"medium", "else"}},
    {"CaseStatementAndExpression",
     "DECLARE n NUMBER := 2;\nBEGIN\n  CASE n WHEN 1 THEN dbms_output.put_line('one');\n"
     "  WHEN 2 THEN dbms_output.put_line('two'); END CASE;\n"
     "  CASE WHEN n > 1 THEN dbms_output.put_line('big'); ELSE NULL; END CASE;\n"
     "  dbms_output.put_line(CASE n WHEN 2 THEN 'deux' ELSE 'autre' END);\nEND;",
     {"two", "big", "deux"}},
    {"Loops",
     "DECLARE i NUMBER := 0; s VARCHAR2(100);\nBEGIN\n"
     "  LOOP i := i + 1; EXIT WHEN i >= 3; END LOOP;\n  s := i;\n"
     "  WHILE i > 0 LOOP i := i - 1; s := s || i; END LOOP;\n"
     "  FOR k IN 1 .. 3 LOOP s := s || '+' || k; END LOOP;\n"
     "  FOR k IN REVERSE 1 .. 2 LOOP s := s || '-' || k; END LOOP;\n"
     "  FOR k IN 5 .. 1 LOOP s := s || 'never'; END LOOP;\n"
     "  <<outer>> FOR a IN 1 .. 3 LOOP FOR b IN 1 .. 3 LOOP EXIT outer WHEN b = 2; "
     "s := s || '#'; END LOOP; END LOOP;\n  dbms_output.put_line(s);\nEND;",
     {"3210+1+2+3-2-1#"}},
    {"CursorForLoop",
     "BEGIN\n  FOR r IN (SELECT ename, sal FROM emp WHERE sal > 2000 ORDER BY empno) LOOP\n"
     "    dbms_output.put_line(r.ename || '=' || r.sal);\n  END LOOP;\nEND;",
     {"KING=5000", "SCOTT=3000"}},
    {"DeclaredCursorWithParameter",
     "DECLARE CURSOR c(p_min NUMBER) IS SELECT ename FROM emp WHERE sal >= p_min ORDER BY "
     "ename;\nBEGIN\n  FOR r IN c(3000) LOOP dbms_output.put_line(r.ename); END LOOP;\nEND;",
     {"KING", "SCOTT"}},
    {"SelectIntoWithVariablesAsBinds",
     "DECLARE v_name emp.ename%TYPE; v_no NUMBER := 2; sal NUMBER;\nBEGIN\n"
     "  SELECT ename, sal INTO v_name, sal FROM emp WHERE empno = v_no;\n"
     "  dbms_output.put_line(v_name || ' ' || sal || ' ' || SQL%ROWCOUNT);\nEND;",
     {"SCOTT 3000 1"}},
    {"DmlAndSqlAttributes",
     "DECLARE v_raise NUMBER := 100;\nBEGIN\n"
     "  UPDATE emp SET sal = sal + v_raise WHERE sal < 4000;\n"
     "  dbms_output.put_line(SQL%ROWCOUNT);\n"
     "  DELETE FROM emp WHERE empno = 99;\n"
     "  IF SQL%NOTFOUND THEN dbms_output.put_line('none'); END IF;\n"
     "  INSERT INTO emp (empno, ename, sal) VALUES (4, 'FORD', v_raise * 30);\n"
     "  IF SQL%FOUND THEN dbms_output.put_line('inserted'); END IF;\n"
     "  FOR r IN (SELECT SUM(sal) total FROM emp) LOOP dbms_output.put_line(r.total); END "
     "LOOP;\nEND;",
     {"2", "none", "inserted", "12300"}},
    {"ExecuteImmediate",
     "DECLARE n NUMBER;\nBEGIN\n"
     "  EXECUTE IMMEDIATE 'CREATE TABLE t_dyn (x NUMBER)';\n"
     "  EXECUTE IMMEDIATE 'INSERT INTO t_dyn VALUES (:1)' USING 42;\n"
     "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM emp WHERE sal > :m' INTO n USING 2000;\n"
     "  dbms_output.put_line(n);\n"
     "  EXECUTE IMMEDIATE 'SELECT x FROM t_dyn' INTO n;\n  dbms_output.put_line(n);\nEND;",
     {"2", "42"}},
    {"SqlFunctionsInExpressions",
     "DECLARE s VARCHAR2(30) := 'Hello';\nBEGIN\n"
     "  dbms_output.put_line(UPPER(s) || LENGTH(s) || SUBSTR(s, -2) || NVL(NULL, 'n'));\n"
     "  dbms_output.put_line(TO_CHAR(1234.5, 'FM9990.00') || ' ' || MOD(-7, 3) || ' ' || 7 / "
     "2);\n  IF s LIKE 'He%' THEN dbms_output.put_line('like'); END IF;\n"
     "  IF 3 BETWEEN 1 AND 5 AND 'b' IN ('a', 'b') THEN dbms_output.put_line('in'); END IF;\n"
     "END;",
     {"HELLO5lon", "1234.50 -1 3.5", "like", "in"}},
    {"HandlersAndSqlErrm",
     "DECLARE n NUMBER;\nBEGIN\n"
     "  BEGIN SELECT sal INTO n FROM emp WHERE empno = 42;\n"
     "  EXCEPTION WHEN NO_DATA_FOUND THEN dbms_output.put_line('ndf ' || SQLCODE); END;\n"
     "  BEGIN SELECT sal INTO n FROM emp;\n"
     "  EXCEPTION WHEN TOO_MANY_ROWS THEN dbms_output.put_line(SQLERRM); END;\n"
     "  BEGIN n := 1 / 0;\n"
     "  EXCEPTION WHEN ZERO_DIVIDE THEN dbms_output.put_line(SQLCODE); END;\n"
     "  BEGIN INSERT INTO emp VALUES (1, 'DUP', 0);\n"
     "  EXCEPTION WHEN DUP_VAL_ON_INDEX THEN dbms_output.put_line('dup ' || SQLCODE); END;\n"
     "  BEGIN raise_application_error(-20001, 'custom');\n"
     "  EXCEPTION WHEN OTHERS THEN dbms_output.put_line(SQLCODE || ' ' || SQLERRM); END;\n"
     "END;",
     {"ndf 100", "ORA-01422: exact fetch returns more than requested number of rows", "-1476",
      "dup -1", "-20001 ORA-20001: custom"}},
    {"UserExceptions",
     "DECLARE\n  e_mine EXCEPTION;\n  e_coded EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_coded, "
     "-20002);\nBEGIN\n"
     "  BEGIN RAISE e_mine; EXCEPTION WHEN e_mine THEN dbms_output.put_line('mine ' || "
     "SQLCODE); END;\n"
     "  BEGIN raise_application_error(-20002, 'coded');\n"
     "  EXCEPTION WHEN e_coded THEN dbms_output.put_line(SQLERRM); END;\n"
     "  BEGIN\n    BEGIN RAISE NO_DATA_FOUND; EXCEPTION WHEN NO_DATA_FOUND THEN RAISE; END;\n"
     "  EXCEPTION WHEN OTHERS THEN dbms_output.put_line('again ' || SQLCODE); END;\nEND;",
     {"mine 1", "ORA-20002: coded", "again 100"}},
    {"LocalSubprograms",
     "DECLARE\n  total NUMBER := 0;\n"
     "  FUNCTION twice(p NUMBER) RETURN NUMBER IS BEGIN RETURN p * 2; END;\n"
     "  PROCEDURE add(p_value IN NUMBER, p_sum IN OUT NUMBER) IS BEGIN p_sum := p_sum + "
     "p_value; END;\nBEGIN\n  add(twice(3), total);\n  add(p_sum => total, p_value => 1);\n"
     "  dbms_output.put_line(total);\nEND;",
     {"7"}},
    {"PutAndNewLine",
     "BEGIN dbms_output.put('a'); dbms_output.put('b'); dbms_output.new_line; "
     "dbms_output.put_line(NULL); END;",
     {"ab", ""}},
};

INSTANTIATE_TEST_SUITE_P(Forms, PlSqlStatementTest, testing::ValuesIn(kStatementCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quillmark::sandbox
