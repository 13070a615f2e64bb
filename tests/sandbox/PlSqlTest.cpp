// The sandbox's PL/SQL: anonymous blocks and calls of stored units run by
// the interpreter, with Oracle's errors, traces and parameter modes, the
// supplied packages, and recompilation of invalid units.

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class PlSqlTest : public SandboxTest {
protected:
    // Each test starts with DBMS_OUTPUT enabled and a large buffer, so Output and Lines can
    // collect what blocks write; DbmsOutputHonoursItsBufferLimit sets a smaller limit again
    // itself.
    PlSqlTest() { session_->EnableDbmsOutput(1000000); }

    // Runs a block; returns the lines it wrote with DBMS_OUTPUT.
    std::vector<std::string> Output(const std::string& block) {
        // Runs the block first and only then drains the buffer, so the result holds every line the
        // block wrote, plus any lines left unread by earlier calls.
        Run(block);
        return Lines();
    }
    // Reads lines until DbmsOutputGetLine returns nothing. Reading consumes them, so a second call
    // right after returns an empty vector.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        while (const auto line = session_->DbmsOutputGetLine()) {
            lines.push_back(*line);
        }
        return lines;
    }
    // The name must be given in upper case, as user_objects stores it. Excluding types ending in
    // BODY leaves one row for a package (its specification) rather than two.
    std::string Status(const std::string& name) {
        return Value("SELECT status FROM user_objects WHERE object_name = '" + name +
                     "' AND object_type NOT LIKE '%BODY'");
    }
};

using TLines = std::vector<std::string>;

// One parameter for PlSqlStatementTest: a block and the DBMS_OUTPUT lines it must write, in order.
struct TBlockCase {
    const char* Name;
    const char* Block;
    TLines Expected;
};

// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const TBlockCase& item, std::ostream* out) {
    *out << item.Name;
}

class PlSqlStatementTest : public PlSqlTest, public testing::WithParamInterface<TBlockCase> {};

TEST_P(PlSqlStatementTest, WritesWhatOracleWrites) {
    // Every case sees the same EMP rows: KING 5000, SCOTT 3000 and ADAMS 1100. The sums and counts
    // in the expected lines below are worked from these rows.
    RunAll({"CREATE TABLE emp (empno NUMBER PRIMARY KEY, ename VARCHAR2(10), sal NUMBER)",
            "INSERT INTO emp VALUES (1, 'KING', 5000)", "INSERT INTO emp VALUES (2, 'SCOTT', 3000)",
            "INSERT INTO emp VALUES (3, 'ADAMS', 1100)"});
    EXPECT_EQ(Output(GetParam().Block), GetParam().Expected);
}

