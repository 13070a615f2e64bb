// The run workflow against the scripted session: the empty script, the
// critical-objects answer, the backup of stored code byte for byte, the row
// marks, the error count and the automatic compile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/RunWorkflow.h"
#include "app/StoredCodeBackup.h"
#include "engine/PlainTextOutput.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// Columns of every scripted source answer: the line number and a text of up to 4000 characters, as
// the rows in ScriptPackageSource and the later tests give them.
const std::vector<TColumnInfo> kSourceColumns = {{"LINE", ftInteger, 0}, {"TEXT", ftString, 4000}};

// Two stored-code units of one package (the spec and the body, each ended by a "/" line) plus a
// table change; the changed-objects query for it is scripted with one owner bind and two name
// binds.
const char* const kPackageScript =
    "create or replace package scott.pkg_a is\n"
    "  procedure p;\n"
    "end;\n"
    "/\n"
    "create or replace package body scott.pkg_a is\n"
    "  procedure p is begin null; end;\n"
    "end;\n"
    "/\n"
    "alter table scott.emp add (bonus number);\n";

// Every statement the tests do not script answers with function code 0. The backup clock reads
// times_ in turn and repeats the last entry once the list runs out, so a test picks the second
// that each backup file is named after.
class RunWorkflowTest : public DataModuleTest {
protected:
    RunWorkflowTest() {
        Session().Otherwise().FunctionCode(0);
        // clockCalls_ counts the reads. With two entries, the first read gives index 0 and every
        // later read gives min(n, 1) = 1.
        Dm().Backup().Clock = [this] {
            return times_.at(std::min(clockCalls_++, times_.size() - 1));
        };
    }

    // The changed objects of kPackageScript; nothing depends on them.
    void ScriptPackageObjects() {
        // The changed objects are the table and both package units. Only the two package rows lead
        // to source fetches; the table is skipped.
        Session()
            .On(ChangedObjectsSql(":o1", ":n1, :n2"))
            .Columns(kObjectColumns)
            .Row(ObjectRow("SCOTT", "EMP", "TABLE"))
            .Row(ObjectRow("SCOTT", "PKG_A", "PACKAGE"))
            .Row(ObjectRow("SCOTT", "PKG_A", "PACKAGE BODY"));
        // The dependent-objects answer has columns but no rows, so no dependent object is found.
        Session().On(DependentObjectsSql(":o1", ":n1, :n2")).Columns(kObjectColumns);
    }

    // Two answers are queued for the same source SQL and taken in order: the first for the
    // package, the second for its body. Trailing blanks, a CRLF line and a last line without a
    // newline show in the expected bytes as CRLF-ended lines with the blanks trimmed.
    void ScriptPackageSource() {
        Session()
            .On(kSourceSql)
            .Columns(kSourceColumns)
            .Row({1, "PACKAGE pkg_a IS\n"})
            .Row({2, "  PROCEDURE p;   \n"})
            .Row({3, "END;"});
        Session()
            .On(kSourceSql)
            .Columns(kSourceColumns)
            .Row({1, "PACKAGE BODY pkg_a IS\n"})
            .Row({2, "  PROCEDURE p IS BEGIN NULL; END;\r\n"})
            .Row({3, "END;\n"});
    }

    fs::path BackupFolder() const { return folder_.Path() / "Backup"; }

