// "quillmark-cli run" end to end on the embedded sandbox: the program as a
// user starts it, with a real database behind it.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"
#include "settings/Settings.h"
#include "settings/qt/QtSettingsStore.h"
#include "tests/cli/CliProcess.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

const std::filesystem::path kSourceRoot = QM_SOURCE_ROOT;

// Plain substring test behind every output check; an empty part always counts as found, since find
// of an empty string returns zero.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fixture for the run command; each test object owns its own folder_, where Run writes the script
// and where tests put settings files, journals, RTF output and directory sandboxes.
class SandboxRunTest : public testing::Test {
protected:
    // QM_HAVE_SANDBOX is tested as an ordinary condition, so the test bodies compile in every
    // build and show as skipped, not failed, where the sandbox is absent.
    void SetUp() override {
        if (!QM_HAVE_SANDBOX) {
            GTEST_SKIP() << "the sandbox is not part of this build";
        }
    }

    // Writes the script (UTF-8 here, Windows-1251 in the file) and runs it
    // with the given options; standard error joins the output.
    TRunResult Run(const std::string& script, const std::string& options,
                   const std::string& environment = "") {
        // Every call writes the same script.sql, so a second Run in one test replaces the first
        // script; the settings test relies on that fixed path when it looks for it in the journal.
        const std::string path = folder_.File("script.sql");
        WriteWholeFile(path, Utf8ToCp1251(script));
        // The path is wrapped in single quotes for the shell, and 2>&1 comes last so standard
        // error lands in the one captured output, in the order the program wrote it.
        return RunCliWith(environment, "run '" + path + "' " + options + " 2>&1");
    }

    TTemporaryFolder folder_;
};

// The output of a running program, read from its pipe as it comes.
class TRunningCli {
public:
    // The command runs through popen's shell; only the executable path is quoted here, so callers
    // quote their own paths inside Arguments. A null pipe becomes an exception, so no later read
    // ever works on a null FILE.
    explicit TRunningCli(const std::string& arguments)
        : pipe_(popen(("'" + std::string(QM_CLI_PATH) + "' " + arguments).c_str(), "r")) {
        if (pipe_ == nullptr) {
            throw std::runtime_error("popen failed");
        }
    }
    // Copying is deleted because each copy's destructor would pclose the same pipe.
    TRunningCli(const TRunningCli&) = delete;
    TRunningCli& operator=(const TRunningCli&) = delete;
    // Finishing in the destructor reaps the child even when an ASSERT leaves the test early; after
    // the first Finish the pipe is null and later calls only return the stored code.
    ~TRunningCli() { Finish(); }

    // Reads until Text came, the output ended or a minute passed; everything
    // read so far.
    const std::string& ReadUntil(const std::string& text) {
        // One minute bounds the wait for a program that never prints Text; the loop also stops at
        // end of output or on a match, and the caller checks which of these happened.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ended_ && out_.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fileno(pipe_), POLLIN, 0};
            // A 100 ms timeout lets the loop recheck the deadline instead of blocking in read; a
            // timeout or a poll error (zero or less) just goes round again.
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char buffer[4096];
            // Reading the raw descriptor bypasses the FILE buffer, so no output sits hidden inside
            // stdio between ReadUntil and Finish, which reads the same way.
            const ssize_t count = ::read(fileno(pipe_), buffer, sizeof buffer);
            if (count > 0) {
                out_.append(buffer, static_cast<std::size_t>(count));
            } else {
                // Zero is end of file and a negative count is a read error; either marks the
                // output ended so later calls stop polling at once.
                ended_ = true;
            }
        }
        return out_;
    }

    // Reads the rest and waits for the program; its exit code.
    int Finish() {
        if (pipe_ == nullptr) {
            return exitCode_;
        }
        char buffer[4096];
        ssize_t count;
        // Draining to end of file before pclose means the program never blocks on a full pipe
        // while pclose waits for it to exit.
        while ((count = ::read(fileno(pipe_), buffer, sizeof buffer)) > 0) {
            out_.append(buffer, static_cast<std::size_t>(count));
        }
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        // A program ended by a signal gives -1, which matches none of the exit codes the tests
        // expect.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }
    const std::string& Out() const { return out_; }

private:
    FILE* pipe_;
    std::string out_;
    bool ended_ = false;
    int exitCode_ = -1;
};

