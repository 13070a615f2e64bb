// The table form of the journal on the embedded sandbox: a table made by the
// test receives one row per command, whatever becomes of the script's own
// transaction; a missing table ends journalling once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"
#include "journal/JournalWriter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleQuery.h"
#include "oracle/SessionFactory.h"
#include "oracle/sandbox/session/SandboxSession.h"
#include "settings/Settings.h"

namespace quillmark {
namespace {

// Records each error box the journal would show, converted from CP1251 to UTF-8 so checks can use
// UTF-8 literals.
class TRecordingMessages : public TJournalMessages {
public:
    void ShowError(const std::string& title, const std::string& text) override {
        shown.emplace_back(Cp1251ToUtf8(title), Cp1251ToUtf8(text));
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Each test logs on to an in-memory sandbox, creates deploy_log, and passes each executed command
// to the writer through AfterCommand.
class JournalTableTest : public testing::Test {
protected:
    void SetUp() override {
        session_.SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        session_.LogOn();
        TOracleQuery ddl(&session_);
        // The table is created here; the missing-table test below shows the writer does not create
        // one itself.
        ddl.SetSQL(
            "CREATE TABLE deploy_log (timestamp DATE, owner VARCHAR2(30), "
            "object_name VARCHAR2(128), command VARCHAR2(61), username VARCHAR2(30), "
            "filename VARCHAR2(150))");
        ddl.Execute();
        settings_.LogEnable = true;
        settings_.LogFormat = "db";
        // A fixed script file name makes the filename column predictable.
        writer_.CurrentFileName = [] { return std::string("/scripts/deploy.sql"); };
        script_.SetSession(&session_);
        script_.Echo = false;
        script_.AfterCommand = [this](TVlOracleScript& sender, bool& handled) {
            writer_.ScriptAfterCommand(sender, handled);
        };
    }

    void Run(TStringList lines) {
        script_.SetLines(std::move(lines));
        script_.Execute();
    }

    sandbox::TSandboxSession session_;
    TSettings settings_{"/tmp/backup/"};
    TRecordingMessages messages_;
    // The writer is declared after settings_, session_ and messages_ because its initializer uses
    // them, and members are built in declaration order.
    TJournalWriter writer_{settings_, &session_, messages_};
    TVlOracleScript script_;
};

TEST_F(JournalTableTest, EveryCommandBecomesARow) {
    // The owner-qualified name refers to the table that SetUp created for the logged-on user.
    settings_.LogName = "scott.deploy_log";
    Run({"create table scott.t (a number);", "insert into scott.t values (1);"});
    EXPECT_TRUE(messages_.shown.empty());
    TOracleDataSet rows(&session_);
    rows.SetQueryAllRecords(true);
    // Ordering by command puts the CREATE row before the INSERT row, so the checks below see a
    // fixed order.
    rows.SetSQL(
        "SELECT owner, object_name, command, username, filename FROM deploy_log "
        "ORDER BY command");
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.Field(0).AsText(), "SCOTT");
    EXPECT_EQ(rows.Field(1).AsText(), "T");
    EXPECT_EQ(rows.Field(2).AsText(), "CREATE TABLE SCOTT.T (A NUMBER);");
    EXPECT_EQ(rows.Field(3).AsText(), "SCOTT");
    EXPECT_EQ(rows.Field(4).AsText(), "/scripts/deploy.sql");
    rows.Next();
    // Commands are stored upper-cased. The INSERT row has an empty owner, while the CREATE row
    // takes its owner and name from the created table.
    EXPECT_EQ(rows.Field(0).AsText(), "");
    EXPECT_EQ(rows.Field(2).AsText(), "INSERT INTO SCOTT.T VALUES (1);");
}

TEST_F(JournalTableTest, AMissingTableEndsJournallingOnce) {
    settings_.LogName = "missing_log";
    // Both commits try to journal into a table that does not exist. The first failure is shown
    // with the Oracle error and turns LogEnable off, so the second commit shows nothing.
    Run({"commit;", "commit;"});
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Ошибка Oracle");
    EXPECT_NE(messages_.shown[0].second.find("ORA-00942"), std::string::npos)
        << messages_.shown[0].second;
    // The notice that journalling is switched off follows the server's message after a CRLF.
    EXPECT_NE(messages_.shown[0].second.find("\r\nПротоколирование команд будет выключено."),
              std::string::npos);
    EXPECT_FALSE(settings_.LogEnable);
}

// The script's transaction is its own: the journal neither commits it nor
// loses its rows when the script rolls back. Both programs' sessions: the
// sandbox driver itself and the session that chooses its driver at logon.
TEST(JournalTransactionTest, TheScriptsRollbackUndoesItsWorkAndKeepsTheJournal) {
    // Each session kind is run once with a rollback end and once with a commit end. workRows is
    // the row count another session must then see.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TOracleSession>()> makeSession;
    } sessions[] = {
        {"sandbox", [] { return std::make_unique<sandbox::TSandboxSession>(); }},
        {"switching", [] { return CreateSwitchingSession(); }},
    };
    const struct {
        const char* end;
        int workRows;
    } ends[] = {{"rollback;", 0}, {"commit;", 2}};
    for (const auto& kind : sessions) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(kind.name) + " " + end.end);
            std::unique_ptr<TOracleSession> session = kind.makeSession();
            session->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
            session->LogOn();
            TOracleQuery ddl(session.get());
            for (const char* sql :
                 {"CREATE TABLE work_rows (n NUMBER)",
                  "CREATE TABLE deploy_log (timestamp DATE, owner VARCHAR2(30), "
                  "object_name VARCHAR2(128), command VARCHAR2(61), username VARCHAR2(30), "
                  "filename VARCHAR2(150))"}) {
                ddl.SetSQL(sql);
                ddl.Execute();
            }
            TSettings settings("/tmp/backup/");
            settings.LogEnable = true;
            settings.LogFormat = "db";
            settings.LogName = "deploy_log";
            TRecordingMessages messages;
            TJournalWriter writer(settings, session.get(), messages);
            TVlOracleScript script;
            script.SetSession(session.get());
            script.Echo = false;
            // The lambda captures the writer by reference; the writer outlives Execute in this
            // scope.
            script.AfterCommand = [&writer](TVlOracleScript& sender, bool& handled) {
                writer.ScriptAfterCommand(sender, handled);
            };
            script.SetLines({"insert into work_rows values (1);",
                             "insert into work_rows values (2);", end.end});
            script.Execute();
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_TRUE(settings.LogEnable);

            // Seen from another session: only what was committed.
            std::unique_ptr<TOracleSession> reader = session->CreateSession();
            reader->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
            reader->LogOn();
            TOracleQuery count(reader.get());
            count.SetSQL("SELECT COUNT(*) FROM work_rows");
            count.Execute();
            // A rollback leaves 0 rows for the reader and a commit leaves 2.
            EXPECT_EQ(count.Field(0).AsText(), std::to_string(end.workRows));
            count.SetSQL("SELECT command FROM deploy_log ORDER BY command");
            count.Execute();
            std::vector<std::string> commands;
            for (; !count.Eof(); count.Next()) {
                commands.push_back(count.Field(0).AsText());
            }
            // Both inserts and the ending command are journalled upper-cased whatever the ending.
            // Sorting matches the query's ORDER BY command.
            std::vector<std::string> journalled = {"INSERT INTO WORK_ROWS VALUES (1);",
                                                   "INSERT INTO WORK_ROWS VALUES (2);",
                                                   ascii::Upper(end.end)};
            std::sort(journalled.begin(), journalled.end());
            EXPECT_EQ(commands, journalled);
        }
    }
}

}  // namespace
}  // namespace quillmark