    // Sorted, so comparisons do not depend on directory order. std::filesystem::directory_iterator
    // throws if the folder is missing, so call this only where a backup is expected.
    std::vector<std::string> BackupFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(BackupFolder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> RowTexts() const {
        std::vector<std::string> rows;
        for (const TCommandRow& row : dm_->CommandRows()) {
            rows.push_back(Cp1251ToUtf8(row.Text));
        }
        return rows;
    }

    // The expected file-name suffix is this reading's day, month, year, hour, minute and second:
    // two digits each, four for the year.
    std::vector<TJournalTime> times_ = {{2024, 3, 5, 7, 8, 9}};
    std::size_t clockCalls_ = 0;
};

// An empty list and a list of only blank lines (spaces, a tab, a lone CR) are both empty. actRun
// throws before any statement runs, any status text is set or any command row is made.
TEST_F(RunWorkflowTest, EmptyScriptStopsBeforeAnything) {
    for (const TStringList& lines : {TStringList{}, TStringList{"", "  ", "\t", "\r"}}) {
        try {
            Dm().actRun(lines);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(Cp1251ToUtf8(error.what()), "Скрипт пустой");
        }
    }
    EXPECT_TRUE(StatementsRun().empty());
    EXPECT_TRUE(ui_.StatusTexts.empty());
    EXPECT_TRUE(Dm().CommandRows().empty());
}

// With one clock reading, the package and its body go into one file named after the lower-cased
// object name and that second.
TEST_F(RunWorkflowTest, PackageAndBodyInTheSameSecondShareOneFile) {
    ScriptPackageObjects();
    ScriptPackageSource();
    Dm().BackupObject = true;
    ASSERT_TRUE(Dm().actRun(ScriptLines(kPackageScript)));

    EXPECT_EQ(BackupFiles(), (std::vector<std::string>{"pkg_a_05032024070809.sql"}));
    ExpectGoldenBytes(ReadBytes(BackupFolder() / "pkg_a_05032024070809.sql"),
                      "backup_package_and_body.sql");
    // Owner, name and type of each code object, the table skipped.
    std::vector<std::vector<TOracleValue>> sourceBinds;
    // Only the source queries are kept, with their owner, name and type binds in the order they
    // ran.
    for (const TExecutedStatement& statement : Session().Executed()) {
        if (statement.Sql == kSourceSql) {
            sourceBinds.push_back({statement.Bind("1"), statement.Bind("2"), statement.Bind("3")});
        }
    }
    EXPECT_EQ(sourceBinds, (std::vector<std::vector<TOracleValue>>{
                               {"SCOTT", "PKG_A", "PACKAGE"}, {"SCOTT", "PKG_A", "PACKAGE BODY"}}));
    // The backup comes before the script's first statement.
    const std::vector<std::string> statements = StatementsRun();
    // lastSource is a reverse iterator; rend() - lastSource - 1 turns it into a forward index.
    // With [x, src, src, create…], lastSource is rbegin()+1, so 4 - 1 - 1 = 2, which is below
    // firstScript's index 3.
    const auto lastSource = std::find(statements.rbegin(), statements.rend(), kSourceSql);
    const auto firstScript = std::find_if(statements.begin(), statements.end(), [](const auto& s) {
        return s.rfind("create or replace package", 0) == 0;
    });
    EXPECT_LT(statements.rend() - lastSource - 1, firstScript - statements.begin());
}

// With two readings, the package takes the first second and the body the next, so each gets a file
// of its own.
TEST_F(RunWorkflowTest, BackupsOfLaterSecondsGoToFilesOfTheirOwn) {
    ScriptPackageObjects();
    ScriptPackageSource();
    times_ = {{2024, 3, 5, 7, 8, 9}, {2024, 3, 5, 7, 8, 10}};
    Dm().BackupObject = true;
    Dm().actRun(ScriptLines(kPackageScript));
    EXPECT_EQ(BackupFiles(),
              (std::vector<std::string>{"pkg_a_05032024070809.sql", "pkg_a_05032024070810.sql"}));
    // The body's file: the owner is added to the first line, lines end in CRLF, and the stored
    // CRLF is not doubled.
    EXPECT_EQ(ReadBytes(BackupFolder() / "pkg_a_05032024070810.sql"),
              "CREATE OR REPLACE PACKAGE BODY scott.pkg_a IS\r\n"
              "  PROCEDURE p IS BEGIN NULL; END;\r\n"
              "END;\r\n");

    // A run in a second already used appends after the backslash line.
    times_ = {{2024, 3, 5, 7, 8, 10}};
    // Resetting the count makes every read of the second run return the already used second, so
    // both units go into the file that holds the body.
    clockCalls_ = 0;
    // Source answers are given again for the second run's two fetches.
    ScriptPackageSource();
    Dm().actRun(ScriptLines(kPackageScript));
    // Each appended unit follows a line holding a single backslash, and the earlier content stays
    // as it was.
    EXPECT_EQ(ReadBytes(BackupFolder() / "pkg_a_05032024070810.sql"),
              "CREATE OR REPLACE PACKAGE BODY scott.pkg_a IS\r\n"
              "  PROCEDURE p IS BEGIN NULL; END;\r\n"
              "END;\r\n"
              "\\\r\n"
              "CREATE OR REPLACE PACKAGE scott.pkg_a IS\r\n"
              "  PROCEDURE p;\r\n"
              "END;\r\n"
              "\\\r\n"
              "CREATE OR REPLACE PACKAGE BODY scott.pkg_a IS\r\n"
              "  PROCEDURE p IS BEGIN NULL; END;\r\n"
              "END;\r\n");
}

// The type word comes from the type argument, in capitals, whatever the stored case or spacing.
// The owner is lower-cased and put before the name, and trailing blanks and the line end are
// dropped. A line shorter than the keyword leaves no name. A name already qualified with its own
// owner (any case, quoted, spaces around the dot) is not qualified twice. A name that only equals
// the owner or starts with its letters still gets the prefix.
TEST(StoredCodeBackupTest, FirstLineBecomesACreateStatementOfTheOwner) {
    struct TCase {
        const char* type;
        const char* owner;
        const char* stored;
        const char* written;
    };
    const TCase cases[] = {
        {"PROCEDURE", "SCOTT", "PROCEDURE p1 IS\n", "CREATE OR REPLACE PROCEDURE scott.p1 IS"},
        {"PACKAGE BODY", "HR", "package body  pkg as  \r\n",
         "CREATE OR REPLACE PACKAGE BODY hr.pkg as"},
        {"FUNCTION", "SCOTT", "FUNCTION \"F\" RETURN NUMBER",
         "CREATE OR REPLACE FUNCTION scott.\"F\" RETURN NUMBER"},
        {"FUNCTION", "SCOTT", "FUNC", "CREATE OR REPLACE FUNCTION scott."},
        {"PROCEDURE", "ТЕСТ", "PROCEDURE p", "CREATE OR REPLACE PROCEDURE тест.p"},
        // A unit created with its schema's name keeps it in the dictionary;
        // the schema is not named twice.
        {"PACKAGE", "QUILLMARK", "package quillmark.pk is",
         "CREATE OR REPLACE PACKAGE quillmark.pk is"},
        {"PACKAGE BODY", "SCOTT", "PACKAGE BODY \"SCOTT\" . pkg AS",
         "CREATE OR REPLACE PACKAGE BODY scott.pkg AS"},
        {"PROCEDURE", "SCOTT", "PROCEDURE scott IS", "CREATE OR REPLACE PROCEDURE scott.scott IS"},
        {"PROCEDURE", "SCOTT", "PROCEDURE scottish.p IS",
         "CREATE OR REPLACE PROCEDURE scott.scottish.p IS"},
    };
    for (const TCase& c : cases) {
        // The owner goes in as Windows-1251 and the result comes back to UTF-8, so the Cyrillic
        // owner is lowered in that encoding.
        EXPECT_EQ(Cp1251ToUtf8(BackupFirstLine(c.type, Utf8ToCp1251(c.owner), c.stored)),
                  c.written);
    }
}

// Each name is lower-cased, Cyrillic letters too. Slashes, backslashes, the characters :*?"<>|,
// and the tab each become an underscore, while dots stay. "../../ETC/PASSWD" gives
// ".._.._etc_passwd_" plus the time suffix, a plain name inside the backup folder.
TEST(StoredCodeBackupTest, FileNamesStayInsideTheBackupFolder) {
    const TJournalTime time{2024, 12, 31, 23, 59, 58};
    struct TCase {
        const char* name;
        const char* file;
    };
    const TCase cases[] = {
        {"P1", "p1_31122024235958.sql"},
        {"PKG_Ё", "pkg_ё_31122024235958.sql"},
        {"../../ETC/PASSWD", ".._.._etc_passwd_31122024235958.sql"},
        {"..", ".._31122024235958.sql"},
        {"A\\B:C*D?E\"F<G>H|I\tJ", "a_b_c_d_e_f_g_h_i_j_31122024235958.sql"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(BackupFileName(Utf8ToCp1251(c.name), time)), c.file);
    }
}

// A dictionary name with a slash and dots is written as one file inside the backup folder, and
// nothing is created in the folder above it.
TEST_F(RunWorkflowTest, CraftedObjectNameIsBackedUpInsideTheFolder) {
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "../EVIL", "PROCEDURE"));
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Session()
        .On(kSourceSql)
        .Columns(kSourceColumns)
        .Row({1, "PROCEDURE \"../EVIL\" IS BEGIN NULL; END;"});
    Dm().BackupObject = true;
    Dm().actRun(ScriptLines("drop procedure scott.\"../EVIL\";"));
    EXPECT_EQ(BackupFiles(), (std::vector<std::string>{".._evil_05032024070809.sql"}));
    EXPECT_FALSE(fs::exists(folder_.Path() / "evil_05032024070809.sql"));
}