// Worked values: DeclarationsAndDefaults gives i = 2 * 10 + 7 = 27. Loops builds '3' after the
// first loop, appends 2, 1, 0 while counting down, then +1+2+3 and -2-1. The 5 .. 1 range runs
// zero times, and EXIT outer leaves after a single '#'. DmlAndSqlAttributes raises SCOTT and ADAMS
// to 3100 and 1200 (two rows) and adds FORD at 3000, so the sum is 5000 + 3100 + 1200 + 3000 =
// 12300. SQLCODE is 100 for NO_DATA_FOUND, 1 for a user exception, and a re-RAISE keeps the
// original code.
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
    {"RecordTypes",
     "DECLARE\n  TYPE t_pay IS RECORD (name VARCHAR2(10), sal NUMBER := 1);\n  p t_pay;\n"
     "BEGIN\n  dbms_output.put_line(NVL(p.name, '-') || p.sal);\n"
     "  SELECT ename, sal INTO p FROM emp WHERE empno = 2;\n  p.sal := p.sal / 2;\n"
     "  dbms_output.put_line(p.name || ' ' || p.sal);\nEND;",
     {"-1", "SCOTT 1500"}},
    {"OpenFetchClose",
     "DECLARE\n  CURSOR c(p_min NUMBER) IS SELECT ename, sal FROM emp WHERE sal >= p_min ORDER BY "
     "sal;\n  v_name VARCHAR2(10);\n  v_sal NUMBER;\n  r c%ROWTYPE;\nBEGIN\n"
     "  IF NOT c%ISOPEN THEN OPEN c(2000); END IF;\n  LOOP\n    FETCH c INTO v_name, v_sal;\n"
     "    EXIT WHEN c%NOTFOUND;\n    dbms_output.put_line(c%ROWCOUNT || ' ' || v_name);\n"
     "  END LOOP;\n  CLOSE c;\n  OPEN c(5000);\n  FETCH c INTO r;\n"
     "  dbms_output.put_line(r.ename || ' ' || r.sal);\n  CLOSE c;\n"
     "  BEGIN CLOSE c; EXCEPTION WHEN INVALID_CURSOR THEN dbms_output.put_line('closed'); END;\n"
     "END;",
     {"1 SCOTT", "2 KING", "KING 5000", "closed"}},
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
    {"RowtypeRecords",
     "DECLARE\n  r emp%ROWTYPE;\n  CURSOR c IS SELECT ename, sal * 2 AS double_sal FROM emp;\n"
     "  cr c%ROWTYPE;\nBEGIN\n  SELECT * INTO r FROM emp WHERE empno = 3;\n"
     "  r.sal := r.sal + 1;\n  dbms_output.put_line(r.ename || ' ' || r.sal);\n"
     "  SELECT ename, sal * 2 AS double_sal INTO cr FROM emp WHERE empno = 1;\n"
     "  dbms_output.put_line(cr.double_sal);\n"
     "  UPDATE emp SET sal = r.sal WHERE empno = r.empno;\n"
     "  SELECT sal INTO r.sal FROM emp WHERE empno = 3;\n  dbms_output.put_line(r.sal);\nEND;",
     {"ADAMS 1101", "10000", "1101"}},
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
    {"SuppliedFunctions",
     "DECLARE t NUMBER := dbms_utility.get_time;\nBEGIN\n"
     "  IF t >= 0 AND t = TRUNC(t) THEN dbms_output.put_line('hundredths'); END IF;\n"
     "  dbms_application_info.set_client_info('x');\n"
     "  dbms_output.put_line(SYS_CONTEXT('USERENV', 'CLIENT_INFO'));\nEND;",
     {"hundredths", "x"}},
    {"PutAndNewLine",
     "BEGIN dbms_output.put('a'); dbms_output.put('b'); dbms_output.new_line; "
     "dbms_output.put_line(NULL); END;",
     {"ab", ""}},
};

// The test name comes from each case's Name, so names must stay unique and use only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Forms, PlSqlStatementTest, testing::ValuesIn(kStatementCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// One parameter for PlSqlErrorTest: a failing block, its expected Oracle error code and, unless
// null, the full expected text of what().
struct TErrorCase {
    const char* Name;
    const char* Block;
    int Code;
    const char* Message;
};

void PrintTo(const TErrorCase& item, std::ostream* out) {
    *out << item.Name;
}

// Runs each TErrorCase against a two-column EMP holding rows 1 and 2, so that a duplicate key and
// TOO_MANY_ROWS can both be provoked.
class PlSqlErrorTest : public PlSqlTest, public testing::WithParamInterface<TErrorCase> {};

