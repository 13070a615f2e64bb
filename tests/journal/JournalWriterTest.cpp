/*
 * Drives TJournalWriter through script runs on a scripted session and checks what each command
 * leaves in a text, XML or table journal. The fixture fixes the clock and the script file name and
 * hooks the writer to the script's AfterCommand, so expected lines can be built exactly. Errors go
 * to a recording sink rather than a dialog, and tests check that a bad name or a failed insert is
 * shown once and switches LogEnable off. Name checks for the table form and the resolution of
 * relative file names against a data directory are tested directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/VlOracleScript.h"
#include "journal/DataFileName.h"
#include "journal/JournalWriter.h"
#include "journal/TextJournal.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

class TRecordingMessages : public TJournalMessages {
public:
    // Stores title and text of each error box, converted from CP1251 so tests compare UTF-8
    // literals.
    void ShowError(const std::string& title, const std::string& text) override {
        shown.emplace_back(Cp1251ToUtf8(title), Cp1251ToUtf8(text));
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Reads in binary so line ends compare exactly as written; a file that is not there reads as
// empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class JournalWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: one file each.
        path_ = fs::temp_directory_path() /
                (std::string("qm_journal_writer_") + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
        // Any leftover file is removed so each test starts without a journal.
        fs::remove(path_);
        settings_.LogEnable = true;
        settings_.LogName = path_.string();
        session_.SetLogonUsername("scott");
        session_.LogOn();
        session_.Otherwise().FunctionCode(0);
        writer_.CurrentFileName = [] { return std::string("/scripts/deploy.sql"); };
        // A fixed clock lets every expected journal line carry the same time.
        writer_.Clock = [] { return TJournalTime{2026, 12, 11, 22, 36, 59}; };
        script_.SetSession(&session_);
        script_.Echo = false;
        script_.AfterCommand = [this](TVlOracleScript& sender, bool& handled) {
            writer_.ScriptAfterCommand(sender, handled);
        };
    }
    void TearDown() override { fs::remove(path_); }

    void Run(const std::string& text) {
        script_.SetLines(SplitLines(text));
        script_.Execute();
    }

    fs::path path_;
    TSettings settings_{"/tmp/backup/"};
    TScriptedSession session_;
    TRecordingMessages messages_;
    TJournalWriter writer_{settings_, &session_, messages_};
    TVlOracleScript script_;
};

// Only the CREATE TABLE, DROP USER, failed DROP TABLE and REM lines may appear in the file. The
// ALTER USER, CREATE USER and "alter users_table" lines leave nothing. A command that fails on the
// server is still journalled, with owner and name taken from its text.
TEST_F(JournalWriterTest, EveryCommandButUserDdlIsJournalled) {
    session_.On("drop table hr.missing").Error("ORA-00942: table or view does not exist", 942);
    Run("create table hr.t (a number);\n"
        "alter user scott identified by tiger;\n"
        "Create User x identified by y;\n"
        "alter users_table add (a number);\n"
        "drop user x;\n"
        "drop table hr.missing;\n"
        "rem done");
    // Builds one expected text line with the fixed time, the upper-cased logon user and the fixed
    // file name.
    const auto line = [](std::string owner, std::string name, std::string caption) {
        return TextJournalLine(
            {{2026, 12, 11, 22, 36, 59}, owner, name, caption, "SCOTT", "/scripts/deploy.sql"});
    };
    EXPECT_EQ(ReadFile(path_),
              line("HR", "T", "CREATE TABLE HR.T (A NUMBER);") + line("", "", "DROP USER X;") +
                  line("HR", "MISSING", "DROP TABLE HR.MISSING;") + line("", "", "REM DONE"));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(JournalWriterTest, OffMeansNothingIsTouched) {
    // With journalling off the file is not even created.
    settings_.LogEnable = false;
    Run("commit;");
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(JournalWriterTest, BlankNameIsReportedOnceAndSwitchesJournallingOff) {
    // A name of blanks counts as unset. The first commit reports it and turns LogEnable off, so
    // the second commit reports nothing.
    settings_.LogName = "   ";
    Run("commit;\ncommit;");
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Ошибка");
    EXPECT_EQ(messages_.shown[0].second,
              "Имя отчёта не задано. Протоколирование команд будет выключено.");
    EXPECT_FALSE(settings_.LogEnable);
}

TEST_F(JournalWriterTest, FormatIsChosenWithoutRegardToCase) {
    // "XmL" selects the XML form. "csv" matches no format, and the run below writes no file.
    settings_.LogFormat = "XmL";
    Run("commit;");
    EXPECT_EQ(ReadFile(path_).substr(0, 5), "<?xml");
    fs::remove(path_);
    settings_.LogFormat = "csv";
    Run("commit;");
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(JournalWriterTest, TableFormInsertsAndCommitsEachRecordInASecondSession) {
    // The db form writes through the session instead of a file. The quoted table name goes into
    // the INSERT as given, and the six values are bound as :1 to :6.
    settings_.LogFormat = "db";
    settings_.LogName = "audit.\"Deploy_Log\"";
    Run("create or replace view hr.v as select 1 x from dual;");
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].Sql,
              "INSERT INTO audit.\"Deploy_Log\" (timestamp, owner, object_name, command,  "
              "username, filename) VALUES(:1, :2, :3, :4, :5, :6) ");
    EXPECT_EQ(executed[1].Bind("1"), TOracleValue(TOracleDate{2026, 12, 11, 22, 36, 59}));
    EXPECT_EQ(executed[1].Bind("2"), TOracleValue("HR"));
    EXPECT_EQ(executed[1].Bind("3"), TOracleValue("V"));
    EXPECT_EQ(executed[1].Bind("5"), TOracleValue("SCOTT"));
    EXPECT_EQ(executed[1].Bind("6"), TOracleValue("/scripts/deploy.sql"));
    // The script's session never commits: the insert and its commit go to a
    // second session of the same logon, made once.
    EXPECT_EQ(executed[0].SessionId, 0);
    EXPECT_EQ(executed[1].SessionId, 1);
    Run("commit;");
    // The journal insert after the later commit also runs on session 1, so the second session is
    // reused.
    EXPECT_EQ(session_.Executed().back().SessionId, 1);
    const std::vector<std::string>& calls = session_.Calls();
    // The second session logs on exactly once and commits once per journalled command. Calls
    // without the "#1" prefix show that the script's own session commits nothing.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "#1 LogOn scott/@"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "#1 Commit"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Commit"), 0);
}

TEST_F(JournalWriterTest, TableFormFailureIsShownOnceAndEndsJournalling) {
    settings_.LogFormat = "DB";
    settings_.LogName = "journal";
    // This rule fails every journal insert on the table named "journal".
    session_.OnMatching("INSERT INTO journal .*")
        .Error("ORA-00942: table or view does not exist", 942);
    Run("commit;\ncommit;");
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Ошибка Oracle");
    EXPECT_EQ(messages_.shown[0].second,
              "ORA-00942: table or view does not exist\r\n"
              "Протоколирование команд будет выключено.");
    EXPECT_FALSE(settings_.LogEnable);
    // Three statements run in all: both commits and the one failed insert.
    EXPECT_EQ(session_.ExecutedSql().size(), 3u);
}

TEST_F(JournalWriterTest, TableNamesThatWouldChangeTheStatementAreRefused) {
    settings_.LogFormat = "db";
    for (const char* name :
         {"log; drop table x", "log --", "a.b.c", "\"\"", "1log", "x y", "\"a\"\"b\"", "owner."}) {
        // LogEnable and the messages are reset each round, so every name is checked on its own.
        settings_.LogEnable = true;
        settings_.LogName = name;
        messages_.shown.clear();
        // WriteLog is called directly, so only the name check runs, without any script.
        writer_.WriteLog("", "", "COMMIT;");
        ASSERT_EQ(messages_.shown.size(), 1u) << name;
        EXPECT_EQ(messages_.shown[0].first, "Ошибка") << name;
        EXPECT_FALSE(settings_.LogEnable) << name;
    }
    // Refused names never reach the server.
    EXPECT_TRUE(session_.ExecutedSql().empty());
    // Plain names, owner-qualified names, names with $ # _ and digits, and double-quoted names
    // (also with Cyrillic in CP1251) are accepted.
    for (const char* name : {"log", "AUDIT.LOG", "a$b#c_1", "\"My Log\"", "\"Схема\".\"Журнал\""}) {
        EXPECT_TRUE(IsValidJournalTableName(Utf8ToCp1251(name))) << name;
    }
}

// With a DataDirectory set, a relative LogName must land in that folder and not in the current
// directory, for both the text and the XML form.
TEST_F(JournalWriterTest, ARelativeNameLiesInTheDataDirectory) {
    const fs::path folder = path_.parent_path() / (path_.filename().string() + ".d");
    fs::create_directories(folder);
    writer_.DataDirectory = folder;
    for (const char* format : {"txt", "xml"}) {
        settings_.LogFormat = format;
        settings_.LogName = std::string("deploy.") + format;
        Run("commit;");
        EXPECT_TRUE(fs::is_regular_file(folder / settings_.LogName)) << format;
        EXPECT_FALSE(fs::exists(settings_.LogName)) << "not in the current directory";
    }
    fs::remove_all(folder);
}

// Relative names, with or without a subfolder, are joined to the directory, and CP1251 names come
// back as UTF-8 paths. An absolute name, an empty name or an empty directory leaves the name as it
// is.
TEST(DataFileNameTest, RelativeNamesResolveAgainstTheDataDirectory) {
    const fs::path data = "/var/lib/qm";
    const struct {
        std::string name;
        fs::path directory;
        std::string resolved;
    } cases[] = {
        {"quillmark.log", data, "/var/lib/qm/quillmark.log"},
        {"logs/deploy.xml", data, "/var/lib/qm/logs/deploy.xml"},
        {"/tmp/deploy.log", data, "/tmp/deploy.log"},
        {"", data, ""},
        {"quillmark.log", "", "quillmark.log"},
        {Utf8ToCp1251("журнал.log"), data, "/var/lib/qm/журнал.log"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDataFileName(c.name, c.directory), c.resolved) << c.name;
    }
    EXPECT_TRUE(ProgramDataDirectory().is_absolute());
}

TEST_F(JournalWriterTest, FileErrorsReachTheRun) {
    // The folder cannot exist, so opening the file fails. That failure is thrown out of Run
    // instead of being shown, and LogEnable stays on.
    settings_.LogName = "/nonexistent-folder/journal.log";
    EXPECT_THROW(Run("commit;"), std::runtime_error);
    EXPECT_TRUE(settings_.LogEnable);
}

}  // namespace
}  // namespace quillmark
