// WHENEVER, EXIT, script files with arguments, substitution switched off,
// commands that keep their case, a failed CONNECT, row-returning statements,
// COLUMN, ACCEPT, HOST and the skipped SQL*Plus commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "engine/ExitActions.h"
#include "engine/VlOracleScript.h"
#include "tests/engine/SessionScriptTest.h"

namespace quillmark {
namespace {

// Builds on TSessionScriptTest, which supplies script_, session_, Run and WriteFile. Any statement
// with no rule of its own gets function code 2. "DROP TABLE missing" fails with ORA-00942 and code
// 942, the error that the WHENEVER and EXIT cases depend on.
class RunControlTest : public TSessionScriptTest {
protected:
    void SetUp() override {
        TSessionScriptTest::SetUp();
        script_.Timing = false;
        session_.Otherwise().FunctionCode(2);
        session_.On("DROP TABLE missing").Error("ORA-00942: table or view does not exist", 942);
    }

    // Reads through a const reference so the const Commands() is used. Statuses come back in
    // script order, one per parsed command.
    std::vector<TCommandStatus> Statuses() const {
        std::vector<TCommandStatus> statuses;
        const TVlOracleScript& script = script_;
        for (std::size_t i = 0; i < script.Commands().Count(); ++i) {
            statuses.push_back(script.Commands().Items(i).Status);
        }
        return statuses;
    }

    // Exact match against the session's recorded calls, such as "Commit" or "Execute ROLLBACK".
    bool Called(const std::string& call) const {
        for (const std::string& made : session_.Calls()) {
            if (made == call) {
                return true;
            }
        }
        return false;
    }

    bool RanSql(const std::string& sql) const {
        for (const std::string& ran : session_.ExecutedSql()) {
            if (ran == sql) {
                return true;
            }
        }
        return false;
    }

