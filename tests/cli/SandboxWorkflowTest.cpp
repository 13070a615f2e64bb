// The workflow commands end to end on the embedded sandbox: analyze, run
// with backup and row marks, invalid, compile, and the script's requests
// for a logon, a password and a printer. Standard input is never a
// terminal here, so nothing may wait for an answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "settings/Settings.h"
#include "settings/qt/QtSettingsStore.h"
#include "tests/cli/CliProcess.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

// Same substring test as in the run tests; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Objects in two schemas; EMP_V depends on EMP, EMP_V2 on EMP_V.
const char* const kTwoSchemas =
    "create user scott identified by tiger;\n"
    "create table scott.regions (id number, name varchar2(20));\n"
    "create table quillmark.emp (id number, region number);\n"
    "create view quillmark.emp_v as select id from quillmark.emp;\n"
    "create view scott.emp_v2 as select id from quillmark.emp_v;\n";

// One table changed in each schema, plus a table named without a schema, which analyze flags on
// its own row.
const char* const kChangeBothSchemas =
    "alter table scott.regions add (code varchar2(2));\n"
    "alter table quillmark.emp add (salary number);\n"
    "create table nosch (x number);\n";

// "OWNER.NAME" of each row of the text table under the line Title.
std::vector<std::string> TableObjects(const std::string& out, const std::string& title) {
    // Empty when the title is absent, so a check that expects an empty table also passes when the
    // table is missing.
    std::vector<std::string> objects;
    const std::size_t start = out.find(title + "\n");
    if (start == std::string::npos) {
        return objects;
    }
    std::istringstream lines(out.substr(start));
    std::string line;
    // Skips the title and the two lines after it, the column header and its underline; rows then
    // run up to the first empty line.
    for (int skip = 0; skip < 3 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream cells(line);
        std::string owner;
        std::string name;
        // Only the first two whitespace-separated cells are read, owner and name; the later
        // columns are ignored.
        cells >> owner >> name;
        objects.push_back(owner + "." + name);
    }
    return objects;
}

// Runs the program with Args, its standard input empty and standard error
// joined to the output; sends it SIGINT once an output line holds Trigger.
TRunResult RunAndInterrupt(const std::vector<std::string>& args, const std::string& trigger) {
    TRunResult result;
    int fds[2];
    // If the pipe cannot be made, the default TRunResult comes back and no program starts.
    if (::pipe(fds) != 0) {
        return result;
    }
    const pid_t child = ::fork();
    // In the child, standard output and standard error both go into the pipe and standard input
    // reads /dev/null, so the program sees no terminal and nothing it asks can wait for an answer.
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        // execv wants non-const char pointers, so the arguments are copied into strings whose
        // buffers stay alive until execv replaces the process.
        std::vector<char*> argv;
        std::string program = QM_CLI_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    bool sent = false;
    char c = 0;
    std::string line;
    // One byte per read lets each finished line be checked for Trigger the moment it arrives, so
    // SIGINT hits while the matching step is still running.
    while (::read(fds[0], &c, 1) == 1) {
        result.out += c;
        line += c;
        if (c == '\n') {
            // Sent only once: later lines with Trigger, such as the interruption report, must not
            // signal again.
            if (!sent && Contains(line, trigger)) {
                ::kill(child, SIGINT);
                sent = true;
            }
            line.clear();
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by the signal, instead of exiting, gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class SandboxWorkflowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QM_HAVE_SANDBOX) {
            GTEST_SKIP() << "the sandbox is not part of this build";
        }
    }

    // Every call connects to the same directory sandbox in the test's folder, so objects made by
    // one call are still there for the next.
    std::string Logon() const {
        return "--connect 'quillmark/quillmark@SANDBOX:" + (folder_.Path() / "db").string() + "'";
    }

    // Runs a command on the test's sandbox; the script (UTF-8) goes into a
    // file given first. Standard error joins the output.
    TRunResult Cli(const std::string& command, const std::string& script,
                   const std::string& options = "", const std::string& environment = "") {
        std::string file;
        // run always gets a script file, even for an empty script; invalid and compile with an
        // empty script get none. The counter gives each file a new name, so earlier scripts stay
        // on disk.
        if (!script.empty() || command == "run") {
            file = folder_.File("script" + std::to_string(++scripts_) + ".sql");
            WriteWholeFile(file, Utf8ToCp1251(script));
            file = "'" + file + "' ";
        }
        // Standard input is /dev/null, so any question the program asks finds no terminal instead
        // of waiting.
        return RunCliWith(environment,
                          command + " " + file + Logon() + " " + options + " </dev/null 2>&1");
    }

    // A settings file with the given critical objects (both alerts on) and
    // the backup folder inside the test's folder.
    std::string SettingsFile(const std::string& criticalObjects) {
        // Each call rewrites the same settings.ini; the backup folder path ends with a slash and
        // is not created here.
        const std::string ini = folder_.File("settings.ini");
        TQtSettingsStore store{std::filesystem::path(ini)};
        TSettings settings((folder_.Path() / "backup").string() + "/");
        settings.AlertObjectChanged = true;
        settings.AlertObjectDependent = true;
        // Several entries are separated by line breaks, as the second critical-objects case does
        // with CRLF.
        settings.CriticalObjects = criticalObjects;
        settings.Save(store);
        return "--settings '" + ini + "'";
    }

    TTemporaryFolder folder_;
    int scripts_ = 0;
};

