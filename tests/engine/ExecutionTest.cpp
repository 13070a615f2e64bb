// Scripts run against the scripted session; the whole output, as plain text
// and as the RTF document, is compared with stored expected files in
// tests/fixtures/engine. QM_REGENERATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/ScriptGolden.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

class ExecutionTest : public TScriptGoldenTest<> {};

TEST_F(ExecutionTest, SelectPrintsColumnsAndRowCount) {
    session_.On("select 1 as n, 'abc' as s from dual")
        .Columns({{"N", ftInteger}, {"S", ftString, 3}})
        .Row({1, "abc"})
        .FunctionCode(4);
    session_.On("select name from empty_table").Columns({{"NAME", ftString, 30}}).FunctionCode(4);
    session_.On("select a, b from nulls")
        .Columns({{"A", ftString, 10}, {"LONG_LABEL", ftString, 10}})
        .Row({"x", NullValue})
        .Row({NullValue, NullValue})
        .FunctionCode(4);
    ExpectGolden(
        "select 1 as n, 'abc' as s from dual;\n"
        "select name from empty_table;\n"
        "select a, b from nulls;",
        "select");
    for (std::size_t i = 0; i < script_.Commands().Count(); ++i) {
        EXPECT_EQ(script_.Commands().Items(i).Status, csOk);
    }
    EXPECT_EQ(script_.ErrorCount(), 0);
}

TEST_F(ExecutionTest, RowCountWordsAndTheRowLimit) {
    script_.MaxRowCount = 5;
    const struct {
        const char* sql;
        int rows;
    } queries[] = {{"select 8 rows", 8},
                   {"select 5 rows", 5},
                   {"select 12 rows", 12},
                   {"select 21 rows", 21},
                   {"select 3 rows", 3}};
    std::string text;
    for (const auto& query : queries) {
        TScriptedReply& reply = session_.On(query.sql).Columns({{"ID", ftInteger}}).FunctionCode(4);
        for (int i = 1; i <= query.rows; ++i) {
            reply.Row({i});
        }
        text += std::string(query.sql) + ";\n";
    }
    ExpectGolden(text, "row_limit");
}

TEST_F(ExecutionTest, FeedbackOfStatementsAndBlocks) {
    session_.On("update emp set sal = sal + 1 where deptno = 10").FunctionCode(5).RowsProcessed(2);
    session_.On("insert into t values (1)").FunctionCode(3).RowsProcessed(1);
    session_.On("delete from t").FunctionCode(9).RowsProcessed(21);
    session_.On("commit").FunctionCode(54);
    session_.On("begin\n  null;\nend;").FunctionCode(34);
    session_.On("BEGIN \nmy_proc('abc');\nEND;").FunctionCode(34);
    session_.On("create procedure p is begin null; end;").FunctionCode(24);
    session_.On("lock table t in exclusive mode").FunctionCode(0);
    ExpectGolden(
        "update emp set sal = sal + 1 where deptno = 10;\n"
        "insert into t values (1);\n"
        "delete from t;\n"
        "commit;\n"
        "begin\n  null;\nend;\n/\n"
        "exec my_proc('abc')\n"
        "create procedure p is begin null; end;\n/\n"
        "lock table t in exclusive mode;\n"
        "rem done",
        "feedback");
    // EXEC runs its call as written: a string literal keeps its case.
    EXPECT_EQ(script_.Commands().Items(5).Text, "BEGIN \r\nmy_proc('abc');\r\nEND;");
    EXPECT_EQ(script_.Commands().Items(5).Status, csOk);
    EXPECT_EQ(script_.ErrorCount(), 0);
}

TEST_F(ExecutionTest, DatabaseErrorsShowTheFailingLineAndGoOn) {
    session_.On("select a,\n       bogus\n  from t")
        .Error("ORA-00904: \"BOGUS\": invalid identifier\n", 904, 2, 8);
    session_.On("drop table missing").Error("ORA-00942: table or view does not exist", 942);
    session_.On("commit").FunctionCode(54);
    ExpectGolden(
        "select a,\n       bogus\n  from t;\n"
        "drop table missing;\n"
        "commit;",
        "database_error");
    EXPECT_EQ(script_.Commands().Items(0).Status, csOracleError);
    EXPECT_EQ(script_.Commands().Items(1).Status, csOracleError);
    EXPECT_EQ(script_.Commands().Items(2).Status, csOk);
    EXPECT_EQ(script_.ErrorCount(), 2);
}

