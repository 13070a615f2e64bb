#include "oracle/OracleQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

class OracleQueryTest : public testing::Test {
protected:
    OracleQueryTest() { session.LogOn(); }

    TScriptedSession session;
    TOracleQuery query{&session};
};

TEST_F(OracleQueryTest, SendsTheTextWithSubstitutionsPastedAndBindsTheRest) {
    session.On("INSERT INTO scott.log (ts, owner)\nVALUES(:1, :2)")
        .FunctionCode(3)
        .RowsProcessed(1);
    query.SetSQL("INSERT INTO :table (ts, owner)\r\nVALUES(:1, :2)");
    query.Variables().Declare("table", vtSubstitution);
    query.Variables().Declare("1", vtDate);
    query.Variables().Declare("2", vtString);
    query.Variables().Set("table", "scott.log");
    query.Variables().Set("1", TOracleDate{2026, 12, 11, 22, 36, 59});
    query.Variables().Set("2", "SCOTT");

    query.Execute();

    ASSERT_EQ(session.Executed().size(), 1U);
    const TExecutedStatement& sent = session.Executed()[0];
    EXPECT_EQ(sent.Sql, "INSERT INTO scott.log (ts, owner)\nVALUES(:1, :2)");
    ASSERT_EQ(sent.Binds.size(), 2U);
    EXPECT_EQ(sent.Bind(":1"), TOracleValue(TOracleDate{2026, 12, 11, 22, 36, 59}));
    EXPECT_EQ(sent.Bind("2"), TOracleValue("SCOTT"));
    EXPECT_EQ(query.FunctionCode(), 3);
    EXPECT_EQ(query.RowsProcessed(), 1);
    EXPECT_TRUE(query.Eof());
    // The text keeps its reference; the pasting is done at each execution.
    EXPECT_EQ(query.SQL(), "INSERT INTO :table (ts, owner)\r\nVALUES(:1, :2)");
}

TEST_F(OracleQueryTest, ValuesAssignedByTheStatementReachTheVariables) {
    session.On("BEGIN :n := 42; :s := 'x'; END;").Assigns("N", 42).Assigns(":s", "x");
    query.SetSQL("BEGIN :n := 42; :s := 'x'; END;");
    query.Variables().Declare("n", vtInteger);
    query.Variables().Declare("s", vtString);
    query.Execute();
    EXPECT_EQ(query.Variables().Get("n"), TOracleValue(42));
    EXPECT_EQ(query.Variables().Get("s"), TOracleValue("x"));
}

TEST_F(OracleQueryTest, ReadsRowsOneAtATime) {
    session.On("SELECT name, value FROM v$sesstat")
        .Columns({{"NAME", ftString, 64}, {"VALUE", ftInteger}})
        .Row({"redo size", 1200})
        .Row({"sorts (disk)", NullValue})
        .FunctionCode(4);
    query.SetSQL("SELECT name, value FROM v$sesstat");
    query.Execute();

    ASSERT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(query.Field(1).Name(), "VALUE");
    EXPECT_EQ(query.FieldIndex("value"), 1);
    EXPECT_EQ(query.FieldIndex("nothing"), -1);
    EXPECT_THROW(query.FieldByName("nothing"), std::out_of_range);
    EXPECT_EQ(query.FunctionCode(), 4);

    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Field(0).AsText(), "redo size");
    EXPECT_EQ(query.FieldByName("Value").AsInteger(), 1200);
    EXPECT_EQ(query.RowsProcessed(), 1);
    query.Next();
    ASSERT_FALSE(query.Eof());
    EXPECT_TRUE(query.Field(1).IsNull());
    EXPECT_EQ(query.Field(1).AsInteger(), 0);
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.Field(0).IsNull());
    EXPECT_EQ(query.RowsProcessed(), 2);
    query.Next();
    EXPECT_TRUE(query.Eof());
}

TEST_F(OracleQueryTest, AFailureKeepsTheErrorPlaceUntilTheNextExecution) {
    session.On("SELECT x\nFROM nothing")
        .Error("ORA-00942: table or view does not exist", 942, 2, 6);
    session.On("SELECT 1 FROM dual").Columns({{"1", ftInteger}}).Row({1}).FunctionCode(4);
    query.SetSQL("SELECT x\nFROM nothing");
    try {
        query.Execute();
        FAIL() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_STREQ(error.what(), "ORA-00942: table or view does not exist");
        EXPECT_EQ(error.ErrorCode(), 942);
    }
    EXPECT_EQ(query.ErrorLine(), 2);
    EXPECT_EQ(query.ErrorPosition(), 6);
    EXPECT_EQ(query.SQLLines().at(query.ErrorLine() - 1), "FROM nothing");
    EXPECT_EQ(query.FieldCount(), 0);
    EXPECT_TRUE(query.Eof());

    query.SetSQL("SELECT 1 FROM dual");
    query.Execute();
    EXPECT_EQ(query.ErrorLine(), 0);
    EXPECT_EQ(query.ErrorPosition(), 0);
    EXPECT_EQ(query.Field(0).AsInteger(), 1);
}

