// Which statements back out all they did by themselves when they fail, so
// that they run without a statement savepoint, and that such a failing
// INSERT of a shape run before leaves the transaction as it was.
#include <gtest/gtest.h>

#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/session/StatementUndo.h"
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

TEST(StatementUndoTest, OnlyStatementsThatRunNoOtherStatementQualify) {
    TSqliteConnection db(":memory:");
    RegisterSqlFunctions(db.Handle(), nullptr);
    db.Exec(
        "CREATE TABLE a (x, y);"
        "CREATE TABLE d (x, y DEFAULT (QM_NEXTVAL('SCOTT', 'S')));"
        "CREATE TABLE w (x); CREATE TRIGGER w_log AFTER INSERT ON w BEGIN "
        "INSERT INTO a VALUES (NEW.x, 1); END;");
    const struct {
        const char* Sql;
        bool Expected;
    } cases[] = {
        {"INSERT INTO a VALUES (?1, ?2)", true},
        {"INSERT INTO a VALUES (QM_COLUMN_VALUE(?1, 'x|NUMBER'), QM_CAST(?2, 'DATE'))", true},
        {"INSERT INTO a VALUES (QM_ADD(?1, 1), nvl(upper(?2), 0))", true},
        {"INSERT INTO a VALUES (QM_NEXTVAL('SCOTT', 'S'), 1)", false},
        {"INSERT INTO a VALUES (QM_PLSQL('F', ?1), 1)", false},
        // A function the sandbox does not know as one that runs no statement.
        {"INSERT INTO a VALUES (sqlite_version(), 1)", false},
        // A table default that takes a sequence's value; a trigger.
        {"INSERT INTO d (x) VALUES (?1)", false},
        {"INSERT INTO d (x, y) VALUES (?1, ?2)", true},
        {"INSERT INTO w VALUES (?1)", false},
        {"INSERT INTO nowhere VALUES (1)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UndoesItselfOnError(db, c.Sql), c.Expected) << c.Sql;
    }
}

class RepeatedInsertTest : public SandboxTest {
protected:
    RepeatedInsertTest() {
        RunAll({"CREATE TABLE p (id NUMBER PRIMARY KEY)", "INSERT INTO p VALUES (1)",
                "CREATE TABLE k (id NUMBER(5) PRIMARY KEY, name VARCHAR2(5) NOT NULL, "
                "code VARCHAR2(3) UNIQUE, parent NUMBER REFERENCES p)",
                "COMMIT"});
    }
    std::string Keys() {
        std::string keys;
        for (const auto& row : Rows("SELECT id || name || code FROM k ORDER BY id")) {
            keys += row[0] + ";";
        }
        return keys;
    }
};

TEST_F(RepeatedInsertTest, FailingInsertLeavesNothingOfItselfAndRollbackUndoesAll) {
    Run("INSERT INTO k VALUES (1, 'a', 'c1', 1)");
    Run("INSERT INTO k VALUES (2, 'b', 'c2', 1)");
    const struct {
        const char* Sql;
        int Code;
    } failing[] = {
        {"INSERT INTO k VALUES (1, 'x', 'c9', 1)", 1},            // duplicate primary key
        {"INSERT INTO k VALUES (9, 'x', 'c1', 1)", 1},            // duplicate unique key
        {"INSERT INTO k VALUES (9, '', 'c9', 1)", 1400},          // Null into NOT NULL
        {"INSERT INTO k VALUES (9, 'x', 'c9', 7)", 2291},         // no parent key
        {"INSERT INTO k VALUES (9, 'toolong', 'c9', 1)", 12899},  // value too large
        {"INSERT INTO k VALUES (123456, 'x', 'c9', 1)", 1438},    // too many digits
    };
    for (const auto& f : failing) {
        EXPECT_EQ(Error(f.Sql).ErrorCode(), f.Code) << f.Sql;
        EXPECT_EQ(Keys(), "1ac1;2bc2;") << f.Sql;
    }
    Run("INSERT INTO k VALUES (3, 'c', 'c3', 1)");
    EXPECT_EQ(Keys(), "1ac1;2bc2;3cc3;");
    Run("ROLLBACK");
    EXPECT_EQ(Keys(), "");
}

}  // namespace
}  // namespace quillmark::sandbox
