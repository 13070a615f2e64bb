// An error raised inside one of the sandbox's SQL functions reaches the
// statement's caller as the same Oracle error: its code and message are
// carried as data, whatever the message's text.
#include <gtest/gtest.h>

#include "oracle/sandbox/functions/FunctionFault.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {
namespace {

void FailWithFault(sqlite3_context* context, int, sqlite3_value**) {
    FailFunctionCall(context, *static_cast<const TFunctionFault*>(sqlite3_user_data(context)));
}

// Runs «SELECT fail()» with a function that raises Fault; returns SQLite's error.
ESqliteError StatementError(TSqliteConnection& db, const TFunctionFault& fault) {
    sqlite3_create_function_v2(db.Handle(), "fail", 0, SQLITE_UTF8,
                               const_cast<TFunctionFault*>(&fault), FailWithFault, nullptr, nullptr,
                               nullptr);
    TSqliteStatement statement = db.Prepare("SELECT fail()");
    try {
        statement.Step();
    } catch (const ESqliteError& error) {
        return error;
    }
    ADD_FAILURE() << "the statement succeeded";
    return ESqliteError(SQLITE_OK, "");
}

TEST(FunctionFaultTest, TheStatementFailsWithTheFunctionsCodeAndMessage) {
    const TFunctionFault cases[] = {
        {1722, "ORA-01722: invalid number"},
        {20001, "ORA-20001: \xCD\xE5\xF2 \xF2\xE0\xEA\xEE\xE3\xEE"},  // Windows-1251 text
        {4088,
         "ORA-04088: error during execution of trigger 'SCOTT.T'\n"
         "ORA-00604: error occurred at recursive SQL level 1\n"
         "ORA-20002: stop"},
        // A message that does not begin with its number keeps its code.
        {6550, "PLS-00201: identifier 'X' must be declared"},
        {1, "unique constraint violated"},
    };
    TSqliteConnection db(":memory:");
    for (const TFunctionFault& fault : cases) {
        SCOPED_TRACE(fault.Message);
        const EOracleError error = MapSqliteError(StatementError(db, fault), TErrorContext{});
        EXPECT_EQ(error.ErrorCode(), fault.Code);
        EXPECT_EQ(std::string(error.what()), fault.Message);
    }
}

TEST(FunctionFaultTest, AFaultBelongsOnlyToTheErrorThatShowsIt) {
    TSqliteConnection db(":memory:");
    const ESqliteError failed =
        StatementError(db, TFunctionFault{1722, "ORA-01722: invalid number"});
    // Another error, met before the function's is mapped, takes nothing:
    // it is SQLite's own, and the fault is gone with it.
    const EOracleError other =
        MapSqliteError(ESqliteError(SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: t.x"),
                       TErrorContext{});
    EXPECT_NE(other.ErrorCode(), 1722);
    EXPECT_FALSE(TakeFunctionFault(failed.what()).has_value());
    // A fault is taken once.
    const ESqliteError again =
        StatementError(db, TFunctionFault{1476, "ORA-01476: divisor is equal to zero"});
    EXPECT_EQ(TakeFunctionFault(again.what())->Code, 1476);
    EXPECT_FALSE(TakeFunctionFault(again.what()).has_value());
}

}  // namespace
}  // namespace quillmark::sandbox
