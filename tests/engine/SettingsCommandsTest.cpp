// SET, SHOW and DESCRIBE on the scripted session: confirmations, messages,
// the settings they leave and the dictionary listings they print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScriptGolden.h"

namespace quillmark {
namespace {

class SettingsCommandsTest : public ScriptGoldenTest {};

TEST_F(SettingsCommandsTest, SetConfirmsOptionsAndReportsBadValues) {
    ExpectGolden(
        "set echo off\n"
        "set ti on\n"
        "set time off\n"
        "SET ECHO\n"
        "set echo on\n"
        "set serveroutput on size 20000\n"
        "set serverout off\n"
        "set serveroutput on size\n"
        "set serveroutput off size abc\n"
        "set serveroutput maybe\n"
        "set serveroutput on whatever\n"
        "set heading off\n"
        "set hea yes\n"
        "set history on\n"
        "set timi off\n"
        "set timing on\n"
        "set feed off\n"
        "set feedback on\n"
        "set wra on\n"
        "set wrap off\n"
        "set charwidth 20\n"
        "set charwidth 0\n"
        "set charwidth -5\n"
        "set charwidth abc\n"
        "set charwidth\n"
        "set linesize 100\n"
        "set autotrace maybe\n",
        "set_options");
    // A failing SET keeps what it had already changed: ON/OFF before SIZE.
    EXPECT_TRUE(script_.ServerOutput);
    EXPECT_EQ(script_.ServerOutputSize, 20000);
    EXPECT_FALSE(script_.Heading);
    EXPECT_TRUE(script_.Echo);
    EXPECT_FALSE(script_.ShowTime);
    EXPECT_TRUE(script_.HistorySave);
    EXPECT_TRUE(script_.Timing);
    EXPECT_TRUE(script_.FeedBack);
    EXPECT_FALSE(script_.Wrap);
    EXPECT_EQ(script_.CharWidth, 20);
    EXPECT_TRUE(script_.AutoTrace().Empty());
    // The messages are the commands' own: the statuses stay Ok.
    EXPECT_EQ(script_.ErrorCount(), 0);
    EXPECT_TRUE(session_.ExecutedSql().empty());
}

// A missing or wrong value of an ON/OFF option names the option as the
// message knows it, whichever short form was typed, and changes nothing.
TEST_F(SettingsCommandsTest, OnOffOptionsRefuseOtherValues) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"set serverout", "SERVEROUTPUT"},
        {"set serveroutput 1", "SERVEROUTPUT"},
        {"set hea", "HEADING"},
        {"set heading yes", "HEADING"},
        {"set echo", "ECHO"},
        {"set echo no", "ECHO"},
        {"set ti", "TIME"},
        {"set time maybe", "TIME"},
        {"set history", "HISTORY"},
        {"set history 1", "HISTORY"},
        {"set timi", "TIMING"},
        {"set timing true", "TIMING"},
        {"set feed", "FEEDBACK"},
        {"set feedback 0", "FEEDBACK"},
        {"set wra", "WRAP"},
        {"set wrap of", "WRAP"},
        {"set autot", "AUTOTRACE"},
        {"set autotrace maybe", "AUTOTRACE"},
    };
    script_.Echo = false;
    for (const auto& c : cases) {
        script_.ClearOutput();
        EXPECT_EQ(Run(c.command), std::string(c.message) + " должен быть установлен в ON или OFF\n")
            << c.command;
    }
    const TVlOracleScript fresh;
    EXPECT_EQ(script_.ServerOutput, fresh.ServerOutput);
    EXPECT_EQ(script_.Heading, fresh.Heading);
    EXPECT_EQ(script_.ShowTime, fresh.ShowTime);
    EXPECT_EQ(script_.HistorySave, fresh.HistorySave);
    EXPECT_EQ(script_.Timing, fresh.Timing);
    EXPECT_EQ(script_.FeedBack, fresh.FeedBack);
    EXPECT_EQ(script_.Wrap, fresh.Wrap);
    EXPECT_TRUE(script_.AutoTrace().Empty());
}

