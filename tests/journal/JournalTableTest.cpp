// The table form of the journal on the embedded sandbox: a table made by the
// test receives one row per command; a missing table ends journalling once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"
#include "journal/JournalWriter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleQuery.h"
#include "oracle/sandbox/SandboxSession.h"
#include "settings/Settings.h"

namespace quillmark {
namespace {

class TRecordingMessages : public TJournalMessages {
public:
    void ShowError(const std::string& title, const std::string& text) override {
        shown.emplace_back(Cp1251ToUtf8(title), Cp1251ToUtf8(text));
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

class JournalTableTest : public testing::Test {
protected:
    void SetUp() override {
        session_.SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
        session_.LogOn();
        TOracleQuery ddl(&session_);
        ddl.SetSQL(
            "CREATE TABLE deploy_log (timestamp DATE, owner VARCHAR2(30), "
            "object_name VARCHAR2(128), command VARCHAR2(61), username VARCHAR2(30), "
            "filename VARCHAR2(150))");
        ddl.Execute();
        settings_.LogEnable = true;
        settings_.LogFormat = "db";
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
    TJournalWriter writer_{settings_, &session_, messages_};
    TVlOracleScript script_;
};

TEST_F(JournalTableTest, EveryCommandBecomesARow) {
    settings_.LogName = "scott.deploy_log";
    Run({"create table scott.t (a number);", "insert into scott.t values (1);"});
    EXPECT_TRUE(messages_.shown.empty());
    TOracleDataSet rows(&session_);
    rows.SetQueryAllRecords(true);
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
    EXPECT_EQ(rows.Field(0).AsText(), "");
    EXPECT_EQ(rows.Field(2).AsText(), "INSERT INTO SCOTT.T VALUES (1);");
}

TEST_F(JournalTableTest, AMissingTableEndsJournallingOnce) {
    settings_.LogName = "missing_log";
    Run({"commit;", "commit;"});
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Ошибка Oracle");
    EXPECT_NE(messages_.shown[0].second.find("ORA-00942"), std::string::npos)
        << messages_.shown[0].second;
    EXPECT_NE(messages_.shown[0].second.find("\r\nПротоколирование команд будет выключено."),
              std::string::npos);
    EXPECT_FALSE(settings_.LogEnable);
}

}  // namespace
}  // namespace quillmark