// The MEMORY sandbox keeps nothing after the run. The Cyrillic value is written in Windows-1251 by
// Run and must come back in the output as the UTF-8 text of the check below.
TEST_F(SandboxRunTest, AScriptRunsInMemoryAndPrintsItsResults) {
    const TRunResult result =
        Run("create table t (n number, s varchar2(10));\n"
            "insert into t values (1, 'один');\n"
            "select n, s from t;\n",
            "--connect quillmark/quillmark@SANDBOX:MEMORY");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "Подключение: QUILLMARK@SANDBOX:MEMORY\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "\n1 один\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "Выбрано: 1 строка")) << result.out;
    EXPECT_FALSE(Contains(result.out, "\x1b[")) << "colours in a pipe";
}

TEST_F(SandboxRunTest, ASettingsFileGivesTheLimitsAndTheJournal) {
    const std::string ini = folder_.File("settings.ini");
    const std::string journal = folder_.File("journal.log");
    {
        // The store and settings live only in this block, so both are gone before the program is
        // started.
        TQtSettingsStore store{std::filesystem::path(ini)};
        TSettings settings("/tmp/");
        // With a limit of one row, the two inserted rows give both summary lines checked below:
        // two selected, one printed.
        settings.SetMaxRowCount(1);
        settings.LogEnable = true;
        settings.LogName = Utf8ToCp1251(journal);
        settings.Save(store);
    }
    const TRunResult result =
        Run("create table t (n number);\n"
            "insert into t values (1);\n"
            "insert into t values (2);\n"
            "select n from t;\n",
            "--connect quillmark/quillmark@SANDBOX:MEMORY --settings '" + ini + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "Выбрано: 2 строки\nВыведено: 1 строка")) << result.out;
    const std::string lines = ReadWholeFile(journal);
    std::size_t count = 0;
    // Each hit moves the search on by one character; four hits are expected, as many as the script
    // has statements.
    for (std::size_t pos = 0; (pos = lines.find("QUILLMARK", pos)) != std::string::npos; ++pos) {
        ++count;
    }
    EXPECT_EQ(count, 4u) << lines;
    EXPECT_TRUE(Contains(lines, "CREATE TABLE T (N NUMBER);")) << lines;
    EXPECT_TRUE(Contains(lines, folder_.File("script.sql"))) << lines;

    const TRunResult missing =
        Run("select 1 from dual;\n", "--settings '" + folder_.File("none.ini") + "'");
    EXPECT_EQ(missing.exitCode, 2) << missing.out;
}

TEST_F(SandboxRunTest, AFailingStatementGivesOneAndTheRunGoesOn) {
    // The first query fails, yet the second still runs and prints; the single failure makes the
    // exit code 1.
    const TRunResult result =
        Run("select * from no_such_table;\n"
            "select 'после' from dual;\n",
            "--connect quillmark/quillmark@SANDBOX:MEMORY");
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Contains(result.out, "ORA-00942")) << result.out;
    EXPECT_TRUE(Contains(result.out, "после")) << result.out;
}

TEST_F(SandboxRunTest, ADirectorySandboxKeepsDataAndChecksThePassword) {
    // A folder after SANDBOX: makes a sandbox kept on disk, so the three runs below share its
    // table and its password.
    const std::string sandbox = "SANDBOX:" + (folder_.Path() / "db").string();
    const TRunResult create =
        Run("create table kept (n number);\ninsert into kept values (42);\ncommit;",
            "--connect 'scott/first-pw@" + sandbox + "'");
    ASSERT_EQ(create.exitCode, 0) << create.out;

    const TRunResult wrong =
        Run("select n from kept;", "--connect 'scott/wrong-pw@" + sandbox + "'");
    EXPECT_EQ(wrong.exitCode, 2) << wrong.out;
    EXPECT_TRUE(Contains(wrong.out, "ORA-01017")) << wrong.out;
    EXPECT_TRUE(Contains(wrong.out, "scott/*****@" + sandbox)) << wrong.out;
    EXPECT_FALSE(Contains(wrong.out, "wrong-pw")) << wrong.out;
    EXPECT_FALSE(Contains(wrong.out, "Подключение:")) << wrong.out;

    const TRunResult again =
        Run("select n from kept;", "--connect 'scott/first-pw@" + sandbox + "'");
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_TRUE(Contains(again.out, "\n42\n")) << again.out;
}

TEST_F(SandboxRunTest, WithoutConnectTheDefaultUserUsesTheDefaultSandbox) {
    const std::string data = (folder_.Path() / "data").string();
    // Both XDG_DATA_HOME and HOME point into the temporary folder, so the default sandbox is
    // created there whichever variable decides its place, and the test's home stays untouched.
    const TRunResult result =
        Run("select user from dual;", "", "XDG_DATA_HOME='" + data + "' HOME='" + data + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "Подключение: QUILLMARK@SANDBOX\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "\nQUILLMARK\n")) << result.out;
    EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() / "data/quillmark/sandbox"));
}