TEST_F(SandboxWorkflowTest, AnalyzeShowsTheObjectsOfTwoSchemasAndTheirDependants) {
    // kTwoSchemas builds the objects first, so the analysis has real tables and views to look up.
    ASSERT_EQ(Cli("run", kTwoSchemas).exitCode, 0);
    const TRunResult result = Cli("analyze", kChangeBothSchemas);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::string& out = result.out;
    EXPECT_TRUE(
        Contains(out,
                 "1. ( 1 ) [ SQL команда ] ALTER TABLE SCOTT.REGIONS ADD (CODE VARCHAR2(2)); : \n"
                 "2. ( 2 ) [ SQL команда ] ALTER TABLE QUILLMARK.EMP ADD (SALARY NUMBER); : \n"
                 "3. ( 3 ) [ SQL команда ] CREATE TABLE NOSCH (X NUMBER); : "
                 "Внимание! Отсутствует схема!\n"))
        << out;
    const auto rowsOf = [&out](const std::string& title) { return TableObjects(out, title); };
    // The expected order puts QUILLMARK.EMP first although the script changes SCOTT.REGIONS first,
    // so the table's order does not follow the script.
    EXPECT_EQ(rowsOf("Изменяемые объекты:"),
              (std::vector<std::string>{"QUILLMARK.EMP", "SCOTT.REGIONS"}))
        << out;
    EXPECT_EQ(rowsOf("Зависимые объекты:"),
              (std::vector<std::string>{"QUILLMARK.EMP_V", "SCOTT.EMP_V2"}))
        << out;
    EXPECT_EQ(rowsOf("Инвалидные объекты:"), std::vector<std::string>{}) << out;
    EXPECT_TRUE(Contains(out, "Владелец   Объект   Тип    Создан               Изменён")) << out;
    EXPECT_TRUE(Contains(out, "\nКоманд: 3  |  Изменяемые: 2  |  Зависимые: 2  |  Инвалидные: 0\n"))
        << out;
    // No settings file is given here, so no critical-objects section is printed.
    EXPECT_FALSE(Contains(out, "критичные объекты")) << out;
}

TEST_F(SandboxWorkflowTest, CriticalObjectsAreReportedAndFailTheAnalysisWhenAsked) {
    ASSERT_EQ(Cli("run", kTwoSchemas).exitCode, 0);
    struct TCase {
        std::string criticalObjects;
        std::string changed;
        std::string dependent;
    };
    // QUILLMARK.EMP_V is not a part of QUILLMARK.EMPLOYEES, so the second case lists no dependants
    // and its dependent text is empty.
    const TCase cases[] = {
        {"SCOTT.*", "среди изменяемых:\n  SCOTT.REGIONS\n", "среди зависимых:\n  SCOTT.EMP_V2\n"},
        // An entry matches every object whose name forms a part of it.
        {"QUILLMARK.EMPLOYEES\r\nSYS.*", "среди изменяемых:\n  QUILLMARK.EMP\n", ""},
    };
    for (const TCase& c : cases) {
        const std::string settings = SettingsFile(c.criticalObjects);
        // Without --fail-on-critical the same findings leave exit code 0; with it they give 3.
        const TRunResult plain = Cli("analyze", kChangeBothSchemas, settings);
        EXPECT_EQ(plain.exitCode, 0) << plain.out;
        const TRunResult failing =
            Cli("analyze", kChangeBothSchemas, settings + " --fail-on-critical");
        EXPECT_EQ(failing.exitCode, 3) << failing.out;
        EXPECT_TRUE(Contains(failing.out,
                             "При выполнении скрипта обнаружены следующие критичные объекты\n" +
                                 c.changed + c.dependent))
            << c.criticalObjects << "\n"
            << failing.out;
    }
    const TRunResult none =
        Cli("analyze", kChangeBothSchemas, SettingsFile("SYS.*") + " --fail-on-critical");
    EXPECT_EQ(none.exitCode, 0) << none.out;
}