TEST_F(SettingsCommandsTest, SetSwitchesEachSetting) {
    const struct {
        const char* command;
        bool TVlOracleScript::*member;
        bool expected;
    } cases[] = {
        {"set ti on", &TVlOracleScript::ShowTime, true},
        {"set time off", &TVlOracleScript::ShowTime, false},
        {"set heading off", &TVlOracleScript::Heading, false},
        {"set hea on", &TVlOracleScript::Heading, true},
        {"set history on", &TVlOracleScript::HistorySave, true},
        {"set timi off", &TVlOracleScript::Timing, false},
        {"set feed off", &TVlOracleScript::FeedBack, false},
        {"set wra on", &TVlOracleScript::Wrap, true},
        {"set serverout on", &TVlOracleScript::ServerOutput, true},
        {"set echo off", &TVlOracleScript::Echo, false},
    };
    for (const auto& c : cases) {
        script_.*c.member = !c.expected;
        Run(c.command);
        EXPECT_EQ(script_.*c.member, c.expected) << c.command;
    }
    // SIZE n sets the size that every statement enables DBMS_OUTPUT with.
    Run("set serveroutput off size 3000");
    EXPECT_FALSE(script_.ServerOutput);
    EXPECT_EQ(script_.ServerOutputSize, 3000);
    // ON or OFF holds when the size that follows is refused.
    Run("set serveroutput on size many");
    EXPECT_TRUE(script_.ServerOutput);
    EXPECT_EQ(script_.ServerOutputSize, 3000);
}

// Each case starts from the empty set; Output is what the commands print
// with Echo off.
TEST_F(SettingsCommandsTest, AutoTraceGrammar) {
    const struct {
        const char* commands;
        TAutoTraceSet expected;
        const char* output;
    } cases[] = {
        {"set autotrace on", {atStatistics, atExplain}, ""},
        {"set autotrace on explain", {atExplain}, ""},
        {"set autot on exp", {atExplain}, ""},
        {"set autotrace on stat", {atStatistics}, ""},
        {"set autotrace on statistics all", {atStatistics, atAllCommand}, ""},
        {"set autotrace on explain all", {atExplain}, ""},
        {"set autotrace on explain statistics all", {atStatistics, atExplain, atAllCommand}, ""},
        {"set autotrace traceonly", {atStatistics, atExplain, atSuppress}, ""},
        {"set autotrace trace explain stat", {atStatistics, atExplain, atSuppress}, ""},
        {"set autotrace traceonly stat", {atStatistics, atSuppress}, ""},
        // ON adds to what is set; TRACE starts again from the suppression alone.
        {"set autotrace traceonly\nset autotrace on", {atStatistics, atExplain, atSuppress}, ""},
        {"set autotrace on statistics all\nset autotrace trace explain",
         {atExplain, atSuppress},
         ""},
        {"set autotrace on\nset autotrace off", {}, ""},
        {"set autotrace on all", {}, "Неизвестная опция \"ALL\" команды SET\n"},
        // Flags added before the failing word stay added.
        {"set autotrace on explain foo", {atExplain}, "Неизвестная опция \"FOO\" команды SET\n"},
        {"set autotrace traceonly explain foo",
         {atExplain, atSuppress},
         "Неизвестная опция \"FOO\" команды SET\n"},
        {"set autotrace", {}, "AUTOTRACE должен быть установлен в ON или OFF\n"},
        {"set autotrace explain", {}, "AUTOTRACE должен быть установлен в ON или OFF\n"},
    };
    script_.Echo = false;
    for (const auto& c : cases) {
        script_.SetAutoTrace({});
        script_.ClearOutput();
        EXPECT_EQ(Run(c.commands), c.output) << c.commands;
        EXPECT_EQ(script_.AutoTrace(), c.expected) << c.commands;
        // The statistics session lives exactly while statistics are traced.
        EXPECT_EQ(script_.StatisticsSession() != nullptr, c.expected.Contains(atStatistics))
            << c.commands;
    }
}

TEST_F(SettingsCommandsTest, AutoTraceWithStatisticsLogsTheSecondSessionOn) {
    session_.FailNextLogOn("ORA-01017: invalid username/password; logon denied", 1017);
    script_.Echo = false;
    // The logon error reaches the command; the set is stored all the same.
    EXPECT_EQ(Run("set autotrace on"), "ORA-01017: invalid username/password; logon denied\n");
    EXPECT_EQ(script_.AutoTrace(), (TAutoTraceSet{atStatistics, atExplain}));
    EXPECT_EQ(script_.StatisticsSession(), nullptr);
    Run("set autotrace off\nset autotrace on");
    ASSERT_NE(script_.StatisticsSession(), nullptr);
    EXPECT_TRUE(script_.StatisticsSession()->Connected());
    EXPECT_EQ(script_.StatisticsSession()->LogonUsername(), "SCOTT");
}

