// The driver against a real Oracle server, through the installed client.
// Skipped unless QUILLMARK_TEST_ORACLE names a logon:
//
//   QUILLMARK_TEST_ORACLE=scott/tiger@//dbhost:1521/orclpdb ./oci_live_tests
//
// The user needs CREATE TABLE and CREATE PROCEDURE; the tests make objects
// named QM_LIVE_* and drop them again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/oci/OciSession.h"
#include "oracle/oci/ServerBanner.h"

namespace quillmark::oci {
namespace {

class OciLiveTest : public testing::Test {
protected:
    void SetUp() override {
        const char* logon = std::getenv("QUILLMARK_TEST_ORACLE");
        if (logon == nullptr || *logon == '\0') {
            GTEST_SKIP() << "QUILLMARK_TEST_ORACLE=user/password@database is not set";
        }
        session_ = CreateOciSession();
        session_->SetLogonUsername(logon);
        session_->LogOn();
        // A run that stopped early can leave these objects behind, so they are dropped first and
        // the CREATE statements in the tests cannot fail on existing names.
        for (const char* drop : {"DROP TABLE qm_live_emp", "DROP PROCEDURE qm_live_bad"}) {
            Ignore(drop);
        }
    }
    // GTEST_SKIP in SetUp still leads to TearDown, with session_ still null, so the check on
    // session_ comes before any use of it.
    void TearDown() override {
        if (session_ && session_->Connected()) {
            Ignore("DROP TABLE qm_live_emp");
            Ignore("DROP PROCEDURE qm_live_bad");
        }
    }

    void Run(TOracleQuery& query, const std::string& sql) {
        query.SetSQL(sql);
        query.Execute();
    }
    // Only EOracleError is swallowed; any other exception still reaches the test and fails it.
    void Ignore(const std::string& sql) {
        TOracleQuery query(session_.get());
        try {
            Run(query, sql);
        } catch (const EOracleError&) {
            // Left over from an earlier run or not there at all: either is fine.
        }
    }
    // Returns the server error code of a failed statement, or 0 when it runs without error, so the
    // test can compare codes with EXPECT_EQ.
    int ErrorOf(TOracleQuery& query, const std::string& sql) {
        try {
            Run(query, sql);
        } catch (const EOracleError& error) {
            return error.ErrorCode();
        }
        return 0;
    }