// The core's texts are Windows-1251; the file system's names are UTF-8: a
// Cyrillic folder and object name land where a user looking for them would.
TEST_F(RunWorkflowTest, CyrillicBackupFolderAndObjectNamesAreUtf8OnDisk) {
    // The core hands over a Windows-1251 path with a trailing slash. The run must convert it and
    // the object name to UTF-8 for the disk, or the file would not be found under the Cyrillic
    // names below.
    settings_.BackupDirectory = Utf8ToCp1251((folder_.Path() / "Резерв").string() + "/");
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", Utf8ToCp1251("ПРОЦ"), "PROCEDURE"));
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Session().On(kSourceSql).Columns(kSourceColumns).Row({1, "PROCEDURE p IS BEGIN NULL; END;"});
    Dm().BackupObject = true;
    Dm().actRun(ScriptLines("drop procedure scott.p;"));
    EXPECT_TRUE(fs::is_regular_file(folder_.Path() / "Резерв" / "проц_05032024070809.sql"));
}

// With only a table changed, no source query runs and the backup folder is never created.
TEST_F(RunWorkflowTest, NoStoredCodeNoBackupFolder) {
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "EMP", "TABLE"));
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Dm().BackupObject = true;
    Dm().actRun(ScriptLines("drop table scott.emp;"));
    EXPECT_FALSE(fs::exists(BackupFolder()));
    const std::vector<std::string> statements = StatementsRun();
    EXPECT_EQ(std::count(statements.begin(), statements.end(), kSourceSql), 0);
}

