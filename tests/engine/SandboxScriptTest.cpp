// Scripts run end to end: the script component on a memory sandbox, the
// output compared as plain text (with expected files in tests/fixtures/engine
// where the output is long; QM_REGENERATE_GOLDEN=1 rewrites them) and the
// files the commands write read back.
//
// The tests named DISABLED_ need PL/SQL blocks, EXPLAIN PLAN, V$SESSTAT
// statistics or LOB writes, which the sandbox does not run yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "base/VlStrUtils.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleQuery.h"
#include "oracle/sandbox/SandboxSession.h"
#include "tests/support/GoldenFile.h"

namespace quillmark {
namespace {

// Each test gets a folder of its own, named after the test and made the current directory, plus a
// sandbox session logged on before the test body and a script that runs its commands on that
// session; relative file names in SPOOL, EXTRACT DDL, LOB and "@" commands therefore land in that
// folder.
class SandboxScriptTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("qm_sandbox_script_") + test->name());
        // Clearing first drops what an earlier run of the same test left behind, so the file
        // checks start from an empty folder.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);

        // The sandbox's passwords are case-sensitive and CONNECT passes the
        // password as typed: the scripts log on as scott/tiger again.
        session_.SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        session_.LogOn();
        script_.SetSession(&session_);
        script_.MaxRowCount = 50000;
        script_.Timing = false;
    }

    // The current directory is restored before the folder is removed, since a process's current
    // directory cannot be deleted on every platform.
    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
        std::filesystem::remove_all(folder_);
    }

    // Runs the script (UTF-8, lines separated by "\n") and returns the plain
    // text it printed (UTF-8).
    std::string Run(const std::string& text) {
        // The capture is attached to the script's output before Execute; the text is converted to
        // CP1251 on the way in and back to UTF-8 on the way out, so the tests' literals stay
        // UTF-8.
        TPlainTextOutput plain(script_.Output());
        script_.SetLines(SplitLines(Utf8ToCp1251(text)));
        script_.Execute();
        return Cp1251ToUtf8(WithoutElapsedTimes(plain.Text()));
    }

    // Runs the script and compares its plain output with NAME.txt.
    void ExpectGolden(const std::string& text, const std::string& name) {
        ExpectGoldenFile(Run(text),
                         std::filesystem::path(QM_FIXTURES_DIR) / "engine" / (name + ".txt"));
    }

    // A file of the test's folder in UTF-8; empty when missing.
    std::string ReadFile(const std::filesystem::path& name) const {
        // The bytes are decoded from CP1251 as they are, so the "\r\n" line ends the commands
        // wrote stay in the result, and the expected strings spell them out.
        return Cp1251ToUtf8(ReadFileBytes(folder_ / name));
    }

    void WriteFile(const std::filesystem::path& name, const std::string& content) {
        // Binary mode keeps "\n" untranslated, and the content is written in CP1251, the encoding
        // ReadFile decodes.
        std::ofstream(folder_ / name, std::ios::binary) << Utf8ToCp1251(content);
    }

    // The rows of a query on the script's session, each row's columns joined
    // by "|", Null as "<null>".
    std::vector<std::string> Rows(const std::string& sql) {
        // The query runs on the script's own session, so it sees rows the script changed even
        // without a COMMIT, as the LOB test relies on.
        TOracleQuery query(&session_);
        query.SetSQL(sql);
        query.Execute();
        std::vector<std::string> rows;
        // Example: a row holding 1 and a null gives "1|<null>"; a text column that is empty but
        // not null gives an empty part.
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (int i = 0; i < query.FieldCount(); ++i) {
                row += (i > 0 ? "|" : "") +
                       (query.Field(i).IsNull() ? std::string("<null>") : query.Field(i).AsText());
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    // Declared before script_, so it is destroyed after the script that SetSession pointed at it.
    sandbox::TSandboxSession session_;
    TVlOracleScript script_;
};

// The trailing "/" line ends the specification as one command; together with kPackageBody it
// builds a valid package whose function doubles its argument.
const char* const kPackage =
    "create or replace package pkg is\n"
    "  function twice (n number) return number;\n"
    "end pkg;\n"
    "/\n";

// The body EXTRACT DDL later writes back out, with the owner inserted and "\r\n" line ends.
const char* const kPackageBody =
    "create or replace package body pkg is\n"
    "  function twice (n number) return number is\n"
    "  begin\n"
    "    return n * 2;\n"
    "  end;\n"
    "end pkg;\n"
    "/\n";

TEST_F(SandboxScriptTest, DescribeListsColumnsWithTheirComments) {
    ExpectGolden(
        "create table emp (empno number(4) not null, ename varchar2(10), hired date);\n"
        "comment on column emp.empno is 'Табельный номер';\n"
        "comment on column emp.hired is 'Принят';\n"
        "desc emp\n"
        "describe scott.emp\n"
        "desc nothing_like_it\n",
        "sandbox_describe");
    // The DESC of a table that does not exist still leaves the error count at zero.
    EXPECT_EQ(script_.ErrorCount(), 0);
    // Command 4 is "describe scott.emp"; its qualified name comes back upper-cased.
    EXPECT_EQ(script_.Commands().Items(4).QualifiedName, "SCOTT.EMP");
}

TEST_F(SandboxScriptTest, ShowErrorsAfterAPackageBodyThatFailsToCompile) {
    ExpectGolden(std::string(kPackage) +
                     "create or replace package body pkg is\n"
                     "  function twice (n number) return number is\n"
                     "  begin\n"
                     "    return n * ;\n"
                     "  end;\n"
                     "end pkg;\n"
                     "/\n"
                     "show errors\n"
                     "show errors package body pkg\n",
                 "sandbox_show_errors");
    // Command 0 is the specification from kPackage, so command 1 is the broken body; its compile
    // failure is the one error, and neither SHOW ERRORS adds another.
    EXPECT_EQ(script_.Commands().Items(1).Status, csCompiledWithErrors);
    EXPECT_EQ(script_.ErrorCount(), 1);
}

TEST_F(SandboxScriptTest, ExtractDdlOfAPackageBodyIntoAFile) {
    Run(std::string(kPackage) + kPackageBody);
    // Stops here if the package was not created, as every check below needs it.
    ASSERT_EQ(script_.ErrorCount(), 0);
    // Cleared so that the comparison below starts with the first EXTRACT command.
    script_.ClearOutput();
    // With IN FILE only a completion line is printed and the DDL goes to the file; without it the
    // DDL is printed, with the owner inserted after CREATE OR REPLACE PACKAGE.
    EXPECT_EQ(Run("extract ddl package body scott.pkg in file Pkg_Body.sql\n"
                  "extract ddl package pkg\n"),
              "SQL> extract ddl package body scott.pkg in file Pkg_Body.sql\n"
              "\n"
              "Вывод в файл Pkg_Body.sql завершен\n"
              "\n"
              "SQL> extract ddl package pkg\n"
              "\n"
              "CREATE OR REPLACE PACKAGE SCOTT.pkg is\n"
              "  function twice (n number) return number;\n"
              "end pkg;\n"
              "\n"
              "Вывод завершен\n"
              "\n");
    // The file uses "\r\n" line ends while the printed output uses "\n".
    EXPECT_EQ(ReadFile("Pkg_Body.sql"),
              "CREATE OR REPLACE PACKAGE BODY SCOTT.pkg is\r\n"
              "  function twice (n number) return number is\r\n"
              "  begin\r\n"
              "    return n * 2;\r\n"
              "  end;\r\n"
              "end pkg;\r\n"
              "\r\n");
    // The extracted file recreates the body as it was.
    script_.ClearOutput();
    // Running the extracted file recreates the body, after which both the PACKAGE and the PACKAGE
    // BODY rows read VALID.
    Run("@Pkg_Body.sql");
    EXPECT_EQ(script_.ErrorCount(), 0);
    EXPECT_EQ(Rows("SELECT status FROM user_objects WHERE object_name = 'PKG' ORDER BY "
                   "object_type"),
              (std::vector<std::string>{"VALID", "VALID"}));
}

TEST_F(SandboxScriptTest, SpoolCopiesTheOutputBetweenOnAndOff) {
    const std::string output =
        Run("create table dept (deptno number(2), dname varchar2(14));\n"
            "insert into dept values (10, 'ACCOUNTING');\n"
            "insert into dept values (20, 'RESEARCH');\n"
            "spool Dept_Report\n"
            "select deptno, dname from dept order by deptno;\n"
            "spool\n"
            "spool off\n"
            "select count(*) from dept;\n");
    EXPECT_EQ(script_.ErrorCount(), 0) << output;
    // "spool Dept_Report" without an extension writes Dept_Report.lst; the file starts with the
    // first command after SPOOL, holds the bare SPOOL command's report of the current file and
    // ends with the SPOOL OFF line, so the inserts before it and the count query after it are not
    // in it.
    EXPECT_EQ(ReadFile("Dept_Report.lst"),
              "SQL> select deptno, dname from dept order by deptno;\r\n"
              "\r\n"
              "DEPTNO DNAME     \r\n"
              "------ ----------\r\n"
              "10     ACCOUNTING\r\n"
              "20     RESEARCH  \r\n"
              "\r\n"
              "Выбрано: 2 строки\r\n"
              "\r\n"
              "SQL> spool\r\n"
              "Текущий спулинг в Dept_Report.lst\r\n"
              "SQL> spool off\r\n");
}

TEST_F(SandboxScriptTest, DefineSubstitutesIntoAQueryAndPromptPrints) {
    // Covers a "&name." whose period ends the name and is dropped, a reference inside a quoted
    // literal, repeated references in one line and an undefined "&missing"; the expected text is
    // in sandbox_define.txt.
    ExpectGolden(
        "create table emp (empno number(4), ename varchar2(10), deptno number(2));\n"
        "insert into emp values (7839, 'KING', 10);\n"
        "insert into emp values (7698, 'BLAKE', 30);\n"
        "define tab = emp\n"
        "define dept = 10\n"
        "prompt Employees of department &dept\n"
        "select ename from &tab where deptno = &dept;\n"
        "select '&tab.1' as name from dual;\n"
        "select ename from &tab. where deptno = &dept or deptno = &dept + 20 order by 1;\n"
        "select &missing from dual;\n"
        "prompt Done\n",
        "sandbox_define");
}

TEST_F(SandboxScriptTest, ConnectAsAnotherUserOfTheSameSandbox) {
    const std::string output =
        Run("create table shared_t (x number);\n"
            "insert into shared_t values (1);\n"
            "commit;\n"
            "connect blake/blake_pw@SANDBOX:MEMORY\n"
            "select user from dual;\n"
            "select x from scott.shared_t;\n"
            "connect blake/wrong@SANDBOX:MEMORY\n"
            "connect scott/tiger@SANDBOX:MEMORY\n");
    // Compared from the first connect as the second user on; each password, whatever its length,
    // is shown as five asterisks, and a wrong one prints ORA-01017 while the next CONNECT still
    // succeeds.
    EXPECT_EQ(output.substr(output.find("SQL> connect blake/*****")),
              "SQL> connect blake/*****@SANDBOX:MEMORY\n"
              "\n"
              "SQL> select user from dual;\n"
              "\n"
              "USER \n"
              "-----\n"
              "BLAKE\n"
              "\n"
              "Выбрано: 1 строка\n"
              "\n"
              "SQL> select x from scott.shared_t;\n"
              "\n"
              "X\n"
              "-\n"
              "1\n"
              "\n"
              "Выбрано: 1 строка\n"
              "\n"
              "SQL> connect blake/*****@SANDBOX:MEMORY\n"
              "\n"
              "ORA-01017: invalid username/password; logon denied\n"
              "SQL> connect scott/*****@SANDBOX:MEMORY\n"
              "\n");
    // After the last CONNECT the session is back on the first user, whose name reads upper-cased.
    EXPECT_TRUE(session_.Connected());
    EXPECT_EQ(session_.LogonUsername(), "SCOTT");
    // The second user's account exists in the sandbox and is visible from the first user's
    // session.
    EXPECT_EQ(Rows("SELECT username FROM dba_users WHERE username = 'BLAKE'"),
              (std::vector<std::string>{"BLAKE"}));
}

TEST_F(SandboxScriptTest, PasswordChangesThroughTheSession) {
    Run("connect blake/blake_pw@SANDBOX:MEMORY\nconnect scott/tiger@SANDBOX:MEMORY\n");
    std::vector<std::string> newPasswords = {"new_tiger", "New_Blake"};
    // Each call takes the next password from the front, so the first PASSWORD command gets the
    // first one and the PASSWORD for the other user the second.
    script_.OnChangePassword = [&](TVlOracleScript&, std::string&, std::string&,
                                   std::string& password, bool&) {
        password = newPasswords.front();
        newPasswords.erase(newPasswords.begin());
    };
    // Afterwards the old password is refused with ORA-01017 and the new ones log on.
    script_.ClearOutput();
    // The logon user's own password goes through the session's call; another
    // user's through ALTER USER. CONNECT passes the password as typed.
    EXPECT_EQ(Run("password\n"
                  "password blake\n"
                  "disconnect\n"
                  "connect scott/tiger@SANDBOX:MEMORY\n"
                  "connect scott/new_tiger@SANDBOX:MEMORY\n"
                  "select user from dual;\n"
                  "connect blake/New_Blake@SANDBOX:MEMORY\n"
                  "select user from dual;\n"),
              "SQL> password\n"
              "Пароль изменён.\n"
              "SQL> password blake\n"
              "Пароль изменён.\n"
              "SQL> disconnect\n"
              "Отключение\n"
              "SQL> connect scott/*****@SANDBOX:MEMORY\n"
              "\n"
              "ORA-01017: invalid username/password; logon denied\n"
              "SQL> connect scott/*****@SANDBOX:MEMORY\n"
              "\n"
              "SQL> select user from dual;\n"
              "\n"
              "USER \n"
              "-----\n"
              "SCOTT\n"
              "\n"
              "Выбрано: 1 строка\n"
              "\n"
              "SQL> connect blake/*****@SANDBOX:MEMORY\n"
              "\n"
              "SQL> select user from dual;\n"
              "\n"
              "USER \n"
              "-----\n"
              "BLAKE\n"
              "\n"
              "Выбрано: 1 строка\n"
              "\n");
    // Empty means the handler ran exactly twice.
    EXPECT_TRUE(newPasswords.empty());
}

// With statistics and plan, a traced UPDATE prints its feedback, then the
// plan from DBMS_XPLAN and the ten statistics with their differences. (The
// ROLLBACK before SET AUTOTRACE OFF: the sandbox ends the statistics session
// only after waiting for the other session's open transaction.)
TEST_F(SandboxScriptTest, TracedUpdatePrintsPlanAndStatistics) {
    script_.ServerVersion = 1900000000;
    const std::string output =
        Run("create table emp (empno number(4), sal number(7,2), deptno number(2));\n"
            "insert into emp values (7839, 5000, 10);\n"
            "insert into emp values (7782, 2450, 10);\n"
            "set autotrace on\n"
            "update emp set sal = sal * 1.1 where deptno = 10;\n"
            "rollback;\n"
            "set autotrace off\n");
    EXPECT_EQ(script_.ErrorCount(), 0) << output;
    // The plan and statistics headings each sit on their own line above a rule of 50 dashes, and
    // the three parts must come in this order.
    const std::size_t feedback = output.find("Изменено: 2 строки\n");
    const std::size_t plan = output.find("\nПлан выполнения:\n" + std::string(50, '-') + "\n");
    const std::size_t statistics = output.find("\nСтатистика:\n" + std::string(50, '-') + "\n");
    ASSERT_NE(feedback, std::string::npos) << output;
    ASSERT_NE(plan, std::string::npos) << output;
    ASSERT_NE(statistics, std::string::npos) << output;
    EXPECT_LT(feedback, plan);
    EXPECT_LT(plan, statistics);
    // Only this slice is searched, so matches for UPDATE and EMP in the echoed command or the
    // feedback do not count.
    const std::string planText = output.substr(plan, statistics - plan);
    EXPECT_NE(planText.find("UPDATE"), std::string::npos) << planText;
    EXPECT_NE(planText.find("EMP"), std::string::npos) << planText;
    // One line per statistic, in the order the database lists them: the name
    // padded to 42 characters, then the difference.
    std::istringstream lines(output.substr(statistics));
    std::string line;
    std::getline(lines, line);  // the end of the line before the heading
    // The heading, then its rule of dashes.
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<std::string> names;
    // Reads at most ten lines and stops early at a line of 42 characters or fewer, such as the end
    // of the list.
    while (names.size() < 10 && std::getline(lines, line) && line.size() > 42) {
        names.push_back(std::string(TrimRight(line.substr(0, 42))));
        // From column 42 on only digits and minus signs may follow, so the difference starts right
        // after the padded name and may be negative.
        EXPECT_EQ(line.find_first_not_of("-0123456789", 42), std::string::npos) << line;
    }
    // Sorted because the database sets the order; only the set of ten names is compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(
        names,
        (std::vector<std::string>{
            "SQL*Net roundtrips to/from client", "bytes received via SQL*Net from client",
            "bytes sent via SQL*Net to client", "consistent gets", "db block gets",
            "physical reads", "recursive calls", "redo size", "sorts (disk)", "sorts (memory)"}));
    // SET AUTOTRACE OFF closed the extra session used for the statistics.
    EXPECT_EQ(script_.StatisticsSession(), nullptr);
}

