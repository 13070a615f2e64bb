// Every statement reports Oracle's statement function code, which the
// script engine turns into its feedback line, and the rows it processed.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class FunctionCodeTest : public SandboxTest {};

TEST_F(FunctionCodeTest, StatementsReportTheirCodes) {
    const struct {
        const char* Sql;
        int Code;
        int64_t Rows;
    } cases[] = {
        {"CREATE TABLE t (x NUMBER, y VARCHAR2(10))", 1, 0},
        {"INSERT INTO t VALUES (1, 'a')", 3, 1},
        {"INSERT INTO t SELECT x + 1, y FROM t", 3, 1},
        {"UPDATE t SET y = 'b'", 5, 2},
        {"SELECT * FROM t", 4, 1},
        {"DELETE FROM t WHERE x = 2", 9, 1},
        {"MERGE INTO t USING dual ON (t.x = 1) WHEN MATCHED THEN UPDATE SET y = 'c'", 189, 1},
        {"SAVEPOINT s", 56, 0},
        {"ROLLBACK TO s", 55, 0},
        {"COMMIT", 54, 0},
        {"ROLLBACK", 55, 0},
        {"LOCK TABLE t IN EXCLUSIVE MODE NOWAIT", 35, 0},
        {"SET TRANSACTION READ WRITE", 33, 0},
        {"COMMIT WORK", 54, 0},
        {"CREATE VIEW v AS SELECT x FROM t", 10, 0},
        {"CREATE INDEX t_x ON t (x)", 20, 0},
        {"ALTER INDEX t_x REBUILD", 41, 0},
        {"CREATE SEQUENCE s1", 13, 0},
        {"ALTER SEQUENCE s1 INCREMENT BY 2", 14, 0},
        {"CREATE SYNONYM syn FOR t", 30, 0},
        {"CREATE PUBLIC SYNONYM psyn FOR scott.t", 30, 0},
        {"COMMENT ON TABLE t IS 'x'", 38, 0},
        {"ALTER TABLE t ADD z DATE", 26, 0},
        {"ALTER VIEW v COMPILE", 88, 0},
        {"GRANT SELECT ON t TO PUBLIC", 28, 0},
        {"REVOKE SELECT ON t FROM PUBLIC", 29, 0},
        {"ANALYZE TABLE t COMPUTE STATISTICS", 62, 0},
        {"RENAME syn TO syn2", 37, 0},
        {"CREATE PROCEDURE p IS BEGIN NULL; END;", 24, 0},
        {"ALTER PROCEDURE p COMPILE", 25, 0},
        {"CREATE FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;", 91, 0},
        {"CREATE PACKAGE k IS END;", 94, 0},
        {"CREATE PACKAGE BODY k IS END;", 97, 0},
        {"CREATE TRIGGER tr BEFORE INSERT ON t BEGIN NULL; END;", 59, 0},
        {"ALTER TRIGGER tr DISABLE", 60, 0},
        {"DROP TRIGGER tr", 61, 0},
        {"DROP PACKAGE BODY k", 99, 0},
        {"DROP PACKAGE k", 96, 0},
        {"DROP FUNCTION f", 93, 0},
        {"DROP PROCEDURE p", 68, 0},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD.MM.YYYY'", 52, 0},
        {"CREATE USER u IDENTIFIED BY p", 19, 0},
        {"ALTER USER u PASSWORD EXPIRE", 53, 0},
        {"CREATE ROLE r", 12, 0},
        {"GRANT r TO u", 28, 0},
        {"DROP ROLE r", 6, 0},
        {"DROP USER u", 11, 0},
        {"TRUNCATE TABLE t", 85, 0},
        {"DROP SYNONYM syn2", 31, 0},
        {"DROP PUBLIC SYNONYM psyn", 31, 0},
        {"DROP SEQUENCE s1", 16, 0},
        {"DROP INDEX t_x", 21, 0},
        {"DROP VIEW v", 7, 0},
        {"DROP TABLE t PURGE", 8, 0},
        {"PURGE RECYCLEBIN", 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Sql);
        TOracleQuery query(session_.get());
        query.SetSQL(test.Sql);
        try {
            query.Execute();
        } catch (const EOracleError& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_EQ(query.FunctionCode(), test.Code);
        if (query.FunctionCode() == 4) {
            int rows = 0;
            for (; !query.Eof(); query.Next()) {
                ++rows;
            }
            EXPECT_EQ(rows, test.Rows + 1);
        } else {
            EXPECT_EQ(query.RowsProcessed(), test.Rows);
        }
    }
}

}  // namespace
}  // namespace quillmark::sandbox