// The failed source fetch is shown once as an Oracle error. The package is then skipped, while the
// body is still backed up and the script still completes.
TEST_F(RunWorkflowTest, DatabaseErrorOfOneObjectIsShownAndTheNextFollows) {
    ScriptPackageObjects();
    // The error answer is queued first, so the package's fetch gets it and the body's fetch gets
    // the rows.
    Session().On(kSourceSql).Error("ORA-00942: table or view does not exist", 942);
    Session()
        .On(kSourceSql)
        .Columns(kSourceColumns)
        .Row({1, "PACKAGE BODY pkg_a IS"})
        .Row({2, "END;"});
    Dm().BackupObject = true;
    ASSERT_TRUE(Dm().actRun(ScriptLines(kPackageScript)));
    EXPECT_EQ(
        ui_.Errors(),
        (std::vector<std::string>{"Ошибка Oracle | ORA-00942: table or view does not exist"}));
    EXPECT_EQ(ReadBytes(BackupFolder() / "pkg_a_05032024070809.sql"),
              "CREATE OR REPLACE PACKAGE BODY scott.pkg_a IS\r\nEND;\r\n");
    EXPECT_EQ(ui_.StatusTexts.back(), "Скрипт выполнен");
}

// A folder whose parent is missing cannot be made. The run throws before it shows the running
// status, so no script statement starts.
TEST_F(RunWorkflowTest, BackupFolderThatCannotBeMadeEndsTheRun) {
    ScriptPackageObjects();
    ScriptPackageSource();
    settings_.BackupDirectory = (folder_.Path() / "missing" / "Backup").string();
    Dm().BackupObject = true;
    EXPECT_THROW(Dm().actRun(ScriptLines(kPackageScript)), std::runtime_error);
    EXPECT_EQ(std::count(ui_.StatusTexts.begin(), ui_.StatusTexts.end(), "Выполнение скрипта..."),
              0);
}