// The lines a block wrote come after a small blank line and before the
// feedback; with server output off nothing is fetched.
TEST_F(SandboxScriptTest, ServerOutputPrintsTheLinesOfABlock) {
    // With echo off the command text, which contains "not shown", is not printed, so the last
    // check only catches the block's own output.
    script_.Echo = false;
    const std::string output =
        Run("set serveroutput on\n"
            "begin\n"
            "  dbms_output.put_line('first line');\n"
            "  dbms_output.put_line('Вторая строка');\n"
            "end;\n"
            "/\n"
            "set serveroutput off\n"
            "begin dbms_output.put_line('not shown'); end;\n"
            "/\n");
    EXPECT_EQ(script_.ErrorCount(), 0) << output;
    // Both lines come in order, and the Cyrillic one survives the CP1251 round trip.
    const std::size_t lines = output.find("\nfirst line\nВторая строка\n");
    const std::size_t feedback = output.find("PL/SQL procedure successfully completed\n");
    ASSERT_NE(lines, std::string::npos) << output;
    ASSERT_NE(feedback, std::string::npos) << output;
    EXPECT_LT(lines, feedback);
    EXPECT_EQ(output.find("not shown"), std::string::npos) << output;
}

TEST_F(SandboxScriptTest, BlockAssignsABindVariableThatPrintShows) {
    script_.Echo = false;
    const std::string output =
        Run("variable n number\n"
            "begin :n := 42; end;\n"
            "/\n"
            "print n\n");
    EXPECT_EQ(script_.ErrorCount(), 0) << output;
    EXPECT_NE(output.find("PL/SQL procedure successfully completed\n"), std::string::npos)
        << output;
    // The PRINT output must be the last thing written: label and value on two lines, nothing after
    // them.
    EXPECT_EQ(output.substr(output.find("Переменная:")), "Переменная:  N\nЗначение:    42\n");
}

