#include "tests/support/ScriptedSession.h"

#include <gtest/gtest.h>

#include "oracle/OracleQuery.h"

namespace quillmark {
namespace {

class ScriptedSessionTest : public testing::Test {
protected:
    ScriptedSessionTest() { session.LogOn(); }

    // Runs Sql and gives field 0 of its first row as text.
    std::string Run(std::string_view sql) {
        query.SetSQL(sql);
        query.Execute();
        return query.Eof() ? "<no row>" : query.Field(0).AsText();
    }

    TScriptedSession session;
    TOracleQuery query{&session};
};

TEST_F(ScriptedSessionTest, RepliesByTextThenPatternThenOtherwise) {
    session.On("  SELECT 'exact'\r\n  FROM dual \n").Columns({{"A"}}).Row({"exact"});
    session.OnMatching(R"(SELECT \d+ FROM dual)").Columns({{"A"}}).Row({"number"});
    session.OnMatching(R"(SELECT .* FROM dual)").Columns({{"A"}}).Row({"any"});
    session.Otherwise().Columns({{"A"}}).Row({"otherwise"});

    EXPECT_EQ(Run("SELECT 'exact'\n  FROM dual"), "exact");
    EXPECT_EQ(Run("SELECT 42 FROM dual"), "number");
    EXPECT_EQ(Run("SELECT sysdate FROM dual"), "any");
    EXPECT_EQ(Run("SELECT 'exact' FROM dual"), "any");
    EXPECT_EQ(Run("select 1 from dual"), "otherwise");
}

TEST_F(ScriptedSessionTest, RepliesToOneTextInTurnAndRepeatsTheLast) {
    session.On("SELECT value FROM v$sesstat").Columns({{"VALUE", ftInteger}}).Row({10});
    session.On("SELECT value FROM v$sesstat").Columns({{"VALUE", ftInteger}}).Row({25});
    EXPECT_EQ(Run("SELECT value FROM v$sesstat"), "10");
    EXPECT_EQ(Run("SELECT value FROM v$sesstat"), "25");
    EXPECT_EQ(Run("SELECT value FROM v$sesstat"), "25");
}

TEST_F(ScriptedSessionTest, AnUnscriptedStatementRaisesNamingIt) {
    try {
        Run("DROP TABLE important");
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("DROP TABLE important"), std::string::npos);
    }
    EXPECT_EQ(session.ExecutedSql(), (std::vector<std::string>{"DROP TABLE important"}));
}

TEST_F(ScriptedSessionTest, ARowMustFitTheColumns) {
    session.On("SELECT a, b FROM t").Columns({{"A"}, {"B"}}).Row({"only one"});
    EXPECT_THROW(Run("SELECT a, b FROM t"), std::logic_error);
}

TEST_F(ScriptedSessionTest, AssignsReachBoundVariablesAndClobLocators) {
    session.On("BEGIN :c := 'long text'; :n := 5; END;").Assigns("c", "long text").Assigns("N", 5);
    session.On("BEGIN :missing := 1; END;").Assigns("missing", 1);
    const std::shared_ptr<TLobLocator> lob = session.CreateLobLocator(ltClob);
    EXPECT_TRUE(lob->IsNull());
    query.SetSQL("BEGIN :c := 'long text'; :n := 5; END;");
    query.Variables().Declare("c", vtClob);
    query.Variables().Declare("n", vtInteger);
    query.Variables().Set("c", lob);
    query.Execute();
    EXPECT_EQ(lob->Read(), "long text");
    EXPECT_EQ(query.Variables().Get("c").AsLob(), lob);
    EXPECT_EQ(query.Variables().Get("n"), TOracleValue(5));
    EXPECT_TRUE(session.Executed().back().Bind("n").IsNull());

    query.Clear();
    EXPECT_THROW(Run("BEGIN :missing := 1; END;"), std::logic_error);
}

TEST_F(ScriptedSessionTest, RecordsEveryCallInOrder) {
    session.On("UPDATE emp SET sal = sal").FunctionCode(5).RowsProcessed(14);
    query.SetSQL("UPDATE emp SET sal = sal");
    query.Variables().Declare("unused", vtString);
    query.Execute();
    session.Commit();
    session.SetClientInfo("Quillmark");
    EXPECT_EQ(session.ServerVersion(),
              "Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production");
    session.EnableDbmsOutput(1000);
    session.LogOff();

    EXPECT_EQ(query.RowsProcessed(), 14);
    EXPECT_EQ(session.ClientInfo(), "Quillmark");
    EXPECT_EQ(session.Calls(),
              (std::vector<std::string>{"LogOn /@", "Execute UPDATE emp SET sal = sal", "Commit",
                                        "SetClientInfo Quillmark", "ServerVersion",
                                        "EnableDbmsOutput 1000", "LogOff"}));
    EXPECT_TRUE(session.Executed().at(0).Bind(":UNUSED").IsNull());
    EXPECT_THROW(session.Executed().at(0).Bind("other"), std::out_of_range);
}

}  // namespace
}  // namespace quillmark