TEST_F(ExecutionTest, CompilationErrorsAreListed) {
    session_.On("create or replace package scott.pkg is\n  procedure p\nend;")
        .FunctionCode(94)
        .WarningFlags(32);
    session_
        .On("SELECT line,position,text FROM all_errors WHERE owner\n"
            "       LIKE NVL(:1,'%') AND name LIKE :2")
        .Columns({{"LINE", ftInteger}, {"POSITION", ftInteger}, {"TEXT", ftString, 4000}})
        .Row({3, 1,
              "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:"})
        .FunctionCode(4);
    ExpectGolden("create or replace package scott.pkg is\n  procedure p\nend;\n/",
                 "compile_errors");
    EXPECT_EQ(script_.Commands().Items(0).Status, csCompiledWithErrors);
    EXPECT_EQ(script_.ErrorCount(), 1);
    const TExecutedStatement& listing = session_.Executed().back();
    EXPECT_EQ(listing.Bind(":1"), TOracleValue("SCOTT"));
    EXPECT_EQ(listing.Bind(":2"), TOracleValue("PKG"));
}

TEST_F(ExecutionTest, SwitchesTurnPartsOfTheOutputOff) {
    script_.FeedBack = false;
    script_.Timing = false;
    script_.Heading = false;
    session_.On("create table t (a number)").FunctionCode(1);
    session_.On("select a from t").Columns({{"A", ftInteger}}).Row({1}).FunctionCode(4);
    const std::string withEcho = Run("create table t (a number);\nselect a from t;");
    EXPECT_EQ(withEcho,
              "SQL> create table t (a number);\n\n\n"
              "SQL> select a from t;\n\n1\n\n\n");
    script_.ClearOutput();
    script_.Echo = false;
    EXPECT_EQ(Run("create table t (a number);"), "\n\n");
}

TEST_F(ExecutionTest, WrapContinuesLongValuesOnFurtherLines) {
    script_.CharWidth = 5;
    session_.On("select text, id from w")
        .Columns({{"TEXT", ftString, 20}, {"ID", ftInteger}})
        .Row({"abcdefgh", 1})
        .Row({"xy", 2})
        .FunctionCode(4);
    script_.Timing = false;
    const std::string cut = Run("select text, id from w;");
    EXPECT_NE(cut.find("TEXT  ID\n----- --\nabcde 1 \nxy    2 \n"), std::string::npos) << cut;
    script_.ClearOutput();
    script_.Wrap = true;
    ExpectGolden("select text, id from w;", "wrap");
}

TEST_F(ExecutionTest, ServerOutputLinesFollowTheStatement) {
    script_.ServerOutput = true;
    script_.ServerOutputSize = 2000;
    session_.On("begin\n  dbms_output.put_line('one');\n  dbms_output.put_line('');\nend;")
        .Prints({"one", ""})
        .FunctionCode(34);
    ExpectGolden("begin\n  dbms_output.put_line('one');\n  dbms_output.put_line('');\nend;\n/",
                 "server_output");
    EXPECT_EQ(session_.DbmsOutputBufferSize(), 2000);
}

TEST_F(ExecutionTest, OnCommandVetoSkipsTheCommand) {
    session_.On("commit").FunctionCode(54);
    int calls = 0;
    script_.OnCommand = [&](TVlOracleScript& sender, bool& handled) {
        EXPECT_EQ(&sender, &script_);
        handled = sender.CurrentCommand()->Kind == ckSql && calls++ == 0;
    };
    const std::string text = Run("commit;\ncommit;");
    EXPECT_EQ(text,
              "SQL> commit;\n"
              "SQL> commit;\n\nCommit complete\nЗатрачено времени: 0.000 секунд(ы) \n\n");
    EXPECT_EQ(session_.ExecutedSql().size(), 1u);
}

TEST_F(ExecutionTest, AfterCommandSeesEachCommandAndItsExceptionEndsTheRun) {
    session_.On("commit").FunctionCode(54);
    session_.On("rollback").Error("ORA-00001: boom", 1);
    std::vector<std::pair<std::string, TCommandStatus>> seen;
    script_.AfterCommand = [&](TVlOracleScript& sender, bool&) {
        seen.emplace_back(sender.CurrentCommand()->Caption, sender.CurrentCommand()->Status);
        if (seen.size() == 2) {
            throw std::runtime_error("journal is full");
        }
    };
    script_.SetLines(SplitLines("commit;\nrollback;\ncommit;"));
    EXPECT_THROW(script_.Execute(), std::runtime_error);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("COMMIT;"), csOk));
    EXPECT_EQ(seen[1], std::make_pair(std::string("ROLLBACK;"), csOracleError));
    EXPECT_EQ(session_.ExecutedSql().size(), 2u);
}