    std::unique_ptr<TOracleSession> session_;
};

TEST_F(OciLiveTest, SessionServices) {
    const std::string banner = session_->ServerVersion();
    EXPECT_NE(banner.find("Oracle"), std::string::npos) << banner;
    EXPECT_TRUE(ReleaseNumberFromBanner(banner)) << banner;
    EXPECT_FALSE(session_->AuditSessionId().empty());
    session_->SetClientInfo("Quillmark live test");
    TOracleQuery query(session_.get());
    Run(query, "SELECT SYS_CONTEXT('USERENV', 'CLIENT_INFO') FROM dual");
    EXPECT_EQ(query.Field(0).AsText(), "Quillmark live test");
    // Output must be enabled before the block runs, or the PUT_LINE calls below leave nothing to
    // fetch.
    session_->EnableDbmsOutput(20000);
    Run(query, "BEGIN DBMS_OUTPUT.PUT_LINE('one'); DBMS_OUTPUT.PUT_LINE(NULL); END;");
    EXPECT_EQ(session_->DbmsOutputGetLine(), "one");
    EXPECT_EQ(session_->DbmsOutputGetLine(), "");
    // The empty string above is the line written from NULL; once the buffer is drained, the result
    // is nullopt instead.
    EXPECT_EQ(session_->DbmsOutputGetLine(), std::nullopt);
    session_->Commit();
}

TEST_F(OciLiveTest, TypedValuesFunctionCodesAndErrorPlaces) {
    TOracleDataSet dataSet(session_.get());
    dataSet.SetSQL(
        "SELECT 'x' AS s, 42 AS i, CAST(2.5 AS NUMBER(5,1)) AS f, DATE '2024-02-29' AS d,\n"
        "       CAST(NULL AS VARCHAR2(1)) AS n, TO_CLOB('clob') AS c, HEXTORAW('01AB') AS r,\n"
        "       SYSTIMESTAMP AS t\n  FROM dual");
    dataSet.Open();
    ASSERT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(dataSet.FieldByName("S").AsText(), "x");
    EXPECT_EQ(dataSet.FieldByName("I").AsInteger(), 42);
    // The scaled NUMBER(5,1) column is expected as a float type, holding 2.5 exactly.
    EXPECT_EQ(dataSet.FieldByName("F").DataType(), ftFloat);
    EXPECT_EQ(dataSet.FieldByName("F").Value(), TOracleValue(2.5));
    EXPECT_EQ(dataSet.FieldByName("D").Value(), TOracleValue(TOracleDate{2024, 2, 29}));
    EXPECT_TRUE(dataSet.FieldByName("N").IsNull());
    EXPECT_EQ(dataSet.FieldByName("C").DataType(), ftClob);
    EXPECT_EQ(dataSet.FieldByName("C").AsText(), "clob");
    // RAW bytes come back as hex text, so HEXTORAW('01AB') reads as "01AB" again.
    EXPECT_EQ(dataSet.FieldByName("R").AsText(), "01AB");
    // SYSTIMESTAMP differs on every run, so only a non-empty text is checked.
    EXPECT_FALSE(dataSet.FieldByName("T").AsText().empty());
    dataSet.Close();

    TOracleQuery query(session_.get());
    Run(query, "CREATE TABLE qm_live_emp (id NUMBER(4), name VARCHAR2(30))");
    // Each kind of statement is checked against its own function code: 1 here, then 3, 5 and 9 for
    // INSERT, UPDATE and DELETE.
    EXPECT_EQ(query.FunctionCode(), 1);
    query.Variables().Declare("ID", vtInteger);
    query.Variables().Declare("NAME", vtString);
    query.Variables().Set("ID", 7);
    query.Variables().Set("NAME", "KING");
    Run(query, "INSERT INTO qm_live_emp VALUES (:id, :name)");
    EXPECT_EQ(query.FunctionCode(), 3);
    EXPECT_EQ(query.RowsProcessed(), 1);
    Run(query, "UPDATE qm_live_emp SET name = LOWER(name)");
    EXPECT_EQ(query.FunctionCode(), 5);
    Run(query, "DELETE FROM qm_live_emp");
    EXPECT_EQ(query.FunctionCode(), 9);
    // The single row inserted with ID 7 is the one that the DELETE reports.
    EXPECT_EQ(query.RowsProcessed(), 1);
    // Drops the ID and NAME declarations before the statements below, none of which has a
    // placeholder.
    query.Variables().Clear();

    EXPECT_EQ(ErrorOf(query, "SELECT nosuch\n  FROM dual"), 904);
    EXPECT_EQ(query.ErrorLine(), 1);
    // The position is 1-based within the line: in "SELECT nosuch", "SELECT" and the space take
    // columns 1 to 7, so "nosuch" starts at column 8.
    EXPECT_EQ(query.ErrorPosition(), 8);
    EXPECT_EQ(ErrorOf(query, "BEGIN\n  nosuch;\nEND;"), 6550);
    EXPECT_EQ(query.ErrorLine(), 2);
    EXPECT_EQ(query.ErrorPosition(), 3);

    Run(query, "CREATE OR REPLACE PROCEDURE qm_live_bad AS BEGIN nosuch; END;");
    // The statement itself succeeds; the failed compile shows only in the warning flags, expected
    // here as 32.
    EXPECT_EQ(query.WarningFlags(), 32);
}

TEST_F(OciLiveTest, BindVariablesAndLobs) {
    TOracleQuery query(session_.get());
    query.Variables().Declare("N", vtInteger);
    query.Variables().Declare("S", vtString);
    query.Variables().Declare("D", vtDate);
    query.Variables().Declare("C", vtClob);
    query.Variables().Set("N", 41);
    query.Variables().Set("S", "abc");
    // Each placeholder is both read and written: N goes from 41 to 42 and S from "abc" to "ABC",
    // while D and C are only assigned.
    Run(query,
        "BEGIN :n := :n + 1; :s := UPPER(:s); :d := DATE '2024-02-29'; :c := RPAD('c', 40000, "
        "'c'); "
        "END;");
    EXPECT_EQ(query.Variables().Get("N"), TOracleValue(42));
    EXPECT_EQ(query.Variables().Get("S"), TOracleValue("ABC"));
    EXPECT_EQ(query.Variables().Get("D"), TOracleValue(TOracleDate{2024, 2, 29}));
    EXPECT_EQ(query.Variables().Get("C").AsText(), std::string(40000, 'c'));

    std::shared_ptr<TLobLocator> lob = session_->CreateLobLocator(ltClob);
    lob->CreateTemporary();
    // LOB offsets start at 1, so the text is written from the first character.
    lob->Write(1, "hello world");
    // Trimming to a length of 5 keeps only "hello" of "hello world".
    lob->Trim(5);
    EXPECT_EQ(lob->Read(), "hello");
}

TEST_F(OciLiveTest, ABreakInterruptsAThreadedStatement) {
    TOracleQuery query(session_.get());
    // In threaded mode Execute returns at once and the statement runs on a worker thread, which is
    // what leaves the test free to call Break.
    query.SetThreaded(true);
    // Runs for a minute unless broken.
    query.SetSQL(
        "DECLARE t DATE := SYSDATE + 1 / 1440; BEGIN WHILE SYSDATE < t LOOP NULL; END LOOP; END;");
    // The loop ends at SYSDATE plus 1/1440 of a day, which is one minute.
    query.Execute();
    // The break reaches the statement only once its server call runs; it is
    // repeated until the thread is idle.
    while (query.ThreadIsRunning()) {
        session_->Break();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The thread keeps its failure as an exception pointer, which is rethrown to read the code,
    // expected to be 1013.
    ASSERT_TRUE(query.ThreadError());
    try {
        std::rethrow_exception(query.ThreadError());
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1013) << error.what();
    }
    // After the break, a plain synchronous statement on the same query and session must still
    // return its row.
    query.SetThreaded(false);
    Run(query, "SELECT 1 FROM dual");
    EXPECT_EQ(query.Field(0).AsInteger(), 1);
}

TEST_F(OciLiveTest, TheEngineRunsAScriptWithCyrillicTexts) {
    const std::string script =
        "SET SERVEROUTPUT ON\n"
        "CREATE TABLE qm_live_emp (id NUMBER(4) PRIMARY KEY, name VARCHAR2(30), hired DATE, "
        "note CLOB);\n"
        "INSERT INTO qm_live_emp VALUES (1, 'Иванов', DATE '2024-02-29', 'заметка');\n"
        "INSERT INTO qm_live_emp VALUES (2, 'Петров', NULL, NULL);\n"
        "UPDATE qm_live_emp SET name = UPPER(name) WHERE id = 2;\n"
        "SELECT id, name, hired, note FROM qm_live_emp ORDER BY id;\n"
        "CREATE OR REPLACE PROCEDURE qm_live_bad AS BEGIN nosuch; END;\n"
        "/\n"
        "BEGIN DBMS_OUTPUT.PUT_LINE('привет'); END;\n"
        "/\n"
        "SELECT nosuch FROM dual;\n"
        "DROP PROCEDURE qm_live_bad;\n"
        "DROP TABLE qm_live_emp;\n";
    TVlOracleScript engine;
    engine.SetSession(session_.get());
    // Attached before Execute so that it collects all of the engine's output as text.
    TPlainTextOutput plain(engine.Output());
    // The script is converted to CP1251 before it is split into lines, and the output is converted
    // back to UTF-8 so it can be compared with the literals below.
    engine.SetLines(SplitLines(Utf8ToCp1251(script)));
    engine.Execute();
    const std::string output = Cp1251ToUtf8(plain.Text());

    // The two errors are the procedure that fails to compile and the SELECT of the unknown column.
    EXPECT_EQ(engine.ErrorCount(), 2) << output;
    ASSERT_EQ(engine.Commands().Count(), 11U) << output;
    // Commands count from 0: SET, CREATE TABLE, two INSERTs, UPDATE and SELECT are 0 to 5, so 6 is
    // the procedure and 8 is "SELECT nosuch".
    EXPECT_EQ(engine.Commands().Items(6).Status, csCompiledWithErrors) << output;
    EXPECT_EQ(engine.Commands().Items(8).Status, csOracleError) << output;
    // "ПЕТРОВ" comes from the UPDATE with UPPER, "29.02.2024" is the way the DATE is shown, and
    // "привет" arrives through server output.
    for (const char* text : {"Иванов", "ПЕТРОВ", "заметка", "29.02.2024", "привет", "ORA-00904"}) {
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    }
}

}  // namespace
}  // namespace quillmark::oci
