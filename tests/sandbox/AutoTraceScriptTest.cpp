// Automatic tracing and the LOB command of the script engine, run against
// the sandbox: the plan and statistics queries the engine sends must be
// answered as Oracle answers them.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class AutoTraceScriptTest : public SandboxTest {
protected:
    AutoTraceScriptTest() {
        RunAll(
            {"CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, "
             "ename VARCHAR2(10), sal NUMBER(7,2))",
             "INSERT INTO emp VALUES (7839, 'KING', 5000)",
             "INSERT INTO emp VALUES (7566, 'JONES', 2975)", "COMMIT"});
        session_->SetLogonUsername("scott");
        session_->SetLogonPassword("tiger");
        session_->SetLogonDatabase("SANDBOX:MEMORY");
        script_.SetSession(session_.get());
    }

    // The plain output of the script (UTF-8 in, UTF-8 out).
    std::string RunScript(const std::string& text) {
        TPlainTextOutput plain(script_.Output());
        script_.SetLines(SplitLines(Utf8ToCp1251(text)));
        script_.Execute();
        return Cp1251ToUtf8(plain.Text());
    }

    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // The value after a statistic's padded name in the output.
    static long long StatisticValue(const std::string& output, const std::string& name) {
        const std::size_t at = output.find(name + std::string(42 - name.size(), ' '));
        if (at == std::string::npos) {
            ADD_FAILURE() << "no statistic " << name << " in\n" << output;
            return -1;
        }
        return std::stoll(output.substr(at + 42));
    }

    TVlOracleScript script_;
};

TEST_F(AutoTraceScriptTest, AnUpdatePrintsItsPlanAndStatistics) {
    script_.ServerVersion = 1002000100;
    const std::string output =
        RunScript("SET AUTOTRACE ON\nUPDATE emp SET sal = sal + 1 WHERE empno = 7839;\n");
    EXPECT_FALSE(Contains(output, "Ошибка")) << output;
    EXPECT_TRUE(Contains(output, "План выполнения:")) << output;
    EXPECT_TRUE(Contains(output, "Plan hash value: ")) << output;
    EXPECT_TRUE(Contains(output, "|   0 | UPDATE STATEMENT")) << output;
    EXPECT_TRUE(Contains(output, "|    INDEX UNIQUE SCAN         | PK_EMP |     1 |")) << output;
    EXPECT_TRUE(Contains(output, "Статистика:")) << output;
    EXPECT_EQ(StatisticValue(output, "SQL*Net roundtrips to/from client"), 1) << output;
    EXPECT_EQ(StatisticValue(output, "db block gets"), 1) << output;
    EXPECT_EQ(StatisticValue(output, "sorts (disk)"), 0) << output;
    EXPECT_GT(StatisticValue(output, "bytes received via SQL*Net from client"), 40) << output;
    // The statement ran, in the script's transaction.
    EXPECT_EQ(Value("SELECT sal FROM emp WHERE empno = 7839"), "5001");
}

TEST_F(AutoTraceScriptTest, OlderReleasesReadThePlanTableAsAHierarchy) {
    script_.ServerVersion = 902000800;
    const std::string output = RunScript("SET AUTOTRACE TRACEONLY EXPLAIN\nSELECT * FROM emp;\n");
    EXPECT_TRUE(Contains(output, "0    SELECT STATEMENT Optimizer=ALL_ROWS")) << output;
    EXPECT_TRUE(Contains(output, "1  0    TABLE ACCESS (FULL) OF EMP (TABLE)")) << output;
    EXPECT_FALSE(Contains(output, "KING")) << output;
    EXPECT_FALSE(Contains(output, "Статистика:")) << output;
}

TEST_F(AutoTraceScriptTest, LobCommandsMoveTextBetweenFilesVariablesAndRows) {
    Run("CREATE TABLE docs (id NUMBER PRIMARY KEY, doc CLOB)");
    Run("INSERT INTO docs VALUES (1, 'first text')");
    Run("COMMIT");
    // File names are taken as written, in the current folder.
    const TTempDirectory directory;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.Path());
    std::ofstream("in.txt", std::ios::binary) << "loaded";
    const std::string output = RunScript(
        "VARIABLE c CLOB\n"
        "LOB READ c 'SELECT doc FROM docs WHERE id = 1'\n"
        "LOB WRITE c 'SELECT doc FROM docs WHERE id = 1'\n"
        "LOB LOAD in.txt 'SELECT doc FROM docs WHERE id = 1 FOR UPDATE'\n"
        "LOB SAVE out.txt 'SELECT doc FROM docs WHERE id = 1'\n"
        "LOB CLEAR 'SELECT doc FROM docs WHERE id = 1'\n");
    std::ifstream saved("out.txt", std::ios::binary);
    std::ostringstream content;
    content << saved.rdbuf();
    std::filesystem::current_path(previous);
    // WRITE and CLEAR without FOR UPDATE are refused.
    EXPECT_NE(output.find("ORA-22920: row containing the LOB value is not locked"),
              output.rfind("ORA-22920: row containing the LOB value is not locked"))
        << output;
    EXPECT_TRUE(Contains(output, "Содержимое записано в файл")) << output;
    EXPECT_EQ(content.str(), "loaded");
    EXPECT_EQ(Value("SELECT TO_CHAR(doc) FROM docs WHERE id = 1"), "loaded");
    RunScript("ROLLBACK;\n");
    EXPECT_EQ(Value("SELECT TO_CHAR(doc) FROM docs WHERE id = 1"), "first text");
}

}  // namespace
}  // namespace quillmark::sandbox
