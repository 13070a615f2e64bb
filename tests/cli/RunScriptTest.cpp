// "run" against the scripted session: logon, output, the RTF document and
// the exit status.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "base/Cp1251.h"
#include "cli/RunCommand.h"
#include "tests/cli/TemporaryFolder.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark::cli {
namespace {

// Elapsed times differ from run to run.
std::string WithoutTimes(const std::string& utf8) {
    // Built once; any run of digits and dots after the label becomes 0.000, so outputs compare
    // exactly.
    static const std::regex kTime("Затрачено времени: [0-9.]+");
    return std::regex_replace(utf8, kTime, "Затрачено времени: 0.000");
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class RunScriptTest : public testing::Test {
protected:
    // Every test starts with the same logon; the invalid objects query is answered with its
    // columns and no rows.
    RunScriptTest() {
        job_.Logon = {
            .Username = "quillmark", .Password = "s3cret-pw", .Database = "SANDBOX:MEMORY"};
        // The run workflow looks at the invalid objects before and after the
        // script; there are none.
        session_.OnMatching("[\\s\\S]*FROM dba_objects\n   WHERE status = 'INVALID'[\\s\\S]*")
            .Columns({{"OWNER", ftString, 30},
                      {"OBJECT_NAME", ftString, 128},
                      {"OBJECT_TYPE", ftString, 23},
                      {"CREATED", ftDate, 0},
                      {"LAST_DDL_TIME", ftDate, 0},
                      {"STATUS", ftString, 7}});
    }

    // Runs the script, given in UTF-8, on a session sharing session_'s
    // replies and records, and returns the exit status.
    int Run(const std::string& script, bool colors = false) {
        // job_ is kept between calls, so a test sets its logon, settings or RtfFile before Run;
        // the script is handed over in Windows-1251.
        job_.Script = Utf8ToCp1251(script);
        return RunScript(job_, session_.CreateSession(),
                         TRunConsole{.Out = out_, .Err = err_, .Colors = colors});
    }

    // Output with elapsed times made equal; out_ itself still holds the raw text.
    std::string Out() const { return WithoutTimes(out_.str()); }

    TRunJob job_;
    TScriptedSession session_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(RunScriptTest, PrintsTheLogonAndTheOutputAsPlainText) {
    // The comment line and the command go to the session as one text.
    session_.On("-- учёт\ncreate table t (a number)"_cp).FunctionCode(1);
    session_.On("select a from t").Columns({{"A", ftInteger}}).Row({7}).FunctionCode(4);
    session_.On("drop table missing").Error("ORA-00942: table or view does not exist", 942);
    const int status =
        Run("-- учёт\n"
            "create table t (a number);\n"
            "select a from t;\n"
            "drop table missing;\n");
    // One failed command of three is enough for kExitCommandsFailed.
    EXPECT_EQ(status, kExitCommandsFailed);
    // The bracketed numbers are the lines the commands start on: the create follows the comment
    // line, so it is on 2, the select on 3 and the drop on 4; the second line of a command is
    // echoed with a "2>" prompt.
    EXPECT_EQ(Out(),
              "Подключение: QUILLMARK@SANDBOX:MEMORY\n"
              "Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production\n"
              "\n"
              "SQL> -- учёт\n"
              "  2> create table t (a number);\n"
              "\n"
              "Таблица создана\n"
              "Затрачено времени: 0.000 секунд(ы) \n"
              "\n"
              "SQL> select a from t;\n"
              "\n"
              "A\n"
              "-\n"
              "7\n"
              "\n"
              "Выбрано: 1 строка\n"
              "Затрачено времени: 0.000 секунд(ы) \n"
              "\n"
              "SQL> drop table missing;\n"
              "\n"
              "ORA-00942: table or view does not exist\n"
              "\n"
              "1. ( 2 ) [ SQL команда ] CREATE TABLE T (A NUMBER); : Ок\n"
              "2. ( 3 ) [ SQL команда ] SELECT A FROM T; : Ок\n"
              "3. ( 4 ) [ SQL команда ] DROP TABLE MISSING; : Ошибка\n"
              "Ошибок: 1\n");
    EXPECT_EQ(err_.str(),
              "Выполнение скрипта...\n"
              "Скрипт выполнен с ошибками\n"
              "Внимание !!! Ошибка выполнения скрипта\n");
    // The invalid objects are looked at before and after the script (the
    // commands name no schema, so no changed objects are looked up).
    const std::string invalidObjects =
        "#1 Execute   SELECT owner, object_name, object_type, created, last_ddl_time, status \n"
        "    FROM dba_objects\n"
        "   WHERE status = 'INVALID'\n"
        "ORDER BY 1, 2, 3";
    // Logon, version and client info come first, then the invalid objects, the three commands in
    // order, the invalid objects again, and logoff last.
    EXPECT_EQ(session_.Calls(),
              (std::vector<std::string>{
                  "#1 LogOn quillmark/s3cret-pw@SANDBOX:MEMORY", "#1 ServerVersion",
                  "#1 SetClientInfo Quillmark", invalidObjects,
                  "#1 Execute -- учёт\ncreate table t (a number)"_cp, "#1 Execute select a from t",
                  "#1 Execute drop table missing", invalidObjects, "#1 LogOff"}));
}

// With colours on, the same run writes escape sequences around the logon, the prompt and the
// error.
TEST_F(RunScriptTest, OnATerminalPromptsEchoesAndErrorsAreColoured) {
    session_.On("drop table missing").Error("ORA-00942: table or view does not exist", 942);
    Run("drop table missing;", true);
    const std::string out = out_.str();
    EXPECT_TRUE(
        Contains(out, "\x1b[34mПодключение: \x1b[0m\x1b[1;34mQUILLMARK@SANDBOX:MEMORY\x1b[0m\n"))
        << out;
    EXPECT_TRUE(Contains(out, "\x1b[1;31mSQL> \x1b[0m")) << out;
    EXPECT_TRUE(Contains(out, "\x1b[91mORA-00942: table or view does not exist\x1b[0m\n")) << out;
    // The failed command's row and the error count after the output, in red.
    EXPECT_TRUE(Contains(out,
                         "\x1b[91m1. ( 1 ) [ SQL команда ] DROP TABLE MISSING; : Ошибка\x1b[0m\n"
                         "\x1b[91mОшибок: 1\x1b[0m\n"))
        << out;
}

TEST_F(RunScriptTest, ExitStatusIsOneForAnyNumberOfFailedCommands) {
    session_.On("commit").FunctionCode(54);
    // A command that succeeds alone gives kExitOk.
    EXPECT_EQ(Run("commit;"), kExitOk);

    // A package created with compilation errors counts as failed.
    session_.On("create or replace package p is\n  procedure x\nend;")
        .WarningFlags(32)
        .FunctionCode(94);
    session_.OnMatching("SELECT line,position,text FROM all_errors[\\s\\S]*")
        .Columns({{"LINE", ftInteger}, {"POSITION", ftInteger}, {"TEXT", ftString, 80}})
        .Row({3, 1, "PLS-00103: Encountered the symbol \"END\""})
        .FunctionCode(4);
    // The command sent is the text before the "/" line, matching the reply registered above.
    EXPECT_EQ(Run("create or replace package p is\n  procedure x\nend;\n/"), kExitCommandsFailed);

    // 256 failures: an exit status that counted them would read 0.
    session_.OnMatching("drop table t[0-9]+").Error("ORA-00942: table or view does not exist", 942);
    std::string script;
    for (int i = 0; i < 256; ++i) {
        script += "drop table t" + std::to_string(i) + ";\n";
    }
    EXPECT_EQ(Run(script), kExitCommandsFailed);
    // ExitStatus maps a count of failures: zero to kExitOk, 256 and INT32_MAX both to
    // kExitCommandsFailed.
    EXPECT_EQ(ExitStatus(0), kExitOk);
    EXPECT_EQ(ExitStatus(256), kExitCommandsFailed);
    EXPECT_EQ(ExitStatus(INT32_MAX), kExitCommandsFailed);
}

TEST_F(RunScriptTest, AFailedLogonRunsNothingAndShowsNoPassword) {
    // A privileged logon: the session call names the mode in capitals after AS, the message with a
    // lower-case "as" before SYSDBA.
    job_.Logon = {.Username = "scott", .Password = "tiger-7", .Database = "ORCL", .Mode = cmSysDba};
    session_.FailNextLogOn("ORA-01017: invalid username/password; logon denied\n", 1017);
    TTemporaryFolder folder;
    job_.RtfFile = folder.File("out.rtf");
    // A failed logon gives kExitFailure, apart from kExitCommandsFailed; the message shows the
    // password as five asterisks.
    EXPECT_EQ(Run("commit;"), kExitFailure);
    EXPECT_EQ(err_.str(),
              "quillmark-cli: не удалось подключиться как scott/*****@ORCL as SYSDBA: "
              "ORA-01017: invalid username/password; logon denied\n");
    EXPECT_EQ(out_.str(), "");
    // Only the logon attempt reaches the session: no invalid objects query, no command and no
    // logoff.
    EXPECT_EQ(session_.Calls(), std::vector<std::string>{"#1 LogOn scott/tiger-7@ORCL AS SYSDBA"});
    // The RTF file is not created when the logon fails.
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(RunScriptTest, ThePasswordAppearsNowhere) {
    // Any command without a reply of its own fails, including the one that sets the password.
    session_.Otherwise().Error("ORA-00900: invalid SQL statement", 900);
    // The warning comes with the logon and goes to err_ without the password.
    session_.SetLogOnWarning("ORA-28002: the password will expire within 7 days");
    TTemporaryFolder folder;
    job_.RtfFile = folder.File("out.rtf");
    Run("alter user quillmark identified by s3cret-pw;");
    const std::string rtf = ReadWholeFile(job_.RtfFile);
    EXPECT_TRUE(Contains(rtf, "QUILLMARK@SANDBOX:MEMORY")) << rtf;
    // Only the script's own text holds it.
    EXPECT_EQ(rtf.find("s3cret-pw"), rtf.rfind("s3cret-pw"));
    EXPECT_TRUE(Contains(err_.str(), "ORA-28002")) << err_.str();
    EXPECT_FALSE(Contains(err_.str(), "s3cret-pw"));
    const std::string out = out_.str();
    // find and rfind agree only when the password occurs at most once.
    EXPECT_EQ(out.find("s3cret-pw"), out.rfind("s3cret-pw"));
    // The header before the first prompt, where the logon is shown, holds no password.
    EXPECT_FALSE(Contains(out.substr(0, out.find("SQL>")), "s3cret-pw")) << out;
}

TEST_F(RunScriptTest, TheRtfDocumentHoldsTheWholeOutputAlsoAfterFailures) {
    session_.On("drop table missing").Error("ORA-00942: table or view does not exist", 942);
    TTemporaryFolder folder;
    job_.RtfFile = folder.File("out.rtf");
    // Old content in the file; the header check below shows the run writes the file anew.
    WriteWholeFile(job_.RtfFile, "an older run");
    EXPECT_EQ(Run("drop table missing;"), kExitCommandsFailed);
    const std::string rtf = ReadWholeFile(job_.RtfFile);
    EXPECT_TRUE(rtf.starts_with("{\\rtf\\ansi ")) << rtf;
    EXPECT_TRUE(rtf.ends_with("}")) << rtf;
    // The logon label under colour index 2, the error under colour index 1.
    EXPECT_TRUE(Contains(rtf, "\\cf2 "_cp + "Подключение: "_cp)) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\cf1 ORA-00942: table or view does not exist")) << rtf;
    // Nothing besides the document is left in the folder.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.rtf"});
}

TEST_F(RunScriptTest, AnRtfFileThatCannotBeWrittenFailsTheRunAfterTheScript) {
    session_.On("commit").FunctionCode(54);
    TTemporaryFolder folder;
    // The folder "missing" does not exist, so the document cannot be written.
    job_.RtfFile = folder.File("missing/out.rtf");
    EXPECT_EQ(Run("commit;"), kExitFailure);
    // The script still ran before the write failed: its echo is in the output.
    EXPECT_TRUE(Contains(Out(), "SQL> commit;")) << Out();
    EXPECT_TRUE(Contains(err_.str(), "missing/out.rtf")) << err_.str();
    // The failed write leaves nothing in the folder.
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(RunScriptTest, RowLimitAndColumnWidthComeFromTheSettings) {
    // Two rows at most, four characters per column: "abcdefgh" prints as "abcd", "second" as
    // "seco", and the third row is left out.
    job_.Settings.MaxRowCount = 2;
    job_.Settings.CharWidth = 4;
    session_.On("select s from t")
        .Columns({{"S", ftString, 20}})
        .Row({"abcdefgh"})
        .Row({"second"})
        .Row({"third"})
        .FunctionCode(4);
    Run("select s from t;");
    const std::string out = Out();
    EXPECT_TRUE(Contains(out, "\nabcd\nseco\n")) << out;
    EXPECT_FALSE(Contains(out, "abcdefgh")) << out;
    EXPECT_FALSE(Contains(out, "thir")) << out;
    // The shown count is two, not the three rows the reply holds.
    EXPECT_TRUE(Contains(out, "Выведено: 2 строки")) << out;
}

TEST(RunLogonTest, DefaultsAndConnectStrings) {
    const TRunSettings settings;
    // With no connect string the defaults are used: quillmark/quillmark@SANDBOX in normal mode.
    EXPECT_EQ(ResolveLogon(std::nullopt, settings),
              (TConnectString{"quillmark", "quillmark", "SANDBOX", cmNormal}));
    EXPECT_EQ(ResolveLogon("scott/tiger@orcl as sysdba", settings),
              (TConnectString{"scott", "tiger", "orcl", cmSysDba}));
    // Without "@" the database is SANDBOX.
    EXPECT_EQ(ResolveLogon("scott/tiger", settings),
              (TConnectString{"scott", "tiger", "SANDBOX", cmNormal}));
    EXPECT_EQ(ResolveLogon("учёт/пароль@SANDBOX:/tmp/x", settings),
              (TConnectString{"учёт"_cp, "пароль"_cp, "SANDBOX:/tmp/x", cmNormal}));
    // An unknown mode after "as" is a usage error.
    EXPECT_THROW(ResolveLogon("scott/tiger@orcl as dba", settings), TUsageError);

    // The mask is five asterisks here also for an empty password, and normal mode adds no suffix.
    EXPECT_EQ(MaskedLogon({"scott", "tiger", "ORCL", cmSysOper}), "scott/*****@ORCL as SYSOPER");
    EXPECT_EQ(MaskedLogon({"quillmark", "", "SANDBOX", cmNormal}), "quillmark/*****@SANDBOX");
}

}  // namespace
}  // namespace quillmark::cli