TEST_F(RunWorkflowTest, RowsAreMarkedWithTheResultOfTheirCommands) {
    Session().On("select ':' x from dual").Columns({{"X", ftString, 1}}).Row({":"}).FunctionCode(4);
    Session()
        .On("insert into scott.t values (1)")
        .Error("ORA-00942: table or view does not exist", 942);
    // Warning flags with this function code mark the procedure's row as an error. The all_errors
    // query answers with no rows.
    Session()
        .On("create or replace procedure scott.p is begin x; end;")
        .WarningFlags(32)
        .FunctionCode(24);
    Session()
        .On("SELECT line,position,text FROM all_errors WHERE owner\n       LIKE NVL(:1,'%') AND "
            "name LIKE :2")
        .Columns({{"LINE", ftInteger, 0}, {"POSITION", ftInteger, 0}, {"TEXT", ftString, 100}});
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "P", "PROCEDURE", "INVALID"));
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);

    ASSERT_TRUE(
        Dm().actRun(ScriptLines("select ':' x from dual;\n"
                                "insert into scott.t values (1);\n"
                                "create or replace procedure scott.p is begin x; end;\n"
                                "/\n"
                                "drop view v;\n")));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{
                              "1. ( 1 ) [ SQL команда ] SELECT ': Ок",
                              "2. ( 2 ) [ SQL команда ] INSERT INTO SCOTT.T VALUES (1); : Ошибка",
                              "3. ( 3 ) [ Хранимый PL/SQL ] CREATE OR REPLACE PROCEDURE SCOTT.P IS "
                              "BEGIN X; END; : Ошибка",
                              "4. ( 5 ) [ SQL команда ] DROP VIEW V; : Ок",
                          }));
    std::vector<TColor> colors;
    for (const TCommandRow& row : Dm().CommandRows()) {
        colors.push_back(row.Color);
    }
    EXPECT_EQ(colors, (std::vector<TColor>{clBlack, clRed, clRed, clRed}));

    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().ErrorCount.Text), "Ошибок: 2");
    EXPECT_TRUE(Dm().Counts().ErrorCount.Red);
    // The status is cleared first, then shows running, then done with errors. An error run shows a
    // message and does not beep; RunWithoutErrors checks the beep.
    EXPECT_EQ(ui_.StatusTexts, (std::vector<std::string>{"", "Выполнение скрипта...",
                                                         "Скрипт выполнен с ошибками"}));
    EXPECT_EQ(ui_.Messages(), (std::vector<std::string>{"Внимание !!! Ошибка выполнения скрипта"}));
    EXPECT_EQ(std::count(ui_.Events.begin(), ui_.Events.end(), "beep"), 0);
    // The invalid objects are reopened after the run.
    EXPECT_EQ(StatementsRun().back(), kInvalidObjectsSql);
    EXPECT_GT(ui_.ChangedCount[TMainView::Output], 0);
}

// A clean run: the count is not red, the final status is plain completion, the last event is a
// beep, and no message appears.
TEST_F(RunWorkflowTest, RunWithoutErrors) {
    Session().On("select 1 from dual").Columns({{"1", ftInteger, 0}}).Row({1}).FunctionCode(4);
    ASSERT_TRUE(Dm().actRun(ScriptLines("select 1 from dual;")));
    EXPECT_EQ(RowTexts(),
              (std::vector<std::string>{"1. ( 1 ) [ SQL команда ] SELECT 1 FROM DUAL; : Ок"}));
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().ErrorCount.Text), "Ошибок: 0");
    EXPECT_FALSE(Dm().Counts().ErrorCount.Red);
    EXPECT_EQ(ui_.StatusTexts.back(), "Скрипт выполнен");
    EXPECT_EQ(ui_.Events.back(), "beep");
    EXPECT_TRUE(ui_.Messages().empty());
}