TEST_P(PlSqlErrorTest, FailsAsOracleReports) {
    RunAll({"CREATE TABLE emp (empno NUMBER PRIMARY KEY, sal NUMBER)",
            "INSERT INTO emp VALUES (1, 100)", "INSERT INTO emp VALUES (2, 200)"});
    // The block is expected to fail; the error that Error returns is checked on its code and,
    // where given, on its exact text.
    const EOracleError error = Error(GetParam().Block);
    EXPECT_EQ(error.ErrorCode(), GetParam().Code);
    // A null Message checks only the code; ReraisedFromHandler uses this to show that a bare RAISE
    // passes on the duplicate-key error's code 1.
    if (GetParam().Message != nullptr) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

const TErrorCase kErrorCases[] = {
    {"UndeclaredIdentifier", "BEGIN\n  x := 1;\nEND;", 6550,
     "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'X' must be declared\n"
     "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
    {"MissingTable", "DECLARE n NUMBER;\nBEGIN\n  SELECT 1 INTO n FROM nowhere;\nEND;", 6550,
     "ORA-06550: line 3, column 24:\nPL/SQL: ORA-00942: table or view does not exist\n"
     "ORA-06550: line 3, column 3:\nPL/SQL: SQL Statement ignored"},
    {"SyntaxError", "BEGIN\n  NULL\nEND;", 6550,
     "ORA-06550: line 3, column 1:\nPLS-00103: Encountered the symbol \"END\" when expecting "
     "one of the following:\n\n   ;\nThe symbol \";\" was substituted for \"END\" to continue."},
    {"NoDataFound", "DECLARE n NUMBER;\nBEGIN\n  SELECT sal INTO n FROM emp WHERE empno = 9;\nEND;",
     1403, "ORA-01403: no data found\nORA-06512: at line 3"},
    {"TooManyRows", "DECLARE n NUMBER;\nBEGIN\n  NULL;\n  SELECT sal INTO n FROM emp;\nEND;", 1422,
     "ORA-01422: exact fetch returns more than requested number of rows\nORA-06512: at line 4"},
    {"BufferTooSmall", "DECLARE s VARCHAR2(3);\nBEGIN\n  s := 'long';\nEND;", 6502,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n"
     "ORA-06512: at line 3"},
    {"NotANumber", "DECLARE n NUMBER;\nBEGIN\n  n := 'abc';\nEND;", 6502,
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\n"
     "ORA-06512: at line 3"},
    {"ApplicationError", "BEGIN\n  raise_application_error(-20042, 'stop here');\nEND;", 20042,
     "ORA-20042: stop here\nORA-06512: at line 2"},
    {"UnhandledUserException", "DECLARE e EXCEPTION;\nBEGIN\n  RAISE e;\nEND;", 6510,
     "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 3"},
    {"ReraisedFromHandler",
     "BEGIN\n  INSERT INTO emp VALUES (1, 0);\nEXCEPTION\n  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    RAISE;\nEND;",
     1, nullptr},
    {"MissingArgument", "BEGIN\n  dbms_output.put_line;\nEND;", 6550,
     "ORA-06550: line 2, column 3:\nPLS-00306: wrong number or types of arguments in call to "
     "'PUT_LINE'\nORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
    {"CaseNotFound", "BEGIN\n  CASE 1 WHEN 2 THEN NULL; END CASE;\nEND;", 6592,
     "ORA-06592: CASE not found while executing CASE statement\nORA-06512: at line 2"},
    {"Unsupported",
     "DECLARE TYPE r IS RECORD (x NUMBER);\n  TYPE t IS TABLE OF r;\nBEGIN\n  NULL;\nEND;", 3001,
     "ORA-03001: unimplemented feature: a collection of records is not supported by the "
     "sandbox's PL/SQL"},
};

// The case Names become test names here, under the same gtest naming rules as the statement cases.
INSTANTIATE_TEST_SUITE_P(Errors, PlSqlErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A failing block rolls back only its own uncommitted work, not earlier statements in the session.
TEST_F(PlSqlTest, AFailedBlockUndoesItsOwnWorkOnly) {
    RunAll({"CREATE TABLE t (x NUMBER PRIMARY KEY)", "INSERT INTO t VALUES (1)"});
    // The insert of 2 succeeds, then the insert of 1 hits the primary key. Only the block's own
    // insert of 2 is undone, and row 1 from before the block remains.
    EXPECT_EQ(Error("BEGIN INSERT INTO t VALUES (2); INSERT INTO t VALUES (1); END;").ErrorCode(),
              1);
    EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (TRows{{"1"}}));
    // Work committed inside the block stays.
    EXPECT_EQ(Error("BEGIN INSERT INTO t VALUES (3); COMMIT; INSERT INTO t VALUES (4); "
                    "raise_application_error(-20000, 'x'); END;")
                  .ErrorCode(),
              20000);
    // The COMMIT inside the block keeps 3. The insert of 4 comes after it and is rolled back with
    // the failure.
    EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (TRows{{"1"}, {"3"}}));
    // Rolling back to a savepoint from before the block leaves the block nothing to undo.
    RunAll({"SAVEPOINT before_block", "INSERT INTO t VALUES (5)",
            "BEGIN INSERT INTO t VALUES (6); ROLLBACK TO before_block; INSERT INTO t VALUES (7); "
            "END;"});
    // The block rolls back to a savepoint set before it, which removes 5 and 6, and then inserts
    // 7. The block succeeds, leaving 1, 3 and 7.
    EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (TRows{{"1"}, {"3"}, {"7"}}));
}

// again() calls itself through SQL with no end condition. The call must stop with error code 36,
// and the session must still answer plain queries afterwards.
TEST_F(PlSqlTest, EndlessRecursionFailsCleanly) {
    Run("CREATE OR REPLACE FUNCTION again(n NUMBER) RETURN NUMBER IS r NUMBER;\nBEGIN\n"
        "  SELECT again(n + 1) INTO r FROM dual;\n  RETURN r;\nEND;");
    EXPECT_EQ(Error("SELECT again(1) FROM dual").ErrorCode(), 36);
    EXPECT_EQ(Value("SELECT 1 FROM dual"), "1");
}

// Host binds work in both directions: :a is read twice, and :result and :text are written back.
// With a = 21 the block yields 42 and 'n=21'.
TEST_F(PlSqlTest, BindVariablesAreReadAndAssigned) {
    TOracleQuery query(session_.get());
    query.SetSQL("BEGIN :result := :a * 2; :text := 'n=' || :a; END;");
    query.Variables().Declare("a", vtInteger);
    query.Variables().Declare("result", vtInteger);
    query.Variables().Declare("text", vtString);
    query.Variables().Set("a", 21);
    query.Execute();
    EXPECT_EQ(query.Variables().Get("result"), TOracleValue(42));
    EXPECT_EQ(query.Variables().Get("text"), TOracleValue("n=21"));
}

class PlSqlStoredTest : public PlSqlTest {
protected:
    void SetUp() override {
        RunAll({"CREATE TABLE log_t (msg VARCHAR2(100))",
                "CREATE OR REPLACE FUNCTION add_tax(p_amount NUMBER, p_rate NUMBER DEFAULT 0.2)\n"
                "RETURN NUMBER IS\nBEGIN\n  RETURN p_amount * (1 + p_rate);\nEND;",
                "CREATE OR REPLACE PROCEDURE split(p_text IN VARCHAR2, p_head OUT VARCHAR2,\n"
                "  p_count IN OUT NUMBER) IS\nBEGIN\n  p_head := SUBSTR(p_text, 1, 1);\n"
                "  p_count := NVL(p_count, 0) + LENGTH(p_text);\n"
                "  INSERT INTO log_t VALUES (p_text);\nEND split;",
                "CREATE OR REPLACE PROCEDURE fail_deep IS\n  n NUMBER;\nBEGIN\n"
                "  n := add_tax(1);\n  raise_application_error(-20005, 'deep');\nEND;",
                "CREATE OR REPLACE PACKAGE counter IS\n  g_step NUMBER := 1;\n"
                "  e_full EXCEPTION;\n  PROCEDURE bump;\n  FUNCTION current_value RETURN NUMBER;\n"
                "END counter;",
                "CREATE OR REPLACE PACKAGE BODY counter IS\n  g_value NUMBER;\n"
                "  PROCEDURE bump IS\n  BEGIN\n    g_value := g_value + g_step;\n"
                "    IF g_value > 100 THEN RAISE e_full; END IF;\n  END bump;\n"
                "  FUNCTION current_value RETURN NUMBER IS BEGIN RETURN g_value; END;\n"
                "BEGIN\n  g_value := 10;\nEND counter;"});
    }
};

// Positional call: split('abc') with c = 1 gives h = 'a' and c = 1 + 3 = 4. Named call with 'xy':
// h = 'x', c = 6. add_tax(100) uses the default rate 0.2 and gives 120; a rate of 0.5 gives 150.
// The schema-qualified call adds 1, giving 7.
TEST_F(PlSqlStoredTest, ParametersInOutAndInOutPositionalOrNamed) {
    EXPECT_EQ(Output("DECLARE h VARCHAR2(5); c NUMBER := 1;\nBEGIN\n"
                     "  split('abc', h, c);\n  dbms_output.put_line(h || c);\n"
                     "  split(p_count => c, p_head => h, p_text => 'xy');\n"
                     "  dbms_output.put_line(h || c);\n"
                     "  dbms_output.put_line(add_tax(100) || ' ' || add_tax(100, p_rate => "
                     "0.5));\n  scott.split('q', h, c);\n  dbms_output.put_line(c);\nEND;"),
              (TLines{"a4", "x6", "120 150", "7"}));
    // Three split calls ran above, so log_t holds three rows.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM log_t"), "3");
    // CALL runs a procedure as well.
    Run("CALL dbms_output.put_line('called')");
    EXPECT_EQ(Lines(), (TLines{"called"}));
    // Leaving out split's OUT and IN OUT arguments is a compile error (6550), not a run-time one.
    EXPECT_EQ(Error("BEGIN split('x'); END;").ErrorCode(), 6550);
}

// The trace lists the stored unit with its own line number first, then the line of the anonymous
// block that called it.
TEST_F(PlSqlStoredTest, ErrorsCarryTheTraceThroughUnits) {
    const EOracleError error = Error("BEGIN\n  NULL;\n  fail_deep;\nEND;");
    EXPECT_EQ(error.ErrorCode(), 20005);
    EXPECT_EQ(std::string(error.what()),
              "ORA-20005: deep\nORA-06512: at \"SCOTT.FAIL_DEEP\", line 5\n"
              "ORA-06512: at line 3");
}

// Package variables persist between calls in one session. Two bumps from 10 give 12; with g_step
// set to 50 the next bump gives 62. The one after that reaches 112, so bump raises e_full.
TEST_F(PlSqlStoredTest, PackageStateLastsForTheSession) {
    EXPECT_EQ(Output("BEGIN counter.bump; counter.bump; "
                     "dbms_output.put_line(counter.current_value); END;"),
              (TLines{"12"}));
    Run("BEGIN counter.g_step := 50; counter.bump; END;");
    EXPECT_EQ(Output("BEGIN dbms_output.put_line(counter.current_value); END;"), (TLines{"62"}));
    EXPECT_EQ(Output("BEGIN counter.bump; EXCEPTION WHEN counter.e_full THEN "
                     "dbms_output.put_line('full'); END;"),
              (TLines{"full"}));
    // Another session has a state of its own.
    auto other = session_->CreateSession();
    other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    other->LogOn();
    TOracleQuery query(other.get());
    query.SetSQL("BEGIN :v := counter.current_value; END;");
    query.Variables().Declare("v", vtInteger);
    query.Execute();
    EXPECT_EQ(query.Variables().Get("v"), TOracleValue(10));
    // A new version of the package starts afresh.
    Run("CREATE OR REPLACE PACKAGE BODY counter IS\n  g_value NUMBER := 0;\n"
        "  PROCEDURE bump IS BEGIN g_value := g_value + g_step; END;\n"
        "  FUNCTION current_value RETURN NUMBER IS BEGIN RETURN g_value; END;\nEND;");
    // Replacing the body resets all package state, including the specification's g_step that was
    // set to 50. That is why one bump from 0 gives 1.
    EXPECT_EQ(Output("BEGIN counter.bump; dbms_output.put_line(counter.current_value); END;"),
              (TLines{"1"}));
}

// Replacing a unit invalidates the units that depend on it. Calling a unit that is invalid but
// free of errors recompiles it; calling a unit that has compile errors fails.
TEST_F(PlSqlStoredTest, InvalidUnitsRecompileOnCallOrFailWithPls00905) {
    Run("CREATE OR REPLACE FUNCTION rate RETURN NUMBER IS BEGIN RETURN 0.1; END;");
    Run("CREATE OR REPLACE PROCEDURE use_rate(p OUT NUMBER) IS BEGIN p := rate * 100; END;");
    // Replacing what it uses makes the procedure invalid; its errors are gone, so a call
    // compiles it again.
    Run("CREATE OR REPLACE FUNCTION rate RETURN NUMBER IS BEGIN RETURN 0.2; END;");
    EXPECT_EQ(Status("USE_RATE"), "INVALID");
    // The recompiled use_rate sees the new rate: 0.2 * 100 = 20.
    EXPECT_EQ(Output("DECLARE n NUMBER; BEGIN use_rate(n); dbms_output.put_line(n); END;"),
              (TLines{"20"}));
    EXPECT_EQ(Status("USE_RATE"), "VALID");
    // A unit that does not compile cannot be called.
    Run("CREATE OR REPLACE PROCEDURE broken IS BEGIN missing_thing; END;");
    // Inside PL/SQL, calling a unit with errors is reported at the call site as PLS-00905 under
    // 6550.
    const EOracleError error = Error("BEGIN\n  broken;\nEND;");
    EXPECT_EQ(error.ErrorCode(), 6550);
    EXPECT_EQ(std::string(error.what()),
              "ORA-06550: line 2, column 3:\nPLS-00905: object SCOTT.BROKEN is invalid\n"
              "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored");
}

// Stored functions and package functions can be called from SQL, with or without the schema
// prefix. counter.current_value() returns 10 because this test has not bumped it.
TEST_F(PlSqlStoredTest, StatementsCallStoredFunctions) {
    EXPECT_EQ(Rows("SELECT add_tax(100), scott.add_tax(10, 1), counter.current_value() FROM dual"),
              (TRows{{"120", "20", "10"}}));
    Run("INSERT INTO log_t VALUES ('a')");
    Run("UPDATE log_t SET msg = msg || add_tax(1, 1)");
    // The UPDATE turned 'a' into 'a2', using add_tax(1, 1) = 2. The filter computes add_tax(2) =
    // 2.4, which is above 2, so the row matches.
    EXPECT_EQ(Value("SELECT msg FROM log_t WHERE add_tax(LENGTH(msg)) > 2"), "a2");
    Run("CREATE OR REPLACE FUNCTION refuse(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
        "  raise_application_error(-20009, 'refused ' || p);\nEND;");
    EXPECT_EQ(std::string(Error("SELECT refuse(3) FROM dual").what()),
              "ORA-20009: refused 3\nORA-06512: at \"SCOTT.REFUSE\", line 3");
    Run("CREATE OR REPLACE FUNCTION broken RETURN NUMBER IS BEGIN RETURN missing_thing; END;");
    const EOracleError invalid = Error("SELECT broken() FROM dual");
    // From SQL, an invalid function fails with 6575 rather than the 6550 reported from PL/SQL.
    EXPECT_EQ(invalid.ErrorCode(), 6575);
    EXPECT_EQ(std::string(invalid.what()),
              "ORA-06575: Package or function BROKEN is in an invalid state");
}

// Each of the three recompile calls must bring every invalidated unit and view back to VALID. The
// loop invalidates them again before trying each call.
TEST_F(PlSqlStoredTest, RecompilePackagesCompileInvalidUnits) {
    RunAll(
        {"CREATE OR REPLACE PROCEDURE uses_split IS h VARCHAR2(1); c NUMBER; "
         "BEGIN split('a', h, c); END;",
         "CREATE VIEW log_v AS SELECT msg FROM log_t"});
    for (const char* recompile : {"BEGIN dbms_utility.compile_schema('SCOTT', FALSE); END;",
                                  "BEGIN sys.utl_recomp.recomp_serial('SCOTT'); END;",
                                  "BEGIN utl_recomp.recomp_serial(NULL); END;"}) {
        SCOPED_TRACE(recompile);
        // Dropping and creating the table again invalidates the chain.
        RunAll({"DROP TABLE log_t", "CREATE TABLE log_t (msg VARCHAR2(100))"});
        EXPECT_EQ(Status("SPLIT"), "INVALID");
        EXPECT_EQ(Status("USES_SPLIT"), "INVALID");
        EXPECT_EQ(Status("LOG_V"), "INVALID");
        Run(recompile);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM user_objects WHERE status <> 'VALID'"), "0");
    }
    // A unit with errors stays invalid and keeps its errors.
    Run("CREATE OR REPLACE PROCEDURE broken IS BEGIN missing_thing; END;");
    // compile_schema is called here with only the schema argument, unlike the two-argument form
    // used in the loop.
    Run("BEGIN dbms_utility.compile_schema('SCOTT'); END;");
    EXPECT_EQ(Status("BROKEN"), "INVALID");
    EXPECT_EQ(Status("SPLIT"), "VALID");
    // The failed compilation must leave rows in user_errors for BROKEN.
    EXPECT_NE(Value("SELECT COUNT(*) FROM user_errors WHERE name = 'BROKEN'"), "0");
}

// With a 2000-byte limit, 100 lines of 50 characters overflow the buffer. The block must fail with
// code 20000, and its text must contain ORU-10027.
TEST_F(PlSqlTest, DbmsOutputHonoursItsBufferLimit) {
    session_->EnableDbmsOutput(2000);
    const EOracleError error = Error(
        "BEGIN FOR i IN 1 .. 100 LOOP dbms_output.put_line(RPAD('x', 50, 'x')); END LOOP; END;");
    EXPECT_EQ(error.ErrorCode(), 20000);
    EXPECT_NE(std::string(error.what()).find("ORU-10027: buffer overflow, limit of 2000 bytes"),
              std::string::npos)
        << error.what();
    // Disabled, nothing is kept; GET_LINE reads what is kept.
    EXPECT_EQ(Output("DECLARE l VARCHAR2(100); s NUMBER; l2 VARCHAR2(100); s2 NUMBER;\nBEGIN\n"
                     "  dbms_output.disable;\n  dbms_output.put_line('lost');\n"
                     "  dbms_output.enable(NULL);\n  dbms_output.put_line('kept');\n"
                     "  dbms_output.get_line(l, s);\n  dbms_output.get_line(l2, s2);\n"
                     "  dbms_output.put_line(l || s || NVL(l2, '-') || s2);\nEND;"),
              (TLines{"kept0-1"}));
}

// Module, action and client info set through dbms_application_info must appear both in SYS_CONTEXT
// and in this session's v$session row.
TEST_F(PlSqlTest, ApplicationInfoIsVisibleInTheSession) {
    Run("BEGIN dbms_application_info.set_module('deploy', 'step 1'); "
        "dbms_application_info.set_client_info('release 7'); END;");
    EXPECT_EQ(Rows("SELECT SYS_CONTEXT('USERENV', 'MODULE'), SYS_CONTEXT('USERENV', 'ACTION'), "
                   "SYS_CONTEXT('USERENV', 'CLIENT_INFO') FROM dual"),
              (TRows{{"deploy", "step 1", "release 7"}}));
    // set_action changes only the action; the module and client info set earlier stay.
    Run("BEGIN dbms_application_info.set_action('step 2'); END;");
    EXPECT_EQ(Rows("SELECT module, action, client_info FROM v$session WHERE audsid = "
                   "SYS_CONTEXT('USERENV', 'SESSIONID')"),
              (TRows{{"deploy", "step 2", "release 7"}}));
}

// A break must end a long sleep in either package with code 1013. The same session must then run
// queries and blocks again, including a zero-length sleep.
TEST_F(PlSqlTest, ALongSleepEndsWithABreakAndTheSessionGoesOn) {
    for (const char* sleep :
         {"BEGIN dbms_lock.sleep(600); END;", "BEGIN dbms_session.sleep(600); END;"}) {
        SCOPED_TRACE(sleep);
        EXPECT_EQ(RunAndBreak(*session_, sleep).ErrorCode(), 1013);
        EXPECT_EQ(Value("SELECT 1 FROM dual"), "1");
        EXPECT_EQ(Output("BEGIN dbms_lock.sleep(0); dbms_output.put_line('awake'); END;"),
                  (TLines{"awake"}));
    }
}

// A package exception must match whether it is named with or without the schema and in any letter
// case, for all nine pairings of raise and handler.
TEST_F(PlSqlTest, HandlersCatchAPackagesExceptionNamedWithOrWithoutItsSchema) {
    RunAll({"CREATE OR REPLACE PACKAGE errs IS\n  e_stop EXCEPTION;\nEND;",
            "CREATE OR REPLACE PACKAGE other_errs IS\n  e_stop EXCEPTION;\nEND;"});
    const char* names[] = {"errs.e_stop", "scott.errs.e_stop", "SCOTT.ERRS.E_STOP"};
    for (const char* raised : names) {
        for (const char* handled : names) {
            SCOPED_TRACE(std::string(raised) + " caught as " + handled);
            EXPECT_EQ(Output(std::string("BEGIN\n  RAISE ") + raised + ";\nEXCEPTION\n  WHEN " +
                             handled + " THEN\n    dbms_output.put_line('caught');\nEND;"),
                      TLines{"caught"});
        }
    }
    // Another package's exception of the same name is another exception.
    const EOracleError error = Error(
        "BEGIN\n  RAISE scott.errs.e_stop;\nEXCEPTION\n  WHEN scott.other_errs.e_stop THEN\n"
        "    NULL;\nEND;");
    // The handler names other_errs.e_stop, so it does not catch errs.e_stop. The exception reaches
    // the top as an unhandled user-defined exception (6510).
    EXPECT_EQ(error.ErrorCode(), 6510);
}

// Message is compared as a prefix only. The third case gives just the position up to the column,
// and its expected text stops at that point.
struct TUncompiledBlockCase {
    const char* Name;
    const char* Block;
    // The start of the error's text.
    const char* Message;
};

// SQL inside a block is checked before any of the block runs. Even the INSERT and COMMIT placed
// before the bad statement leave EMP with row 1 alone.
TEST_F(PlSqlTest, ABlockWhoseSqlDoesNotCompileRunsNothing) {
    RunAll({"CREATE TABLE emp (empno NUMBER PRIMARY KEY, sal NUMBER)",
            "INSERT INTO emp VALUES (1, 100)", "COMMIT"});
    const TUncompiledBlockCase cases[] = {
        {"a column that does not exist, after work and a COMMIT",
         "BEGIN\n  INSERT INTO emp VALUES (2, 200);\n  COMMIT;\n  UPDATE emp SET nosuch = 1;\nEND;",
         "ORA-06550: line 4, column 18:\nPL/SQL: ORA-00904: \"NOSUCH\": invalid identifier\n"
         "ORA-06550: line 4, column 3:\nPL/SQL: SQL Statement ignored"},
        {"a column of a query with PL/SQL names around it",
         "DECLARE\n  v_no NUMBER := 1;\n  n NUMBER;\nBEGIN\n  INSERT INTO emp VALUES (2, 200);\n"
         "  SELECT salary INTO n FROM emp WHERE empno = v_no;\nEND;",
         "ORA-06550: line 6, column 10:\nPL/SQL: ORA-00904: \"SALARY\": invalid identifier\n"
         "ORA-06550: line 6, column 3:\nPL/SQL: SQL Statement ignored"},
        {"too many values, in a branch that would not run",
         "BEGIN\n  INSERT INTO emp VALUES (2, 200);\n  IF 1 = 0 THEN\n"
         "    INSERT INTO emp VALUES (3, 300, 'x');\n  END IF;\nEND;",
         "ORA-06550: line 4, column "},
    };
    // The case's Message must match the start of the error text, and the text must also contain
    // the "SQL Statement ignored" entry.
    for (const TUncompiledBlockCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const EOracleError error = Error(c.Block);
        EXPECT_EQ(error.ErrorCode(), 6550);
        const std::string text = error.what();
        EXPECT_EQ(text.substr(0, std::string(c.Message).size()), c.Message) << text;
        EXPECT_NE(text.find("PL/SQL: SQL Statement ignored"), std::string::npos) << text;
        EXPECT_EQ(Rows("SELECT empno FROM emp"), TRows{{"1"}});
    }
    // PL/SQL names that are not the table's columns are values.
    Run("DECLARE\n  v_no NUMBER := 5;\n  r emp%ROWTYPE;\nBEGIN\n"
        "  r.sal := 50;\n  INSERT INTO emp VALUES (v_no, r.sal);\n"
        "  UPDATE emp SET sal = sal + r.sal WHERE empno = v_no;\nEND;");
    EXPECT_EQ(Value("SELECT sal FROM emp WHERE empno = 5"), "100");
}

}  // namespace
}  // namespace quillmark::sandbox