TEST_F(SandboxWorkflowTest, AnalyzeAndRunFindTheFilesOfAtNextToTheScript) {
    ASSERT_EQ(Cli("run", kTwoSchemas).exitCode, 0);
    std::filesystem::create_directories(folder_.Path() / "sub");
    WriteWholeFile(folder_.File("sub/child.sql"),
                   "alter table scott.regions add (code varchar2(2));\n@@gone\n");
    // The script reaches sub/child.sql only through the substituted variable and @@, which
    // resolves next to the script; the child in turn calls @@gone, a file that does not exist.
    const std::string script = "define dir = sub\n@@&dir./child\n";
    const std::string settings = SettingsFile("SCOTT.*");

    const TRunResult analysis = Cli("analyze", script, settings + " --fail-on-critical");
    EXPECT_EQ(analysis.exitCode, 3) << analysis.out;
    const std::string& out = analysis.out;
    // Only the script's own commands are listed; the calls have rows of their own.
    EXPECT_TRUE(Contains(out,
                         "2. ( 2 ) [ Команда SQLPlus ] @@&DIR./CHILD : \n\n"
                         "Скрипты, запускаемые через @:\n"
                         "( 2 ) @@sub/child : " +
                             folder_.File("sub/child.sql") +
                             "\n"
                             "    ( child.sql, 2 ) @@gone : Файл скрипта \"gone.sql\" не "
                             "найден\n\n"))
        << out;
    EXPECT_EQ(TableObjects(out, "Изменяемые объекты:"), std::vector<std::string>{"SCOTT.REGIONS"})
        << out;
    EXPECT_TRUE(Contains(out, "среди изменяемых:\n  SCOTT.REGIONS\n")) << out;

    // The run, started from another folder, finds the same file.
    const TRunResult run = Cli("run", script, "--yes");
    EXPECT_TRUE(Contains(run.out, "2. ( 2 ) [ Команда SQLPlus ] @@&DIR./CHILD : Ошибка"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "Файл скрипта \"gone.sql\" не найден")) << run.out;
    // Selecting the new column proves the child's ALTER ran before the missing file stopped it.
    const TRunResult added = Cli("run", "select code from scott.regions;\n");
    EXPECT_EQ(added.exitCode, 0) << added.out;
}

TEST_F(SandboxWorkflowTest, RunStopsAtCriticalObjectsWithoutATerminalUnlessYes) {
    ASSERT_EQ(Cli("run", kTwoSchemas).exitCode, 0);
    const std::string settings = SettingsFile("SCOTT.*");
    const TRunResult stopped = Cli("run", kChangeBothSchemas, settings);
    // Without a terminal to ask, a run with critical objects stops with code 3 before executing
    // anything: no statement is echoed.
    EXPECT_EQ(stopped.exitCode, 3) << stopped.out;
    EXPECT_TRUE(Contains(stopped.out, "  SCOTT.REGIONS\n")) << stopped.out;
    EXPECT_FALSE(Contains(stopped.out, "SQL> alter table")) << stopped.out;

    const TRunResult yes = Cli("run", kChangeBothSchemas, settings + " --yes");
    EXPECT_EQ(yes.exitCode, 0) << yes.out;
    EXPECT_TRUE(Contains(yes.out, "SQL> alter table scott.regions")) << yes.out;
    EXPECT_TRUE(Contains(yes.out, "(CODE VARCHAR2(2)); : Ок\n")) << yes.out;
}