// Abort and Closed stop the run before any script statement, source fetch or backup folder;
// Continue runs everything. The dialog lists the package once per changed unit (spec and body),
// with the changed list checked and the dependent list not.
TEST_F(RunWorkflowTest, CriticalObjectsWarningDecidesWhetherTheScriptRuns) {
    struct TCase {
        TWarningResult answer;
        bool runs;
    };
    for (const TCase c : {TCase{TWarningResult::Abort, false}, TCase{TWarningResult::Closed, false},
                          TCase{TWarningResult::Continue, true}}) {
        ScriptPackageObjects();
        ScriptPackageSource();
        settings_.AlertObjectChanged = true;
        settings_.CriticalObjects = "SCOTT.PKG_A\r\n";
        Dm().BackupObject = true;
        ui_.WarningAnswer = c.answer;
        // The fixture stays alive across the three answers, so only statements after this count
        // belong to this pass.
        const std::size_t before = StatementsRun().size();

        EXPECT_EQ(Dm().actRun(ScriptLines(kPackageScript)), c.runs);
        ASSERT_TRUE(ui_.Warning.has_value());
        EXPECT_EQ(ui_.Warning->Changed, (std::vector<std::string>{"SCOTT.PKG_A", "SCOTT.PKG_A"}));
        EXPECT_TRUE(ui_.Warning->ChangedChecked);
        EXPECT_FALSE(ui_.Warning->DependentChecked);
        const std::vector<std::string> all = StatementsRun();
        const std::vector<std::string> statements(all.begin() + static_cast<long>(before),
                                                  all.end());
        const bool scriptRan = std::any_of(statements.begin(), statements.end(), [](const auto& s) {
            return s.rfind("create or replace package", 0) == 0;
        });
        EXPECT_EQ(scriptRan, c.runs);
        EXPECT_EQ(std::count(statements.begin(), statements.end(), kSourceSql) > 0, c.runs);
        EXPECT_EQ(fs::exists(BackupFolder()), c.runs);
    }
}

// The critical list names only HR objects, so with both alerts on nothing matches and the script
// runs without a dialog.
TEST_F(RunWorkflowTest, NoCriticalObjectFoundNoWarning) {
    ScriptPackageObjects();
    settings_.AlertObjectChanged = true;
    settings_.AlertObjectDependent = true;
    settings_.CriticalObjects = "HR.*\r\n";
    EXPECT_TRUE(Dm().actRun(ScriptLines(kPackageScript)));
    EXPECT_FALSE(ui_.Warning.has_value());
}

// The first run has no invalid objects scripted, so no recompile runs. Once one invalid procedure
// is left, the recompile runs exactly once, the status reports the compile as finished, and the
// errors query is the last statement.
TEST_F(RunWorkflowTest, AutomaticCompileRunsOnlyWithInvalidObjectsLeft) {
    const std::string recomp = "BEGIN sys.utl_recomp.recomp_serial(NULL); END;";
    Dm().AutoCompile = true;
    Dm().actRun(ScriptLines("begin null; end;\n/"));
    std::vector<std::string> statements = StatementsRun();
    EXPECT_EQ(std::count(statements.begin(), statements.end(), recomp), 0);

    Session()
        .On(kInvalidObjectsSql)
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "P", "PROCEDURE", "INVALID"));
    Session().On(kErrorsSql).Columns(kErrorColumns);
    Dm().actRun(ScriptLines("begin null; end;\n/"));
    statements = StatementsRun();
    EXPECT_EQ(std::count(statements.begin(), statements.end(), recomp), 1);
    EXPECT_EQ(ui_.StatusTexts.back(), "Компиляция окончена");
    EXPECT_EQ(StatementsRun().back(), kErrorsSql);
}

