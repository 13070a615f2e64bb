// Errors carry Oracle's number and text and the place of the fault in the
// statement as the user wrote it.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class ErrorTest : public SandboxTest {
protected:
    ErrorTest() {
        RunAll({"CREATE TABLE dept (deptno NUMBER(2) PRIMARY KEY, dname VARCHAR2(14))",
                "CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, "
                "ename VARCHAR2(10) NOT NULL, deptno NUMBER(2) CONSTRAINT fk_dept REFERENCES dept, "
                "sal NUMBER(7,2) CONSTRAINT ck_sal CHECK (sal > 0))",
                "INSERT INTO dept VALUES (10, 'ACCOUNTING')",
                "INSERT INTO emp VALUES (7839, 'KING', 10, 5000)", "COMMIT"});
    }
};

struct TErrorCase {
    const char* Sql;
    const char* Message;
    int Line;
    int Column;
};

TEST_F(ErrorTest, ErrorsHaveOraclesNumbersTextsAndPositions) {
    const TErrorCase cases[] = {
        {"SELECT * FROM nosuch", "ORA-00942: table or view does not exist", 1, 15},
        {"SELECT ename,\n       nosuch\n  FROM emp", "ORA-00904: \"NOSUCH\": invalid identifier", 2,
         8},
        {"SELECT e.nosuch FROM emp e", "ORA-00904: \"E\".\"NOSUCH\": invalid identifier", 1, 8},
        {"SELECT FROM emp", "ORA-00936: missing expression", 1, 8},
        {"SELECT * FROM emp WHERE", "ORA-00936: missing expression", 1, 24},
        {"SELECT * FROM emp ORDER ename", "ORA-00924: missing BY keyword", 1, 25},
        {"SELECT * FROM emp e junk", "ORA-00933: SQL command not properly ended", 1, 21},
        {"SELECT (1 FROM dual", "ORA-00907: missing right parenthesis", 1, 11},
        {"SELECT ename name, FROM emp", "ORA-00936: missing expression", 1, 20},
        {"SELECT * FROM emp;", "ORA-00911: invalid character", 1, 18},
        {"SELECT 'abc FROM dual", "ORA-01756: quoted string not properly terminated", 1, 8},
        {"SELEC 1 FROM dual", "ORA-00900: invalid SQL statement", 1, 1},
        {"SELECT nosuch_seq.NEXTVAL FROM dual", "ORA-02289: sequence does not exist", 1, 8},
        {"SELECT no_such_function(1) FROM dual",
         "ORA-00904: \"NO_SUCH_FUNCTION\": invalid identifier", 1, 8},
        {"INSERT emp VALUES (1)", "ORA-00925: missing INTO keyword", 1, 8},
        {"INSERT INTO emp VALUES (1)", "ORA-00947: not enough values", 1, 25},
        {"INSERT INTO emp (empno, ename) VALUES (1, 'A', 2)", "ORA-00913: too many values", 1, 48},
        {"INSERT INTO emp (empno, nosuch) VALUES (1, 'A')",
         "ORA-00904: \"NOSUCH\": invalid identifier", 1, 25},
        {"INSERT INTO emp (empno, ename) VALUES (7839, 'DUP')",
         "ORA-00001: unique constraint (SCOTT.PK_EMP) violated", 0, 0},
        {"INSERT INTO emp (empno) VALUES (1)",
         "ORA-01400: cannot insert NULL into (\"SCOTT\".\"EMP\".\"ENAME\")", 0, 0},
        {"UPDATE emp SET ename = NULL",
         "ORA-01407: cannot update (\"SCOTT\".\"EMP\".\"ENAME\") to NULL", 0, 0},
        {"INSERT INTO emp (empno, ename, deptno) VALUES (1, 'X', 99)",
         "ORA-02291: integrity constraint (SCOTT.FK_DEPT) violated - parent key not found", 0, 0},
        {"DELETE FROM dept",
         "ORA-02292: integrity constraint (SCOTT.FK_DEPT) violated - child record found", 0, 0},
        {"UPDATE emp SET sal = -1", "ORA-02290: check constraint (SCOTT.CK_SAL) violated", 0, 0},
        {"INSERT INTO emp (empno, ename) VALUES ('x', 'A')", "ORA-01722: invalid number", 0, 0},
        {"INSERT INTO emp (empno, ename) VALUES (123456, 'A')",
         "ORA-01438: value larger than specified precision allowed for this column", 0, 0},
        {"CREATE TABLE emp (x NUMBER)", "ORA-00955: name is already used by an existing object", 1,
         14},
        {"CREATE TABLE t (x NUMBER(40))",
         "ORA-01727: numeric precision specifier is out of range (1 to 38)", 1, 26},
        {"CREATE TABLE t (x VARCHAR2)", "ORA-00906: missing left parenthesis", 1, 27},
        {"CREATE TABLE t (x NUMBER, x DATE)", "ORA-00957: duplicate column name", 1, 27},
        {"DROP TABLE nosuch", "ORA-00942: table or view does not exist", 1, 12},
        {"DROP PROCEDURE nosuch", "ORA-04043: object NOSUCH does not exist", 1, 16},
        {"ALTER TABLE emp ADD (ename DATE)",
         "ORA-01430: column being added already exists in table", 1, 22},
        {"SELECT * FROM emp WHERE ename = :x", "ORA-01008: not all variables bound", 0, 0},
        {"CREATE VIEW v AS SELECT nosuch FROM emp", "ORA-00904: \"NOSUCH\": invalid identifier", 1,
         25},
        {"SELECT LEVEL FROM emp", "ORA-01788: CONNECT BY clause required in this query block", 1,
         8},
        {"SELECT deptno, ename, COUNT(*) FROM emp GROUP BY deptno",
         "ORA-00979: not a GROUP BY expression", 1, 16},
        {"SELECT ename, MAX(sal) FROM emp", "ORA-00979: not a GROUP BY expression", 1, 8},
    };
    for (const TErrorCase& test : cases) {
        SCOPED_TRACE(test.Sql);
        const EOracleError error = Error(test.Sql);
        EXPECT_STREQ(error.what(), test.Message);
        EXPECT_EQ(error.ErrorLine(), test.Line);
        EXPECT_EQ(error.ErrorPosition(), test.Column);
    }
}