TEST_F(SandboxWorkflowTest, RunMarksEachRowAndCountsTheErrors) {
    const TRunResult result = Cli("run",
                                  "create table quillmark.t (n number);\n"
                                  "drop table quillmark.missing;\n"
                                  "insert into quillmark.t values (1);\n");
    // The failed DROP does not stop the INSERT after it; one failure gives exit code 1 and the
    // warning line.
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Contains(result.out,
                         "\n1. ( 1 ) [ SQL команда ] CREATE TABLE QUILLMARK.T (N NUMBER); : Ок\n"
                         "2. ( 2 ) [ SQL команда ] DROP TABLE QUILLMARK.MISSING; : Ошибка\n"
                         "3. ( 3 ) [ SQL команда ] INSERT INTO QUILLMARK.T VALUES (1); : Ок\n"
                         "Ошибок: 1\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Внимание !!! Ошибка выполнения скрипта\n")) << result.out;
}

TEST_F(SandboxWorkflowTest, AnEmptyScriptRunsNothing) {
    const TRunResult result = Cli("run", "  \n\n\t\n");
    // A script of blanks only is refused with code 2 and no execution summary.
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_TRUE(Contains(result.out, "Скрипт пустой")) << result.out;
    EXPECT_FALSE(Contains(result.out, "Ошибок:")) << result.out;
}

// Both backups fall in one second nearly always; when the clock moves on
// between them, each goes to a file of its own.
TEST_F(SandboxWorkflowTest, BackupKeepsThePackageAndItsBodyBeforeTheyChange) {
    // The stored source holds the names as they were typed: here without
    // the schema, which the backup's first line puts in front.
    const std::string settings = SettingsFile("");
    // Package and body named without a schema.
    const std::string package =
        "create or replace package pk is\n  procedure p;\nend;\n/\n"
        "create or replace package body pk is\n"
        "  procedure p is begin null; end;\nend;\n/\n";
    ASSERT_EQ(Cli("run", package, settings + " --backup").exitCode, 0);
    // Names without a schema are not looked up: nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "backup"));

    const std::string qualified =
        "create or replace package quillmark.pk is\n  procedure p;\nend;\n/\n"
        "create or replace package body quillmark.pk is\n"
        "  procedure p is begin null; end;\nend;\n/\n";
    // The same objects, now named with their schema, so the stored source of both exists and is
    // backed up before the run replaces it.
    const TRunResult again = Cli("run", qualified, settings + " --backup");
    EXPECT_EQ(again.exitCode, 0) << again.out;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "backup")) {
        files.push_back(entry.path().string());
    }
    // Sorted so the checks below do not depend on the directory's listing order.
    std::sort(files.begin(), files.end());
    const std::string header =
        "CREATE OR REPLACE PACKAGE quillmark.pk is\r\n  procedure p;\r\nend;\r\n";
    const std::string body =
        "CREATE OR REPLACE PACKAGE BODY quillmark.pk is\r\n"
        "  procedure p is begin null; end;\r\nend;\r\n";
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(std::filesystem::path(files[0]).filename().string().starts_with("pk_"));
    if (files.size() == 1) {
        // One file holds the header, a line with a single backslash, then the body, all with CRLF
        // line ends.
        EXPECT_EQ(ReadWholeFile(files[0]), header + "\\\r\n" + body);
    } else {
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(ReadWholeFile(files[0]), header);
        EXPECT_EQ(ReadWholeFile(files[1]), body);
    }
}