// The bundled example: everything succeeds but the package body with its
// deliberate compilation error.
TEST_F(SandboxRunTest, TheBundledDeploymentExampleRunsOnAFreshSandbox) {
    const std::string rtf = folder_.File("deploy.rtf");
    // RunCliWith is called directly because the script is the bundled file, not one Run writes.
    const TRunResult result = RunCliWith(
        "", "run '" + (kSourceRoot / "examples/deploy_demo.sql").string() +
                "' --connect 'quillmark/quillmark@SANDBOX:" + (folder_.Path() / "db").string() +
                "' --rtf '" + rtf + "' 2>&1");
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Contains(result.out, "PLS-00113")) << result.out;
    EXPECT_TRUE(Contains(result.out, "PACKAGE BODY INVALID")) << result.out;
    EXPECT_TRUE(Contains(result.out, "Таблица удалена")) << result.out;
    // No ORA- error may appear: the single failure, which gives exit code 1, is the PLS
    // compilation error, and it must also reach the RTF document.
    EXPECT_EQ(result.out.find("ORA-"), std::string::npos) << result.out;
    const std::string document = ReadWholeFile(rtf);
    EXPECT_TRUE(document.starts_with("{\\rtf")) << document.substr(0, 100);
    EXPECT_TRUE(Contains(document, "PLS-00113"));
}

// A command that runs for long shows in a pipe while it runs, not only when
// the next one starts or the program ends.
TEST_F(SandboxRunTest, TheEchoOfARunningCommandReachesAPipeAtOnce) {
    const std::string path = folder_.File("slow.sql");
    // Plain ASCII, so no Windows-1251 conversion is needed; the block after the query sleeps two
    // seconds before completing.
    WriteWholeFile(path, "select 1 from dual;\nbegin dbms_lock.sleep(2); end;\n/\n");
    TRunningCli cli("run '" + path + "' --connect quillmark/quillmark@SANDBOX:MEMORY 2>&1");
    const std::string echo = "SQL> begin dbms_lock.sleep(2); end;\n";
    // If the echo were held back until the block ended, ReadUntil would see the completion line
    // together with it and the check after fails.
    const std::string early = cli.ReadUntil(echo);
    ASSERT_TRUE(Contains(early, echo)) << early;
    EXPECT_FALSE(Contains(early, "PL/SQL procedure successfully completed")) << early;
    EXPECT_EQ(cli.Finish(), 0) << cli.Out();
    EXPECT_TRUE(Contains(cli.Out(), "PL/SQL procedure successfully completed")) << cli.Out();
}

// Standard error joined to standard output: the program's messages stand
// between the script's lines where they were printed. SPOOL OUT without lp
// reports on standard error in the middle of the run.
TEST_F(SandboxRunTest, MessagesOnStandardErrorKeepTheirPlaceInTheOutput) {
    // PATH holds only the temporary folder, so no lp is found and SPOOL OUT prints its error
    // between the script's lines.
    const TRunResult result = Run("spool " + folder_.File("out.lst") +
                                      "\n"
                                      "select 1 from dual;\n"
                                      "spool out\n"
                                      "select 2 from dual;\n",
                                  "--connect quillmark/quillmark@SANDBOX:MEMORY",
                                  "PATH='" + folder_.Path().string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::string expected[] = {
        "Quillmark Sandbox Release",
        "\nВыполнение скрипта...\nSQL> spool",
        "\nSQL> spool out\nОшибка печати текста. (команда lp не найдена)\nSQL> select 2",
        "\nСкрипт выполнен\n1. ( 1 )",
    };
    // Each part is searched from the end of the previous match, so the parts must appear in this
    // order; a message printed out of place fails the search.
    std::size_t at = 0;
    for (const std::string& part : expected) {
        const std::size_t found = result.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << result.out;
        at = found + part.size();
    }
}

// After DISCONNECT the run goes on: every later command that needs the
// database fails as not connected, is counted, and the summary follows.
TEST_F(SandboxRunTest, CommandsAfterDisconnectFailAndTheRunReachesItsSummary) {
    // After DISCONNECT both the query and the PL/SQL block fail, giving two errors and exit code
    // 1, while DISCONNECT itself reports success.
    const TRunResult result =
        Run("select 1 from dual;\ndisconnect\nselect 2 from dual;\nbegin null; end;\n/\n",
            "--connect quillmark/quillmark@SANDBOX:MEMORY");
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Contains(result.out, "ORA-03114: not connected to ORACLE")) << result.out;
    EXPECT_TRUE(Contains(result.out, "DISCONNECT : Ок\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "END; : Ошибка\nОшибок: 2\n")) << result.out;
}

}  // namespace
}  // namespace quillmark::cli