TEST_F(OracleQueryTest, TextLinesAndClear) {
    query.SetSQL("SELECT *\r\n  FROM t\r\nORDER BY 1\r\n");
    EXPECT_EQ(query.SQLLines(), (std::vector<std::string>{"SELECT *", "  FROM t", "ORDER BY 1"}));
    query.SetSQLLine(2, "ORDER BY name DESC");
    EXPECT_EQ(query.SQL(), "SELECT *\r\n  FROM t\r\nORDER BY name DESC");
    EXPECT_THROW(query.SetSQLLine(3, "x"), std::out_of_range);

    query.Variables().Declare("x", vtString);
    query.Clear();
    EXPECT_EQ(query.SQL(), "");
    EXPECT_EQ(query.Variables().Count(), 0);
}

TEST_F(OracleQueryTest, EveryLineBreakFormEndsALine) {
    using TLines = std::vector<std::string>;
    const struct {
        std::string Text;
        TLines Lines;
    } cases[] = {
        {"", {}},
        {"SELECT 1 FROM dual", {"SELECT 1 FROM dual"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\r\nb\n", {"a", "", "b"}},
        {"\r\r", {"", ""}},
        {"\n\rx", {"", "", "x"}},
        {"long first line\r\nsecond\nthird\r", {"long first line", "second", "third"}},
    };
    for (const auto& c : cases) {
        query.SetSQL(c.Text);
        EXPECT_EQ(query.SQLLines(), c.Lines) << c.Text;
    }
}

TEST_F(OracleQueryTest, NeedsAConnectedSession) {
    session.LogOff();
    query.SetSQL("SELECT 1 FROM dual");
    for (bool threaded : {false, true}) {
        query.SetThreaded(threaded);
        try {
            query.Execute();
            FAIL() << "no error";
        } catch (const EOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), 3114);
        }
        EXPECT_FALSE(query.ThreadIsRunning());
    }
    TOracleQuery orphan;
    EXPECT_THROW(orphan.Execute(), std::logic_error);
}

TEST_F(OracleQueryTest, ThreadedExecutionRunsOnItsOwnThreadAndCanBeBroken) {
    session.On("ALTER PACKAGE p COMPILE").WaitsForBreak();
    query.SetSQL("ALTER PACKAGE p COMPILE");
    query.SetThreaded(true);
    std::thread::id beforeQueryThread;
    query.BeforeQuery = [&](TOracleStatement&) { beforeQueryThread = std::this_thread::get_id(); };
    int threadErrors = 0;
    query.OnThreadError = [&](TOracleQuery&, std::exception_ptr) { ++threadErrors; };

    query.Execute();
    EXPECT_TRUE(query.ThreadIsRunning());
    EXPECT_THROW(query.Execute(), std::logic_error);
    EXPECT_THROW(query.SetSQL("SELECT 1 FROM dual"), std::logic_error);
    query.BreakThread();

    EXPECT_FALSE(query.ThreadIsRunning());
    EXPECT_NE(beforeQueryThread, std::this_thread::get_id());
    EXPECT_EQ(threadErrors, 1);
    ASSERT_TRUE(query.ThreadError());
    try {
        std::rethrow_exception(query.ThreadError());
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1013);
    }
    const std::vector<std::string>& calls = session.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Break"), 1);
}

TEST_F(OracleQueryTest, ThreadedExecutionThatSucceeds) {
    session.On("ALTER VIEW v COMPILE").FunctionCode(97).WarningFlags(wfCompiledWithErrors);
    query.SetSQL("ALTER VIEW v COMPILE");
    query.SetThreaded(true);
    query.Execute();
    query.WaitForThread();
    EXPECT_FALSE(query.ThreadIsRunning());
    EXPECT_FALSE(query.ThreadError());
    EXPECT_EQ(query.FunctionCode(), 97);
    EXPECT_EQ(query.WarningFlags(), wfCompiledWithErrors);
}

}  // namespace
}  // namespace quillmark