TEST_F(SandboxWorkflowTest, InvalidListsTheObjectsAndCompileMethodZeroRecompilesThem) {
    // The setup itself ends with code 1 because the procedure does not compile; dropping and
    // recreating BASE leaves view V invalid.
    ASSERT_EQ(Cli("run",
                  "create table quillmark.base (a number);\n"
                  "create view quillmark.v as select a from quillmark.base;\n"
                  "create or replace procedure quillmark.bad is begin x; end;\n/\n"
                  "drop table quillmark.base;\n"
                  "create table quillmark.base (a number);\n")
                  .exitCode,
              1);
    const TRunResult invalid = Cli("invalid", "");
    EXPECT_EQ(invalid.exitCode, 0) << invalid.out;
    EXPECT_TRUE(Contains(invalid.out, "QUILLMARK  BAD     PROCEDURE")) << invalid.out;
    EXPECT_TRUE(Contains(invalid.out, "QUILLMARK  V       VIEW")) << invalid.out;
    EXPECT_TRUE(Contains(invalid.out, "\nИнвалидные: 2\n")) << invalid.out;
    EXPECT_TRUE(Contains(invalid.out,
                         "Ошибки компиляции:\n"
                         "Объект: PROCEDURE QUILLMARK.BAD\n"
                         "Строка\tСтолбец\tОшибка\n"
                         "------\t-------\t------\n"))
        << invalid.out;

    // Method 0 recompiles each object: V becomes valid, BAD stays invalid, so one invalid object
    // remains.
    const TRunResult compile = Cli("compile", "", "--method 0");
    EXPECT_EQ(compile.exitCode, 0) << compile.out;
    EXPECT_TRUE(Contains(compile.out,
                         "Компиляция...\n"
                         "Компилируется объект: VIEW QUILLMARK.V ...\n"
                         "Компилируется объект: PROCEDURE QUILLMARK.BAD ...\n"
                         "Компиляция окончена\n"))
        << compile.out;
    EXPECT_TRUE(Contains(compile.out, "\nИнвалидные: 1\n")) << compile.out;
    EXPECT_FALSE(Contains(compile.out, "QUILLMARK  V ")) << compile.out;
}

TEST_F(SandboxWorkflowTest, RunWithAutoCompileRecompilesWhatTheScriptInvalidated) {
    ASSERT_EQ(Cli("run",
                  "create table quillmark.base (a number);\n"
                  "create view quillmark.v as select a from quillmark.base;\n")
                  .exitCode,
              0);
    // With --auto-compile the view the script invalidated is recompiled within the same run,
    // leaving no invalid objects.
    const TRunResult result = Cli("run",
                                  "drop table quillmark.base;\n"
                                  "create table quillmark.base (a number);\n",
                                  "--auto-compile --compile-method 0");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(Contains(result.out, "Компилируется объект: VIEW QUILLMARK.V ...\n")) << result.out;
    const TRunResult invalid = Cli("invalid", "");
    EXPECT_TRUE(Contains(invalid.out, "\nИнвалидные: 0\n")) << invalid.out;
}

// Recompilation through the server's packages.
TEST_F(SandboxWorkflowTest, CompileMethodsOneAndTwoUseTheServersPackages) {
    // Each round builds an invalid view, compiles with one method and then drops both objects, so
    // the next round starts from the same state.
    for (const char* method : {"1", "2"}) {
        ASSERT_EQ(Cli("run",
                      "create table quillmark.base (a number);\n"
                      "create or replace view quillmark.v as select a from quillmark.base;\n"
                      "drop table quillmark.base;\n"
                      "create table quillmark.base (a number);\n")
                      .exitCode,
                  0);
        const TRunResult compile = Cli("compile", "", std::string("--method ") + method);
        EXPECT_EQ(compile.exitCode, 0) << method << compile.out;
        EXPECT_TRUE(Contains(compile.out, "Компиляция окончена\n")) << method << compile.out;
        // Only method 1 reports compiling the whole schema.
        if (std::string(method) == "1") {
            EXPECT_TRUE(Contains(compile.out, "Компилируется схема: QUILLMARK ...\n"))
                << compile.out;
        }
        EXPECT_TRUE(Contains(compile.out, "\nИнвалидные: 0\n")) << method << compile.out;
        ASSERT_EQ(Cli("run", "drop table quillmark.base;\ndrop view quillmark.v;\n").exitCode, 0);
    }
}