// The window stays alive during a run: the statements run on a worker while
// the window handles its events, the output arrives piece by piece, and the
// window breaks the statement that waits and stops the run there.
TEST_F(RunWorkflowTest, LiveRunIsBrokenFromTheWindowWhileAStatementWaits) {
    // The update reports 14 rows. The select blocks until a break reaches the session.
    Session().On("update scott.emp set sal = sal").RowsProcessed(14).FunctionCode(5);
    Session().On("select count(*) from big").WaitsForBreak();
    // Collects the script's output as plain text, so the callback can see how far the run has got.
    TPlainTextOutput output(Dm().Script().Output());
    std::string outputAtBreak;
    bool runningAtBreak = false;
    int eventCalls = 0;
    // Runs on each ProcessEvents call during the live run. The first call that sees the select's
    // echo records the output and the running flag, then breaks the run. The 3000-call limit
    // breaks the run anyway, so a missing echo fails the test instead of hanging it. A non-empty
    // outputAtBreak keeps the break to one.
    ui_.OnProcessEvents = [&] {
        ++eventCalls;
        // The second statement's echo is printed before it is sent; a
        // window that never sees it still ends the wait, and the test fails.
        const bool echoed = output.Text().find("select count(*) from big") != std::string::npos;
        if (outputAtBreak.empty() && (echoed || eventCalls > 3000)) {
            outputAtBreak = Cp1251ToUtf8(output.Text());
            runningAtBreak = Dm().Running();
            Dm().actRunBreak();
        }
    };
    EXPECT_FALSE(Dm().Running());
    Dm().LiveRun = true;
    Dm().actRun(
        ScriptLines("update scott.emp set sal = sal;\n"
                    "select count(*) from big;\n"
                    "delete from scott.emp;\n"));
    EXPECT_FALSE(Dm().Running());
    EXPECT_TRUE(runningAtBreak);
    EXPECT_NE(outputAtBreak.find("update scott.emp set sal = sal"), std::string::npos)
        << outputAtBreak;
    EXPECT_NE(outputAtBreak.find("select count(*) from big"), std::string::npos) << outputAtBreak;
    // At the break, the cancellation error is not in the output yet; it arrives only after the
    // run.
    EXPECT_EQ(outputAtBreak.find("ORA-01013"), std::string::npos) << outputAtBreak;
    EXPECT_NE(output.Text().find("ORA-01013"), std::string::npos) << Cp1251ToUtf8(output.Text());
    // The update is OK, the broken select is an error, and the delete is marked not run and never
    // reaches the session.
    ASSERT_EQ(RowTexts().size(), 3u);
    EXPECT_TRUE(RowTexts()[0].ends_with(" Ок")) << RowTexts()[0];
    EXPECT_TRUE(RowTexts()[1].ends_with(" Ошибка")) << RowTexts()[1];
    EXPECT_TRUE(RowTexts()[2].ends_with(" Не выполнена")) << RowTexts()[2];
    const std::vector<std::string> statements = StatementsRun();
    EXPECT_EQ(std::find(statements.begin(), statements.end(), "delete from scott.emp"),
              statements.end());
    // The session works on this thread again after the run.
    Session().On("select 1 from dual").Columns({{"1", ftInteger, 0}}).Row({1}).FunctionCode(4);
    // The callback is cleared, so this query is not broken. It runs on the test thread, and the
    // session's call runner must be back to null.
    ui_.OnProcessEvents = nullptr;
    eventCalls = 0;
    TOracleQuery query(&Dm().Session());
    query.SetSQL("select 1 from dual");
    query.Execute();
    EXPECT_EQ(query.Field(0).AsText(), "1");
    EXPECT_EQ(Dm().Session().CallRunner(), nullptr);
}

// "@part.sql" is resolved from the folder of the file given to SetScriptFile. That call also sets
// the journal's current file name, and an empty path clears it.
TEST_F(RunWorkflowTest, RelativeScriptsAreFoundBesideTheOpenFile) {
    const fs::path scripts = folder_.Path() / "scripts";
    fs::create_directories(scripts);
    std::ofstream(scripts / "part.sql", std::ios::binary) << "select 2 from dual;\r\n";
    Session().On("select 2 from dual").Columns({{"2", ftInteger, 0}}).Row({2}).FunctionCode(4);
    Dm().SetScriptFile(scripts / "main.sql");
    EXPECT_EQ(Dm().Journal().CurrentFileName(), (scripts / "main.sql").string());
    Dm().actRun(ScriptLines("@part.sql\n"));
    const std::vector<std::string> statements = StatementsRun();
    EXPECT_NE(std::find(statements.begin(), statements.end(), "select 2 from dual"),
              statements.end());
    Dm().SetScriptFile({});
    EXPECT_EQ(Dm().Journal().CurrentFileName(), "");
}

}  // namespace
}  // namespace quillmark