TEST_F(SandboxScriptTest, LobCommandsMoveTextBetweenAClobFilesAndVariables) {
    // Read by LOB LOAD into the empty CLOB of row 2.
    WriteFile("Chapter.txt", "Глава первая");
    const std::string output =
        Run("create table docs (id number, doc clob);\n"
            "insert into docs values (1, 'stored text');\n"
            "insert into docs values (2, empty_clob());\n"
            "lob save Saved.txt 'select doc from docs where id = 1'\n"
            "lob load Chapter.txt 'select doc from docs where id = 2 for update'\n"
            "variable c clob\n"
            "lob read c 'select doc from docs where id = 2'\n"
            "print c\n"
            "variable w clob\n"
            "variable w = \"WRITTEN\"\n"
            "lob write w 'select doc from docs where id = 1 for update'\n"
            "lob clear 'select doc from docs where id = 2 for update'\n"
            "lob save Missing.txt 'select doc from docs where id = 3'\n");
    EXPECT_EQ(script_.ErrorCount(), 0) << output;
    // Row 1's text as saved before the later LOB WRITE changed it.
    EXPECT_EQ(ReadFile("Saved.txt"), "stored text");
    EXPECT_NE(output.find("Содержимое записано в файл\n"), std::string::npos) << output;
    // The value of a CLOB variable starts on the line after its label.
    EXPECT_NE(output.find("Переменная:  C\nЗначение:    \nГлава первая\n"), std::string::npos)
        << output;
    // A LOB query that returns no rows prints a message, writes no file and is not counted as an
    // error.
    EXPECT_NE(output.find("SQL запрос возвратил 0 строк\n"), std::string::npos) << output;
    // Worked case for the rows below: "WRITTEN" is 7 characters written over the 11 of "stored
    // text", so the last 4, "text", stay; the cleared CLOB reads as empty, not as <null>.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Missing.txt"));
    // WRITE does not cut what was longer; CLEAR empties.
    EXPECT_EQ(Rows("SELECT doc FROM docs ORDER BY id"),
              (std::vector<std::string>{"WRITTENtext", ""}));
}

}  // namespace
}  // namespace quillmark