// Unsupported statements fail clearly, never with a wrong success.
TEST_F(ErrorTest, WhatTheSandboxDoesNotDoFailsClearly) {
    for (const char* sql :
         {"DECLARE TYPE r IS RECORD (x NUMBER); TYPE t IS TABLE OF r; BEGIN NULL; END;",
          "BEGIN GOTO done; <<done>> NULL; END;", "CALL some_function() INTO :x",
          "EXPLAIN PLAN FOR CREATE TABLE t2 (x NUMBER)",
          "SELECT * FROM TABLE(some_package.some_function)",
          "CREATE GLOBAL TEMPORARY TABLE g (x NUMBER)", "SELECT * FROM emp@remote",
          "CREATE MATERIALIZED VIEW mv AS SELECT 1 x FROM dual", "ALTER SYSTEM SWITCH LOGFILE",
          "SELECT * FROM emp PIVOT (COUNT(*) FOR x IN (1))",
          "CREATE TABLE tz (t TIMESTAMP WITH TIME ZONE)"}) {
        SCOPED_TRACE(sql);
        const EOracleError error = Error(sql);
        EXPECT_EQ(error.ErrorCode(), 3001) << error.what();
        EXPECT_NE(std::string(error.what()).find("not supported by the sandbox"), std::string::npos)
            << error.what();
    }
}

// A failed statement is undone on its own; the transaction goes on.
TEST_F(ErrorTest, AFailedStatementLeavesTheTransactionAlone) {
    Run("INSERT INTO emp (empno, ename) VALUES (1, 'ONE')");
    EXPECT_EQ(Error("INSERT INTO emp (empno, ename) SELECT empno, ename FROM emp").ErrorCode(), 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM emp"), "2");
    Run("ROLLBACK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM emp"), "1");
}

TEST_F(ErrorTest, OraclesOwnFunctionsTheSandboxLacksAreUnimplemented) {
    const TErrorCase cases[] = {
        {"SELECT DUMP('abc') FROM dual",
         "ORA-03001: unimplemented feature: the function DUMP is not supported by the sandbox", 1,
         8},
        {"SELECT ename FROM emp WHERE HEXTORAW('41') IS NOT NULL",
         "ORA-03001: unimplemented feature: the function HEXTORAW is not supported by the sandbox",
         1, 29},
        {"SELECT NUMTODSINTERVAL(1, 'DAY') FROM dual",
         "ORA-03001: unimplemented feature: the function NUMTODSINTERVAL is not supported by the "
         "sandbox",
         1, 8},
        {"SELECT ename FROM emp ORDER BY NLSSORT(ename, 'NLS_SORT=BINARY')",
         "ORA-03001: unimplemented feature: the function NLSSORT is not supported by the sandbox",
         1, 32},
        {"SELECT dumpx('abc') FROM dual", "ORA-00904: \"DUMPX\": invalid identifier", 1, 8},
    };
    for (const TErrorCase& test : cases) {
        SCOPED_TRACE(test.Sql);
        const EOracleError error = Error(test.Sql);
        EXPECT_STREQ(error.what(), test.Message);
        EXPECT_EQ(error.ErrorLine(), test.Line);
        EXPECT_EQ(error.ErrorPosition(), test.Column);
    }
}

}  // namespace
}  // namespace quillmark::sandbox