TEST_F(SettingsCommandsTest, ShowListsErrorsParametersAndSga) {
    session_.On("SELECT * FROM all_errors")
        .Columns({{"OWNER", ftString, 30},
                  {"NAME", ftString, 30},
                  {"TYPE", ftString, 12},
                  {"LINE", ftInteger},
                  {"TEXT", ftString, 4000}})
        .Row({"SCOTT", "P", "PROCEDURE", 3, "PLS-00103: Encountered the symbol \"END\""})
        .FunctionCode(4);
    session_
        .OnMatching(
            "[\\s\\S]*\n    FROM v\\$parameter\n   WHERE UPPER\\(name\\) LIKE :1\nORDER BY 1")
        .Columns({{"Параметр"_cp, ftString, 80},
                  {"Тип"_cp, ftString, 7},
                  {"Значение"_cp, ftString, 512}})
        .Row({"sort_area_size", "integer", "65536"})
        .Row({"sort_area_retained_size", "integer", "0"})
        .FunctionCode(4);
    session_.OnMatching("[\\s\\S]*FROM v\\$sga[\\s\\S]*")
        .Columns({{"Название"_cp, ftString, 24},
                  {"Значение"_cp, ftInteger},
                  {"Ед.изм."_cp, ftString, 4}})
        .Row({"Total System Global Area", 135338868, "байт"_cp})
        .Row({"Fixed Size", 1218316, "байт"_cp})
        .Row({"Variable Size", 88082676, "байт"_cp})
        .FunctionCode(4);
    ExpectGolden(
        "show errors\n"
        "sho err\n"
        "show errors procedure p\n"
        "show parameters sort\n"
        "show sga\n"
        "show\n"
        "show linesize\n",
        "set_show");
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    ASSERT_EQ(executed.size(), 4u);
    EXPECT_EQ(executed[0].Sql, "SELECT * FROM all_errors");
    EXPECT_EQ(executed[1].Sql, "SELECT * FROM all_errors");
    EXPECT_EQ(executed[2].Bind(":1"), TOracleValue("%SORT%"));
    EXPECT_EQ(script_.ErrorCount(), 0);

    // Without a name every parameter is listed.
    Run("show parameters");
    EXPECT_EQ(session_.Executed().back().Bind(":1"), TOracleValue("%%"));
}

TEST_F(SettingsCommandsTest, DescribeListsColumnsAndNamesTheTable) {
    session_.OnMatching("[\\s\\S]*FROM dba_tab_columns c[\\s\\S]*")
        .Columns({{"Столбец"_cp, ftString, 30},
                  {"NULL?", ftString, 8},
                  {"Тип"_cp, ftString, 40},
                  {"Коментарий"_cp, ftString, 4000}})
        .Row({"EMPNO", "NOT NULL", "NUMBER(22)", "Табельный номер"_cp})
        .Row({"ENAME", NullValue, "VARCHAR2(10)", NullValue})
        .FunctionCode(4);
    std::vector<std::string> journal;
    script_.AfterCommand = [&](TVlOracleScript& sender, bool&) {
        journal.push_back(sender.CurrentCommand()->QualifiedName);
    };
    ExpectGolden("desc scott.emp\ndescribe emp\n", "set_describe");
    EXPECT_EQ(journal, (std::vector<std::string>{"SCOTT.EMP", "EMP"}));
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_NE(executed[0].Sql.find("WHERE owner LIKE NVL (:1, '%') AND table_name LIKE :2\n"
                                   "ORDER BY column_id"),
              std::string::npos);
    EXPECT_EQ(executed[0].Bind(":1"), TOracleValue("SCOTT"));
    EXPECT_EQ(executed[0].Bind(":2"), TOracleValue("EMP"));
    // Without an owner every schema's table of that name is described.
    EXPECT_EQ(executed[1].Bind(":1"), TOracleValue(""));
    EXPECT_EQ(executed[1].Bind(":2"), TOracleValue("EMP"));
}

}  // namespace
}  // namespace quillmark