// A run works on commands made from the lines: parsed by SetLines for the
// first run, parsed again for every later run (EXEC rewrites its command's
// text) and after the commands were handed out for change.
TEST_F(ExecutionTest, EveryRunStartsFromTheLines) {
    session_.On("BEGIN \nmy_proc;\nEND;").FunctionCode(34);
    session_.On("commit").FunctionCode(54);
    script_.SetLines(SplitLines("exec my_proc\ncommit;"));
    script_.Execute();
    script_.Execute();
    script_.Commands().Items(1).Text = "rollback";
    script_.Execute();
    EXPECT_EQ(script_.ErrorCount(), 0);
    EXPECT_EQ(script_.Commands().Items(0).Text, "BEGIN \r\nmy_proc;\r\nEND;");
    const std::vector<std::string> oneRun = {"BEGIN \nmy_proc;\nEND;", "commit"};
    std::vector<std::string> expected;
    for (int run = 0; run < 3; ++run) {
        expected.insert(expected.end(), oneRun.begin(), oneRun.end());
    }
    EXPECT_EQ(session_.ExecutedSql(), expected);
}

TEST_F(ExecutionTest, EchoNumbersLinesAndOwnErrorsPrintInRed) {
    script_.SetInvitation("");
    EXPECT_EQ(script_.Invitation(), "SQL>");
    script_.SetInvitation("DEPLOY>");
    ExpectGolden("-- header\nrem one\nsho linesize\n", "echo");
    EXPECT_EQ(script_.ErrorCount(), 0);
}

TEST_F(ExecutionTest, SpoolCopiesEveryPieceWithoutLeadingLineBreak) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qm_execution_spool_" + std::to_string(::getpid()) + ".lst");
    std::filesystem::remove(path);
    script_.SetSpoolFile(path.string());
    script_.SetSpool(true);
    script_.AddOutput("", clBlack, {}, 10, true);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
    script_.Timing = false;
    session_.On("commit").FunctionCode(54);
    Run("commit;");
    EXPECT_EQ(ReadFileBytes(path), "SQL> commit;\r\n\r\nCommit complete\r\n\r\n");
    std::filesystem::remove(path);
}

TEST_F(ExecutionTest, DictionaryListingsPrintInNavyUncutAndReportTheirErrors) {
    script_.MaxRowCount = 1;
    session_.On("SELECT name, value FROM v$parameter WHERE name LIKE :1")
        .Columns({{"NAME", ftString, 80}, {"VALUE", ftString, 512}})
        .Row({"db_name", "orcl"})
        .Row({"db_block_size", "8192"})
        .FunctionCode(4);
    session_.On("SELECT name FROM v$sga").Error("ORA-00942: table or view does not exist  \n", 942);
    TVlOracleCommand show;
    show.Kind = ckShow;
    TCommandContext context;
    context.ListingWidth = 4000;
    std::vector<TColor> colors;
    std::string text;
    script_.Output().AddObserver([&](const TOutputPiece& piece) {
        colors.push_back(piece.Color);
        TPlainTextOutput::Append(text, piece);
    });
    script_.PrintQuery(show, context, "SELECT name, value FROM v$parameter WHERE name LIKE :1",
                       {"db%"});
    // The listing is not limited by MaxRowCount; the second row was not
    // measured and is cut to the widths of the first.
    EXPECT_EQ(text, "\nNAME    VALUE\n------- -----\ndb_name orcl \ndb_bloc 8192 \n\n");
    EXPECT_EQ(session_.Executed().back().Bind(":1"), TOracleValue("db%"));
    EXPECT_EQ(colors, (std::vector<TColor>{clBlack, clNavy, clNavy, clNavy, clNavy, clBlack}));
    EXPECT_FALSE(script_.SelectDataSet().Active());

    text.clear();
    script_.PrintQuery(show, context, "SELECT name FROM v$sga", {});
    EXPECT_EQ(text, "\nORA-00942: table or view does not exist\n");
    EXPECT_EQ(show.Status, csOk);
}

TEST_F(ExecutionTest, StatisticsSessionFollowsTheAutoTraceSet) {
    session_.SetLogonUsername("SCOTT");
    session_.SetLogonPassword("TIGER");
    session_.SetLogonDatabase("ORCL");
    script_.SetAutoTrace({atExplain});
    EXPECT_EQ(script_.StatisticsSession(), nullptr);
    script_.SetAutoTrace({atStatistics});
    ASSERT_NE(script_.StatisticsSession(), nullptr);
    TOracleSession* first = script_.StatisticsSession();
    EXPECT_TRUE(first->Connected());
    EXPECT_EQ(first->LogonUsername(), "SCOTT");
    script_.SetAutoTrace({atStatistics, atExplain});
    EXPECT_EQ(script_.StatisticsSession(), first);
    script_.SetAutoTrace({});
    EXPECT_EQ(script_.StatisticsSession(), nullptr);
    EXPECT_EQ(script_.StatisticsQuery(), nullptr);

    TVlOracleScript unbound;
    EXPECT_THROW(unbound.SetAutoTrace({atStatistics}), std::logic_error);
}

}  // namespace
}  // namespace quillmark