// Ctrl+C while the second of several slow compiles runs: that one is broken
// off, the rest are not started. Each ALTER is slow through a trigger on the
// schema's ALTER event that calls a function sleeping in DBMS_LOCK.SLEEP.
TEST_F(SandboxWorkflowTest, InterruptingACompileStopsAfterTheRunningStatement) {
    // Four views, so after V2 is broken off there are views that must never start.
    std::string setup =
        "create or replace function quillmark.slow return number is\n"
        "begin dbms_lock.sleep(5); return 1; end;\n/\n"
        "create table quillmark.base (a number);\n";
    for (int i = 1; i <= 4; ++i) {
        setup +=
            "create view quillmark.v" + std::to_string(i) + " as select a from quillmark.base;\n";
    }
    // Recreating BASE invalidates all four views; the trigger then makes each ALTER of the compile
    // take five seconds.
    setup +=
        "drop table quillmark.base;\n"
        "create table quillmark.base (a number);\n"
        "create or replace trigger quillmark.slow_alter before alter on schema\n"
        "declare n number; begin n := quillmark.slow(); end;\n/\n";
    ASSERT_EQ(Cli("run", setup).exitCode, 0);
    // Arguments go to execv without a shell, so the sandbox path needs no quoting here.
    const TRunResult result =
        RunAndInterrupt({"compile", "--method", "0", "--connect",
                         "quillmark/quillmark@SANDBOX:" + (folder_.Path() / "db").string()},
                        "QUILLMARK.V2 ...");
    // Interrupting gives exit code 1; V2's line is printed, V3's never.
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(Contains(result.out, "Компилируется объект: VIEW QUILLMARK.V2 ...\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Компиляция прервана\n")) << result.out;
    EXPECT_FALSE(Contains(result.out, "QUILLMARK.V3 ...")) << result.out;
}

TEST_F(SandboxWorkflowTest, ConnectAndPasswordWithoutATerminalFailClearlyAndGoOn) {
    const TRunResult result = Cli("run",
                                  "connect scott;\n"
                                  "password;\n"
                                  "select 'дальше' from dual;\n");
    // CONNECT with a user only is echoed with the password masked and an empty connect string
    // after @.
    EXPECT_TRUE(Contains(result.out, "SQL> CONNECT SCOTT/*****@;\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "нет терминала")) << result.out;
    EXPECT_TRUE(Contains(result.out,
                         "Смена пароля пользователя: нет терминала, чтобы спросить "
                         "новый пароль\nПароль пользователя не изменён.\n"))
        << result.out;
    // The failed CONNECT logged the old session off: the query fails as not
    // connected, counts as an error, and the run still ends with its summary.
    EXPECT_TRUE(Contains(result.out, "ORA-03114")) << result.out;
    // Checking for a line starting with the text tells the query's result apart from the echoed
    // script line, which also holds it.
    EXPECT_FALSE(Contains(result.out, "\nдальше")) << result.out;
    EXPECT_TRUE(Contains(result.out, "Ошибок: 2")) << result.out;
    EXPECT_EQ(result.exitCode, 1) << result.out;
}

TEST_F(SandboxWorkflowTest, SpoolOutPrintsThroughLpWhenThereIsOne) {
    const std::filesystem::path bin = folder_.Path() / "bin";
    std::filesystem::create_directories(bin);
    // The stub lp writes its arguments one per line into lp-args.txt and prints a request id like
    // a real printer command.
    WriteWholeFile(bin / "lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                   folder_.File("lp-args.txt") + "'\necho 'request id is x-1'\n");
    ::chmod((bin / "lp").c_str(), 0755);
    const std::string script =
        "spool printed.lst\n"
        "prompt на бумагу\n"
        "spool out\n"
        "spool off\n";
    // The spool file is made in the current folder, which the child inherits.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    // The stub's folder comes first on PATH; the second run's PATH names a folder that does not
    // exist, so no lp is found.
    const TRunResult printed = Cli("run", script, "", "PATH='" + bin.string() + ":/usr/bin:/bin'");
    const TRunResult missing = Cli("run", script, "", "PATH='" + folder_.File("none") + "'");
    // The previous folder is restored before any check, so later tests in the process run from
    // their usual place.
    std::filesystem::current_path(previous);

    EXPECT_EQ(printed.exitCode, 0) << printed.out;
    // The stub got a -- and then the spool file's relative name, as made in the temporary folder.
    EXPECT_EQ(ReadWholeFile(folder_.File("lp-args.txt")), "--\nprinted.lst\n");
    EXPECT_FALSE(Contains(printed.out, "Ошибка печати текста.")) << printed.out;
    EXPECT_TRUE(Contains(ReadWholeFile(folder_.File("printed.lst")), "на бумагу"_cp));

    EXPECT_TRUE(Contains(missing.out, "Ошибка печати текста. (команда lp не найдена)\n"))
        << missing.out;
}

}  // namespace
}  // namespace quillmark::cli