    // Drops trailing newlines, then returns the text after the last remaining newline. For
    // example, "a\nb\n\n" gives "b", and text with no newline comes back whole.
    static std::string LastLine(const std::string& output) {
        std::string text = output;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        const std::size_t start = text.find_last_of('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }
};

constexpr TCommandStatus kOk = csOk;
// An Oracle error is the status the tests treat as a failed command.
constexpr TCommandStatus kFailed = csOracleError;
constexpr TCommandStatus kNotRun = csNotRun;

struct TWheneverCase {
    const char* setting;
    std::optional<int64_t> exitValue;
    const char* transaction;  // "Commit", "Rollback" or "" for neither
};

class WheneverTest : public RunControlTest, public testing::WithParamInterface<TWheneverCase> {};

// The setting may itself be two commands, so only the last three statuses (INSERT, DROP, DELETE)
// are compared. With an exit value the DELETE is never run; with CONTINUE it runs. ErrorCount
// stays 1 in both cases.
TEST_P(WheneverTest, SqlErrorEndsTheRunWithItsValueAndTransaction) {
    const TWheneverCase& c = GetParam();
    const std::string output = Run(std::string(c.setting) +
                                   "\nINSERT INTO t VALUES (1);\n"
                                   "DROP TABLE missing;\n"
                                   "DELETE FROM t;\n");
    EXPECT_EQ(script_.ExitValue(), c.exitValue);
    const std::vector<TCommandStatus> statuses = Statuses();
    ASSERT_GE(statuses.size(), 3u);
    const std::vector<TCommandStatus> last(statuses.end() - 3, statuses.end());
    EXPECT_EQ(last, (std::vector<TCommandStatus>{kOk, kFailed, c.exitValue ? kNotRun : kOk}));
    EXPECT_EQ(script_.ErrorCount(), 1);
    EXPECT_EQ(Called("Commit"), std::string(c.transaction) == "Commit");
    EXPECT_EQ(Called("Execute ROLLBACK"), std::string(c.transaction) == "Rollback");
    if (c.exitValue) {
        // The final output line names the exit code and says whether the changes were committed or
        // rolled back.
        EXPECT_EQ(LastLine(output),
                  "Выполнение скрипта остановлено командой WHENEVER SQLERROR, код завершения " +
                      std::to_string(*c.exitValue) +
                      (std::string(c.transaction) == "Commit" ? ", изменения зафиксированы"
                                                              : ", изменения отменены"));
    }
}

// FAILURE gives 1, WARNING 2, a bare EXIT 0, and sql.sqlcode gives 942 from the failed DROP. Exit
// commits unless ROLLBACK is named or SET EXITCOMMIT OFF is in force, and an explicit COMMIT
// overrides EXITCOMMIT OFF. CONTINUE does neither unless ROLLBACK is given. A later CONTINUE NONE
// replaces an earlier EXIT, and lower-case keywords are accepted.
INSTANTIATE_TEST_SUITE_P(
    Actions, WheneverTest,
    testing::Values(TWheneverCase{"WHENEVER SQLERROR EXIT FAILURE", 1, "Commit"},
                    TWheneverCase{"whenever sqlerror exit sql.sqlcode rollback", 942, "Rollback"},
                    TWheneverCase{"WHENEVER SQLERROR EXIT 3 COMMIT", 3, "Commit"},
                    TWheneverCase{"WHENEVER SQLERROR EXIT WARNING", 2, "Commit"},
                    TWheneverCase{"WHENEVER SQLERROR EXIT", 0, "Commit"},
                    TWheneverCase{"SET EXITCOMMIT OFF\nWHENEVER SQLERROR EXIT 4", 4, "Rollback"},
                    TWheneverCase{"SET EXITCOMMIT OFF\nWHENEVER SQLERROR EXIT 4 COMMIT", 4,
                                  "Commit"},
                    TWheneverCase{"WHENEVER SQLERROR CONTINUE", std::nullopt, ""},
                    TWheneverCase{"WHENEVER SQLERROR CONTINUE ROLLBACK", std::nullopt, "Rollback"},
                    TWheneverCase{"WHENEVER SQLERROR EXIT FAILURE\nWHENEVER SQLERROR CONTINUE NONE",
                                  std::nullopt, ""}));

struct TExitCase {
    const char* script;
    int64_t exitValue;
    bool commits;
};

class ExitTest : public RunControlTest, public testing::WithParamInterface<TExitCase> {};

// The appended DELETE must be marked not run and never reach the session. Exactly one of Commit
// and the rollback call is made.
TEST_P(ExitTest, EndsTheRunWithItsValue) {
    const TExitCase& c = GetParam();
    Run(std::string(c.script) + "\nDELETE FROM t;\n");
    EXPECT_EQ(script_.ExitValue(), std::optional<int64_t>(c.exitValue));
    EXPECT_EQ(Statuses().back(), kNotRun);
    EXPECT_FALSE(RanSql("DELETE FROM t"));
    EXPECT_EQ(Called("Commit"), c.commits);
    EXPECT_EQ(Called("Execute ROLLBACK"), !c.commits);
}

// EXIT SQL.SQLCODE keeps 942 from an earlier error even after a later INSERT succeeds, and gives 0
// when nothing failed. &rc is substituted before EXIT reads its value. SQL.OSCODE after a missing
// script file gives 2.
INSTANTIATE_TEST_SUITE_P(
    Values, ExitTest,
    testing::Values(TExitCase{"EXIT", 0, true}, TExitCase{"quit 7", 7, true},
                    TExitCase{"DROP TABLE missing;\nexit sql.sqlcode rollback", 942, false},
                    TExitCase{"DROP TABLE missing;\nINSERT INTO t VALUES (1);\nEXIT SQL.SQLCODE",
                              942, true},
                    TExitCase{"INSERT INTO t VALUES (1);\nEXIT SQL.SQLCODE", 0, true},
                    TExitCase{"SET EXITCOMMIT OFF\nEXIT", 0, false},
                    TExitCase{"DEFINE rc = 5\nEXIT &rc", 5, true},
                    TExitCase{"@missing.sql\nEXIT SQL.OSCODE", 2, true}));

// Values 0 to 255 pass through unchanged. 256, negatives and larger Oracle codes such as 942 and
// 1017 all map to status 1.
TEST(ExitStatusTest, ValuesOfTheCommandLine) {
    const struct {
        int64_t value;
        int status;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {255, 255}, {256, 1}, {942, 1}, {-1, 1}, {1017, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessExitStatus(c.value), c.status) << c.value;
    }
}

// The first missing file fails before WHENEVER OSERROR is set, so the INSERT still runs. The
// second fails after it, which ends the run with 1 and leaves the DELETE not run. START takes a
// name with no extension, and the WHENEVER command itself has status ok.
TEST_F(RunControlTest, ScriptFilesThatDoNotRunFailAndFireOsError) {
    const std::string output =
        Run("@missing.sql\n"
            "INSERT INTO t VALUES (1);\n"
            "WHENEVER OSERROR EXIT FAILURE\n"
            "start also_missing\n"
            "DELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{kFailed, kOk, kOk, kFailed, kNotRun}));
    EXPECT_EQ(script_.ErrorCount(), 2);
    EXPECT_EQ(script_.ExitValue(), std::optional<int64_t>(1));
    EXPECT_NE(output.find("Файл скрипта \"missing.sql\" не найден"), std::string::npos) << output;
}

// @@ resolves inner.sql from the calling script's folder sub/, so the root inner.sql must never
// run. In main.sql, &1 is main's own first argument, First. Quoted arguments keep their spaces and
// their case.
TEST_F(RunControlTest, NestedScriptsTakeArgumentsFromTheirOwnFolder) {
    WriteFile("sub/main.sql",
              "@@inner.sql 'Mixed Case' &1\n"
              "START inner \"two words\" Last\n");
    WriteFile("sub/inner.sql", "INSERT INTO t VALUES ('&1', '&2');\n");
    WriteFile("inner.sql", "INSERT INTO wrong VALUES (1);\n");
    Run("@sub/main.sql First\n");
    EXPECT_TRUE(RanSql("INSERT INTO t VALUES ('Mixed Case', 'First')"));
    EXPECT_TRUE(RanSql("INSERT INTO t VALUES ('two words', 'Last')"));
    EXPECT_FALSE(RanSql("INSERT INTO wrong VALUES (1)"));
    EXPECT_EQ(script_.ErrorCount(), 0);
}

// Settings made inside the nested file stay in force after it returns. DEFINE OFF leaves 'R&D'
// alone, the WHENEVER stops the run with 6, and the Substitution flag stays false.
TEST_F(RunControlTest, NestedScriptsShareTheSettingsOfTheRun) {
    WriteFile("settings.sql",
              "SET DEFINE OFF\n"
              "WHENEVER SQLERROR EXIT 6\n"
              "DEFINE kept = yes\n");
    Run("@settings\n"
        "INSERT INTO t VALUES ('R&D');\n"
        "DROP TABLE missing;\n"
        "DELETE FROM t;\n");
    EXPECT_TRUE(RanSql("INSERT INTO t VALUES ('R&D')"));
    EXPECT_EQ(script_.ExitValue(), std::optional<int64_t>(6));
    EXPECT_FALSE(RanSql("DELETE FROM t"));
    EXPECT_FALSE(script_.Substitution);
}

struct TSubstitutionCase {
    const char* setting;
    const char* executed;
};

class SubstitutionTest : public RunControlTest,
                         public testing::WithParamInterface<TSubstitutionCase> {};

// D is defined so that, with substitution on, "&D" inside 'R&D' becomes "1", giving 'R1 1'. SET
// SCAN OFF acts like SET DEFINE OFF. SET DEFINE ^ moves the prefix, so "&" text stays as written
// and "^a" becomes 1.
TEST_P(SubstitutionTest, CanBeSwitchedOffOrMoved) {
    const TSubstitutionCase& c = GetParam();
    const std::string setting = c.setting;
    Run("DEFINE a = 1\nDEFINE D = 1\n" + (setting.empty() ? "" : setting + "\n") +
        "INSERT INTO t VALUES ('R&D &a', '^a');\n");
    EXPECT_EQ(session_.ExecutedSql().back(), c.executed);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SubstitutionTest,
    testing::Values(TSubstitutionCase{"", "INSERT INTO t VALUES ('R1 1', '^a')"},
                    TSubstitutionCase{"SET DEFINE OFF", "INSERT INTO t VALUES ('R&D &a', '^a')"},
                    TSubstitutionCase{"SET SCAN OFF", "INSERT INTO t VALUES ('R&D &a', '^a')"},
                    TSubstitutionCase{"SET DEFINE OFF\nSET DEFINE ON",
                                      "INSERT INTO t VALUES ('R1 1', '^a')"},
                    TSubstitutionCase{"SET DEFINE ^", "INSERT INTO t VALUES ('R&D &a', '1')"}));

// PROMPT keeps double spaces after substitution, and EXEC is wrapped in a BEGIN/END block with its
// text unchanged. CONNECT upper-cases only the user name; the password and the connect string keep
// their case.
TEST_F(RunControlTest, PromptExecuteAndConnectKeepTheCaseAsWritten) {
    const std::string output =
        Run("DEFINE who = World\n"
            "PROMPT Hello,  &who ok\n"
            "EXEC p('Mixed  Case');\n"
            "CONNECT scott/tiger@Sandbox:/tmp/Deploy\n");
    EXPECT_NE(output.find("\nHello,  World ok\n"), std::string::npos) << output;
    EXPECT_EQ(session_.ExecutedSql().back(), "BEGIN \np('Mixed  Case');\nEND;");
    EXPECT_TRUE(Called("LogOn SCOTT/tiger@Sandbox:/tmp/Deploy"))
        << testing::PrintToString(session_.Calls());
}

// After the failed logon there is no session, so the CREATE fails too and counts as the second
// error. The second CONNECT succeeds, so only the DELETE reaches the session.
TEST_F(RunControlTest, AFailedConnectLeavesNoSessionBehind) {
    session_.FailNextLogOn("ORA-01017: invalid username/password; logon denied", 1017);
    Run("CONNECT hr/wrong@orcl\n"
        "CREATE TABLE t (a NUMBER);\n"
        "CONNECT scott/tiger@orcl\n"
        "DELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{kFailed, kFailed, kOk, kOk}));
    EXPECT_EQ(script_.ErrorCount(), 2);
    EXPECT_EQ(session_.ExecutedSql(), (std::vector<std::string>{"DELETE FROM t"}));
}

TEST_F(RunControlTest, IncompleteConnectWithNobodyToAskLogsOff) {
    // The password is missing and cannot be asked for here, so CONNECT fails. The DELETE then also
    // fails without reaching the session.
    Run("CONNECT hr\nDELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{kFailed, kFailed}));
    EXPECT_TRUE(session_.ExecutedSql().empty());
}

class RowsTest : public RunControlTest, public testing::WithParamInterface<const char*> {};

// WITH, parenthesised UNION and plain SELECT are all printed as rows. The output has a heading, a
// dash line the width of the column, the rows, and a "Выбрано" count line.
TEST_P(RowsTest, PrintedWhateverTheFirstWord) {
    const std::string query = GetParam();
    session_.On(query).Columns({{"N", ftInteger}}).Row({1}).Row({2}).FunctionCode(4);
    const std::string output = Run(query + ";\n");
    EXPECT_NE(output.find("\nN\n-\n1\n2\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Выбрано"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Queries, RowsTest,
                         testing::Values("WITH x AS (SELECT 1 n FROM dual) SELECT n FROM x",
                                         "(SELECT 1 n FROM dual) UNION (SELECT 2 FROM dual)",
                                         "SELECT 1 n FROM dual"));

// NEW_VALUE takes OWNER from the last fetched row, HR, and NOPRINT hides that column. FORMAT A6,
// continued with "-", and the heading Object pad NAME to six characters. In "&own..x" the first
// dot ends the variable name. After CLEAR COLUMNS the second SELECT prints both columns and no
// longer sets own, so "none" stays.
TEST_F(RunControlTest, ColumnNewValueFeedsALaterCommandUntilCleared) {
    session_.On("SELECT owner, name FROM t")
        .Columns({{"OWNER", ftString, 10}, {"NAME", ftString, 10}})
        .Row({"SCOTT", "A"})
        .Row({"HR", "B"})
        .FunctionCode(4);
    const std::string output =
        Run("COLUMN owner NEW_VALUE own NOPRINT\n"
            "COLUMN name FORMAT A6 -\n"
            "  HEADING 'Object'\n"
            "SELECT owner, name FROM t;\n"
            "CREATE TABLE &own..x (a NUMBER);\n"
            "CLEAR COLUMNS\n"
            "DEFINE own = none\n"
            "SELECT owner, name FROM t;\n"
            "CREATE TABLE &own..y (a NUMBER);\n");
    EXPECT_TRUE(RanSql("CREATE TABLE HR.x (a NUMBER)"));
    EXPECT_TRUE(RanSql("CREATE TABLE none.y (a NUMBER)"));
    EXPECT_NE(output.find("\nObject\n------\nA     \nB     \n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nOWNER NAME\n"), std::string::npos) << output;
}

// Script input that records each prompt, converted to UTF-8 and marked " (hidden)" under HIDE, and
// returns the same preset answer every time.
class TAnswers : public TScriptInput {
public:
    std::optional<std::string> Ask(const std::string& prompt, bool hide) override {
        asked.push_back(Cp1251ToUtf8(prompt) + (hide ? " (hidden)" : ""));
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<std::string> asked;
};

struct TAcceptCase {
    bool withInput;
    std::optional<std::string> answer;
    const char* executed;
};

class AcceptTest : public RunControlTest, public testing::WithParamInterface<TAcceptCase> {};

// A typed answer is used as given. An empty answer falls back to DEFAULT, and with no input set
// nobody is asked and DEFAULT is used. The prompt's own trailing space is why two spaces come
// before "(hidden)".
TEST_P(AcceptTest, AsksTheFrontEndOrTakesTheDefault) {
    const TAcceptCase& c = GetParam();
    TAnswers answers;
    answers.answer = c.answer;
    script_.Input = c.withInput ? &answers : nullptr;
    Run("ACCEPT v CHAR DEFAULT 'Fallback' PROMPT 'Value please: ' HIDE\n"
        "INSERT INTO t VALUES ('&v');\n");
    EXPECT_EQ(session_.ExecutedSql().back(), c.executed);
    if (c.withInput) {
        EXPECT_EQ(answers.asked, (std::vector<std::string>{"Value please:  (hidden)"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AcceptTest,
    testing::Values(TAcceptCase{true, "Typed", "INSERT INTO t VALUES ('Typed')"},
                    TAcceptCase{true, "", "INSERT INTO t VALUES ('Fallback')"},
                    TAcceptCase{false, std::nullopt, "INSERT INTO t VALUES ('Fallback')"}));

TEST_F(RunControlTest, AcceptWithoutInputOrDefaultFails) {
    // No DEFAULT is given and this test sets no input, so the command reports that there is nobody
    // to ask.
    const std::string output = Run("ACCEPT v NUMBER PROMPT 'n: '\n");
    EXPECT_NE(output.find("запросить не у кого"), std::string::npos) << output;
}

TEST_F(RunControlTest, HostIsRefusedAndOtherSqlPlusCommandsAreSkipped) {
    // HOST continued over two lines with "-" is one command. HOST, "!" and "$" are refused as
    // failures. TTITLE is skipped with a message but keeps status ok, and SET LINESIZE and SET
    // PAGESIZE are skipped without a word. The refused "$dir" fires WHENEVER OSERROR, so the run
    // ends with 9 and the DELETE is not run.
    const std::string output =
        Run("HOST cp a b -\n"
            "  c\n"
            "!ls\n"
            "TTITLE 'Report'\n"
            "set linesize 200\n"
            "SET PAGESIZE 0\n"
            "WHENEVER OSERROR EXIT 9\n"
            "$dir\n"
            "DELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{kFailed, kFailed, kOk, kOk, kOk, kOk,
                                                       kFailed, kNotRun}));
    EXPECT_EQ(script_.ErrorCount(), 3);
    EXPECT_EQ(script_.ExitValue(), std::optional<int64_t>(9));
    EXPECT_NE(output.find("Команда TTITLE не поддерживается и пропущена"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("LINESIZE"), std::string::npos) << output;
    EXPECT_TRUE(session_.ExecutedSql().empty());
}

TEST_F(RunControlTest, VariableTypesWithLengths) {
    // Seven declarations leave six bind variables, because REFCURSOR is reported unsupported and
    // no variable is created for it.
    const std::string output =
        Run("VARIABLE a VARCHAR2(30)\n"
            "VARIABLE b NVARCHAR2(10)\n"
            "VARIABLE c CHAR(1)\n"
            "VARIABLE d BINARY_DOUBLE\n"
            "VARIABLE e NUMBER\n"
            "VARIABLE f CLOB\n"
            "VARIABLE g REFCURSOR\n");
    EXPECT_EQ(script_.BindVariables().size(), 6u);
    EXPECT_NE(output.find("REFCURSOR не поддерживаются"), std::string::npos) << output;
}

}  // namespace
}  // namespace quillmark
