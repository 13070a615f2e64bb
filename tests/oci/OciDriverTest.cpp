// The driver loaded against the fake client library (FakeOci.h) exactly as
// it loads the real one: through QUILLMARK_OCI_LIBRARY, dlopen and the
// resolution of every entry point. Its call sequences, buffers and error
// mapping run here under the sanitizers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/oci/OciConnection.h"
#include "oracle/oci/OciSession.h"
#include "oracle/oci/OciTypes.h"
#include "tests/oci/FakeOci.h"

namespace quillmark::oci {
namespace {

using namespace fake;
using TStrings = std::vector<std::string>;

// Every session made with the default loader finds the fake client.
const bool kFakeClientChosen = [] {
    ::setenv("QUILLMARK_OCI_LIBRARY", QM_FAKE_OCI_PATH, 1);
    return true;
}();

constexpr const char* kGetLine =
    "BEGIN DBMS_OUTPUT.GET_LINE(line => :LINE, status => :STATUS); END;";

TFakeColumn Varchar(const char* name, ub2 size) {
    return {name, kSqltChr, size, size};
}
TFakeColumn Number(const char* name, sb2 precision = 0, sb1 scale = -127) {
    return {name, kSqltNum, 22, 0, precision, scale};
}
TFakeColumn Column(const char* name, ub2 type, ub2 size = 0) {
    return {name, type, size};
}

TFakeReply Rows(std::vector<TFakeColumn> columns, std::vector<TFakeRow> rows) {
    TFakeReply reply;
    reply.Columns = std::move(columns);
    reply.Rows = std::move(rows);
    reply.FunctionCode = 4;
    return reply;
}

TFakeReply Failure(int code, const std::string& message, int offset = 0) {
    TFakeReply reply;
    reply.Error = TFakeError{code, message, offset};
    return reply;
}

std::vector<TFakeBind> BindsOfLast() {
    const std::vector<TFakeExecution> executions = Executions();
    return executions.empty() ? std::vector<TFakeBind>{} : executions.back().Binds;
}

// The calls from the first that starts with Prefix on.
TStrings CallsFrom(const std::string& prefix) {
    const TStrings calls = Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind(prefix, 0) == 0) {
            return TStrings(calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end());
        }
    }
    return {};
}

class OciDriverTest : public testing::Test {
protected:
    OciDriverTest() {
        EXPECT_TRUE(kFakeClientChosen);
        Reset();
        liveObjects_ = LiveObjects();
        AddAccount("SCOTT", "tiger");
        session_ = CreateOciSession();
    }
    ~OciDriverTest() override {
        session_.reset();
        // Every handle and descriptor the driver made is freed again.
        EXPECT_EQ(LiveObjects(), liveObjects_);
        EXPECT_EQ(LiveTemporaryLobs(), 0);
    }

    void LogOn(const std::string& connect = "scott/tiger@ORCL") {
        session_->SetLogonUsername(connect);
        session_->LogOn();
    }

    std::unique_ptr<TOracleSession> session_;

private:
    int liveObjects_ = 0;
};

// ------------------------------------------------------------------ logon

TEST_F(OciDriverTest, LogsOnInAThreadedWindows1251EnvironmentAndOff) {
    LogOn();
    EXPECT_TRUE(session_->Connected());
    EXPECT_EQ(session_->LogonUsername(), "scott");
    EXPECT_EQ(session_->LogonWarning(), "");
    EXPECT_EQ(Calls(), (TStrings{"Attach ORCL", "SessionBegin SCOTT cred 1 mode 0"}));
    const std::vector<TFakeEnvironment> environments = Environments();
    ASSERT_FALSE(environments.empty());
    EXPECT_EQ(environments.back().Mode, kEnvThreaded);
    EXPECT_EQ(environments.back().Charset, 171);
    EXPECT_EQ(environments.back().Ncharset, 171);

    session_->LogOff();
    EXPECT_FALSE(session_->Connected());
    EXPECT_EQ(CallsFrom("Rollback"), (TStrings{"Rollback", "SessionEnd", "Detach"}));
    EXPECT_THROW(session_->Commit(), EOracleError);
}

TEST_F(OciDriverTest, ConnectModesAndOperatingSystemCredentials) {
    AddAccount("SYS", "manager");
    AllowExternalLogon(true);
    struct TCase {
        const char* connect;
        TStrings calls;
    };
    const TCase cases[] = {
        {"sys/manager@db1 as sysdba", {"Attach db1", "SessionBegin SYS cred 1 mode 2"}},
        {"sys/manager@host:1521/orcl AS SYSOPER",
         {"Attach host:1521/orcl", "SessionBegin SYS cred 1 mode 4"}},
        {"scott/tiger", {"Attach ", "SessionBegin SCOTT cred 1 mode 0"}},
        {"/ as sysdba", {"Attach ", "SessionBegin  cred 2 mode 2"}},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TOracleSession> session = CreateOciSession();
        Reset();
        AddAccount("SCOTT", "tiger");
        AddAccount("SYS", "manager");
        AllowExternalLogon(true);
        session->SetLogonUsername(c.connect);
        session->LogOn();
        EXPECT_TRUE(session->Connected()) << c.connect;
        EXPECT_EQ(Calls(), c.calls) << c.connect;
    }
}

TEST_F(OciDriverTest, FailedLogonsRaiseTheServersErrorAndLeaveNothingOpen) {
    AddAccount("OLD", "pw", true);
    struct TCase {
        const char* connect;
        int code;
    };
    const TCase cases[] = {
        {"scott/wrong@ORCL", 1017},
        {"scott/tiger@NOWHERE", 12154},
        {"old/pw@ORCL", 28001},
        {"/ as sysdba", 1017},
    };
    for (const TCase& c : cases) {
        try {
            LogOn(c.connect);
            FAIL() << c.connect;
        } catch (const EOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << c.connect << ": " << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
        }
        EXPECT_FALSE(session_->Connected()) << c.connect;
    }
}

TEST_F(OciDriverTest, APasswordAboutToExpireIsTheLogonWarning) {
    AddAccount("SOON", "pw", false, "ORA-28002: the password will expire within 7 days");
    LogOn("soon/pw@ORCL");
    EXPECT_TRUE(session_->Connected());
    EXPECT_EQ(session_->LogonWarning(), "ORA-28002: the password will expire within 7 days");
}

TEST_F(OciDriverTest, AnExpiredPasswordIsChangedWithoutASessionThenTheLogonWorks) {
    AddAccount("OLD", "pw", true);
    session_->SetLogonDatabase("ORCL");
    session_->SetLogonUsername("old");
    session_->SetLogonPassword("pw");
    EXPECT_THROW(session_->LogOn(), EOracleError);
    Reset();
    AddAccount("OLD", "pw", true);

    session_->ChangePassword("old", "pw", "new");

    EXPECT_EQ(PasswordOf("OLD"), "new");
    EXPECT_EQ(Calls(), (TStrings{"Attach ORCL", "PasswordChange OLD mode 8", "Rollback",
                                 "SessionEnd", "Detach"}));
    EXPECT_EQ(session_->LogonPassword(), "new");
    session_->LogOn();
    EXPECT_TRUE(session_->Connected());

    // While connected, the session's own password changes on the session.
    session_->ChangePassword("newer");
    EXPECT_EQ(PasswordOf("OLD"), "newer");
    EXPECT_EQ(Calls().back(), "PasswordChange OLD mode 0");
    EXPECT_TRUE(session_->Connected());

    EXPECT_THROW(session_->ChangePassword("old", "wrong", "x"), EOracleError);
}

TEST_F(OciDriverTest, AnExpiredPrivilegedPasswordIsChangedInItsMode) {
    AddAccount("SYS", "pw", true);
    session_->SetLogonUsername("sys@ORCL as sysdba");
    session_->SetLogonPassword("pw");
    EXPECT_THROW(session_->LogOn(), EOracleError);

    session_->ChangePassword("SYS", "pw", "new");

    EXPECT_EQ(CallsFrom("PasswordChange").front(),
              "PasswordChange SYS mode " + std::to_string(kAuth | kCpwSysDba));
}

// ---------------------------------------------------------------- queries

TEST_F(OciDriverTest, AQueryFetchesAllRowsInBatchesWithTypedValues) {
    std::vector<TFakeRow> rows;
    for (int i = 0; i < 250; ++i) {
        rows.push_back({"EMP" + std::to_string(i), std::to_string(7000 + i),
                        i % 2 == 0 ? TFakeValue("1250.5") : TFakeValue(std::nullopt),
                        "1981-11-17 00:00:00", std::nullopt});
    }
    On("SELECT ename, empno, sal, hiredate, comm FROM emp WHERE deptno = :DEPT",
       Rows({Varchar("ENAME", 10), Number("EMPNO", 4, 0), Number("SAL", 7, 2),
             Column("HIREDATE", kSqltDat, 7), Number("COMM")},
            rows));
    LogOn();
    TOracleDataSet dataSet(session_.get());
    dataSet.SetQueryAllRecords(true);
    dataSet.SetSQL("SELECT ename, empno, sal, hiredate, comm FROM emp WHERE deptno = :DEPT");
    dataSet.Variables().Declare("DEPT", vtInteger);
    dataSet.Variables().Set("DEPT", 10);
    dataSet.Open();

    EXPECT_EQ(dataSet.RecordCount(), 250);
    EXPECT_EQ(dataSet.RowsProcessed(), 250);
    EXPECT_EQ(dataSet.FunctionCode(), 4);
    EXPECT_EQ(FetchSizes(), (std::vector<ub4>{100, 100, 100}));
    EXPECT_EQ(Executions().back().Iterations, 0U);
    ASSERT_EQ(dataSet.FieldCount(), 5);
    const TColumnInfo expected[] = {{"ENAME", ftString, 10},
                                    {"EMPNO", ftInteger, 0},
                                    {"SAL", ftFloat, 0},
                                    {"HIREDATE", ftDate, 0},
                                    {"COMM", ftFloat, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dataSet.Field(i).Name(), expected[i].Name);
        EXPECT_EQ(dataSet.Field(i).DataType(), expected[i].DataType) << expected[i].Name;
        EXPECT_EQ(dataSet.Field(i).Size(), expected[i].Size) << expected[i].Name;
    }
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("ENAME").Value(), TOracleValue("EMP0"));
    EXPECT_EQ(dataSet.FieldByName("EMPNO").Value(), TOracleValue(7000));
    EXPECT_EQ(dataSet.FieldByName("SAL").Value(), TOracleValue(1250.5));
    EXPECT_EQ(dataSet.FieldByName("HIREDATE").Value(), TOracleValue(TOracleDate{1981, 11, 17}));
    EXPECT_TRUE(dataSet.FieldByName("COMM").IsNull());
    dataSet.Next();
    EXPECT_TRUE(dataSet.FieldByName("SAL").IsNull());
    EXPECT_EQ(dataSet.FieldByName("EMPNO").AsText(), "7001");
}

TEST_F(OciDriverTest, ValuesTooLongForTheirColumnAreAnErrorExceptLongOnes) {
    On("SELECT name FROM t", Rows({Varchar("NAME", 5)}, {{"short"}, {"too long"}}));
    On("SELECT text FROM views", Rows({Column("TEXT", kSqltLng)}, {{std::string(40000, 'x')}}));
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL("SELECT name FROM t");
    query.Execute();
    EXPECT_EQ(query.Field(0).AsText(), "short");
    try {
        query.Next();
        FAIL() << "the cut value was fetched";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1406);
        EXPECT_NE(std::string(error.what()).find("NAME"), std::string::npos) << error.what();
    }

    query.SetSQL("SELECT text FROM views");
    query.Execute();
    EXPECT_EQ(query.Field(0).AsText(), std::string(kLongBufferSize, 'x'));
}

TEST_F(OciDriverTest, AFetchErrorComesAfterTheRowsBeforeIt) {
    std::vector<TFakeRow> rows(150, TFakeRow{"1"});
    TFakeReply reply = Rows({Number("X")}, rows);
    reply.FetchError = TFakeError{1476, "ORA-01476: divisor is equal to zero"};
    reply.FetchErrorAtRow = 120;
    On("SELECT 1 / x FROM t", reply);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL("SELECT 1 / x FROM t");
    query.Execute();
    int fetched = 1;
    try {
        while (!query.Eof()) {
            query.Next();
            fetched += query.Eof() ? 0 : 1;
        }
        FAIL() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1476);
    }
    EXPECT_EQ(fetched, 120);
}

TEST_F(OciDriverTest, ColumnsThatCannotBeShownAreReportedByName) {
    On("SELECT doc FROM xml_docs", Rows({Column("DOC", kSqltNty, 2000)}, {}));
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL("SELECT doc FROM xml_docs");
    try {
        query.Execute();
        FAIL() << "the object column was accepted";
    } catch (const EOracleError& error) {
        EXPECT_STREQ(
            error.what(),
            "Column DOC is an object type, which cannot be shown; convert it in the query");
    }
}

// ------------------------------------------------------------------ errors

TEST_F(OciDriverTest, ErrorsCarryTheLineAndColumnTheServerNames) {
    On("SELECT x\nFROM nosuch", Failure(942, "ORA-00942: table or view does not exist", 14));
    On("BEGIN\n  nosuch;\nEND;",
       Failure(6550,
               "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NOSUCH' must be declared\n"
               "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"));
    On("SELECT 1 / 0 FROM dual", Failure(1476, "ORA-01476: divisor is equal to zero"));
    LogOn();
    struct TCase {
        const char* sql;
        int code;
        int line;
        int column;
    };
    const TCase cases[] = {
        {"SELECT x\r\nFROM nosuch", 942, 2, 6},
        {"BEGIN\n  nosuch;\nEND;", 6550, 2, 3},
        {"SELECT 1 / 0 FROM dual", 1476, 0, 0},
    };
    TOracleQuery query(session_.get());
    for (const TCase& c : cases) {
        query.SetSQL(c.sql);
        try {
            query.Execute();
            FAIL() << c.sql;
        } catch (const EOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << c.sql;
            EXPECT_EQ(query.ErrorLine(), c.line) << c.sql;
            EXPECT_EQ(query.ErrorPosition(), c.column) << c.sql;
            EXPECT_EQ(std::string(error.what()).back() != '\n', true) << c.sql;
        }
        EXPECT_TRUE(session_->Connected());
    }
    EXPECT_EQ(Executions().front().Sql, "SELECT x\nFROM nosuch");
}

TEST_F(OciDriverTest, StoredCodeWithCompilationErrorsSetsTheWarningFlag) {
    TFakeReply invalid;
    invalid.FunctionCode = 24;
    invalid.Warning = TFakeError{24344, "ORA-24344: success with compilation error"};
    On("CREATE OR REPLACE PROCEDURE p AS BEGIN x; END;", invalid);
    TFakeReply otherWarning;
    otherWarning.FunctionCode = 26;
    otherWarning.Warning = TFakeError{24347, "ORA-24347: Warning of a NULL column in an aggregate"};
    On("ALTER TABLE t ADD (c NUMBER)", otherWarning);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL("CREATE OR REPLACE PROCEDURE p AS BEGIN x; END;");
    query.Execute();
    EXPECT_EQ(query.WarningFlags(), 32);
    EXPECT_EQ(query.FunctionCode(), 24);
    query.SetSQL("ALTER TABLE t ADD (c NUMBER)");
    query.Execute();
    EXPECT_EQ(query.WarningFlags(), 0);
    EXPECT_EQ(query.FunctionCode(), 26);
}

TEST_F(OciDriverTest, ALostConnectionEndsTheSessionAndANewLogonWorks) {
    TFakeReply done;
    done.FunctionCode = 5;
    On("UPDATE t SET x = 1", done);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL("UPDATE t SET x = 1");
    LoseConnection();
    try {
        query.Execute();
        FAIL() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 3113);
    }
    EXPECT_FALSE(session_->Connected());
    try {
        session_->Commit();
        FAIL() << "committed";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 3114);
    }
    session_->LogOn();
    query.Execute();
    EXPECT_EQ(query.FunctionCode(), 5);
}

// --------------------------------------------------------- bind variables

TEST_F(OciDriverTest, DmlBindsItsVariablesAndReportsRowsProcessed) {
    TFakeReply updated;
    updated.FunctionCode = 5;
    updated.RowCount = 3;
    On("UPDATE emp SET sal = sal * 1.1, hired = :WHEN WHERE deptno = :dept AND job = :JOB",
       updated);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL(
        "UPDATE emp SET sal = sal * 1.1, hired = :WHEN WHERE deptno = :dept AND job = :JOB");
    query.Variables().Declare("dept", vtInteger);
    query.Variables().Declare("when", vtDate);
    query.Variables().Declare("job", vtString);
    query.Variables().Declare("unused", vtString);
    query.Variables().Set("dept", 10);
    query.Variables().Set("when", TOracleDate{2024, 2, 29, 13, 14, 15});
    query.Variables().Set("job", "CLERK");
    query.Execute();

    EXPECT_EQ(query.RowsProcessed(), 3);
    EXPECT_EQ(query.FunctionCode(), 5);
    EXPECT_EQ(Executions().back().Iterations, 1U);
    const std::vector<TFakeBind> binds = BindsOfLast();
    ASSERT_EQ(binds.size(), 3U);
    EXPECT_EQ(binds[0].Name, ":DEPT");
    EXPECT_EQ(binds[0].Type, kSqltInt);
    EXPECT_EQ(binds[0].Value, "10");
    EXPECT_EQ(binds[1].Name, ":WHEN");
    EXPECT_EQ(binds[1].Type, kSqltDat);
    EXPECT_EQ(binds[1].Value, "2024-02-29 13:14:15");
    EXPECT_EQ(binds[2].Name, ":JOB");
    EXPECT_EQ(binds[2].Value, "CLERK");
    EXPECT_EQ(binds[2].Size, 4000);
    EXPECT_EQ(query.Variables().Get("job"), TOracleValue("CLERK"));
}

TEST_F(OciDriverTest, PlSqlAssignsOutValuesThatAreReadBack) {
    const std::string block =
        "BEGIN :S := UPPER(:S); :N := :N + 1; :D := SYSDATE; :C := 'text'; :E := NULL; END;";
    TFakeReply assigned;
    assigned.FunctionCode = 34;
    assigned.Assigns = {{":S", "ABC"},
                        {":N", "42"},
                        {":D", "2024-02-29 13:14:15"},
                        {":C", "a CLOB the block made"},
                        {":E", std::nullopt}};
    On(block, assigned);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL(block);
    for (const auto& [name, type] :
         {std::pair{"S", vtString}, std::pair{"N", vtInteger}, std::pair{"D", vtDate},
          std::pair{"C", vtClob}, std::pair{"E", vtString}}) {
        query.Variables().Declare(name, type);
    }
    query.Variables().Set("S", "abc");
    query.Variables().Set("N", 41);
    query.Variables().Set("E", "not for long");
    query.Execute();

    const std::vector<TFakeBind> binds = BindsOfLast();
    ASSERT_EQ(binds.size(), 5U);
    EXPECT_EQ(binds[0].Value, "abc");
    EXPECT_EQ(binds[0].Size, 32767);  // room for what a PL/SQL string can hold
    EXPECT_EQ(binds[1].Value, "41");
    EXPECT_EQ(binds[2].Value, std::nullopt);
    EXPECT_EQ(binds[3].Type, kSqltClob);
    EXPECT_EQ(binds[3].Value, std::nullopt);
    EXPECT_EQ(query.FunctionCode(), 34);
    EXPECT_EQ(query.Variables().Get("S"), TOracleValue("ABC"));
    EXPECT_EQ(query.Variables().Get("N"), TOracleValue(42));
    EXPECT_EQ(query.Variables().Get("D"), TOracleValue(TOracleDate{2024, 2, 29, 13, 14, 15}));
    ASSERT_TRUE(query.Variables().Get("C").IsLob());
    EXPECT_EQ(query.Variables().Get("C").AsText(), "a CLOB the block made");
    EXPECT_TRUE(query.Variables().Get("E").IsNull());
}

TEST_F(OciDriverTest, AClobVariableHoldingTextTravelsAsATemporaryLob) {
    TFakeReply inserted;
    inserted.FunctionCode = 3;
    inserted.RowCount = 1;
    On("INSERT INTO docs VALUES (:DOC)", inserted);
    LogOn();
    {
        TOracleQuery query(session_.get());
        query.SetSQL("INSERT INTO docs VALUES (:DOC)");
        query.Variables().Declare("DOC", vtClob);
        query.Variables().Set("DOC", std::string(100000, 'z'));
        query.Execute();
        EXPECT_EQ(BindsOfLast().at(0).Value, std::string(100000, 'z'));
        EXPECT_EQ(LiveTemporaryLobs(), 1);
        EXPECT_EQ(query.Variables().Get("DOC").AsText(), std::string(100000, 'z'));
    }
    // The temporary LOB goes with the last value that holds it.
    EXPECT_EQ(LiveTemporaryLobs(), 0);
}

TEST_F(OciDriverTest, DdlIsSentWithoutBinds) {
    TFakeReply created;
    created.FunctionCode = 59;
    const std::string trigger =
        "CREATE OR REPLACE TRIGGER t BEFORE INSERT ON emp FOR EACH ROW BEGIN :new.id := 1; END;";
    On(trigger, created);
    LogOn();
    TOracleQuery query(session_.get());
    query.SetSQL(trigger);
    query.Variables().Declare("NEW", vtString);
    query.Execute();
    EXPECT_TRUE(BindsOfLast().empty());
    EXPECT_EQ(query.FunctionCode(), 59);
}

// ------------------------------------------------------ session services

TEST_F(OciDriverTest, BannerAuditIdClientInfoAndCommit) {
    SetBanner(
        "Oracle Database 11g Enterprise Edition Release 11.2.0.2.0 - 64bit Production\n"
        "PL/SQL Release 11.2.0.2.0 - Production");
    On("SELECT SYS_CONTEXT('USERENV', 'SESSIONID') FROM dual",
       Rows({Varchar("SYS_CONTEXT('USERENV','SESSIONID')", 256)}, {{"4711"}}));
    On("BEGIN DBMS_APPLICATION_INFO.SET_CLIENT_INFO(:INFO); END;", TFakeReply{});
    LogOn();

    EXPECT_EQ(session_->ServerVersion(),
              "Oracle Database 11g Enterprise Edition Release 11.2.0.2.0 - 64bit Production");
    EXPECT_EQ(session_->AuditSessionId(), "4711");
    session_->SetClientInfo("Quillmark");
    EXPECT_EQ(BindsOfLast().at(0).Value, "Quillmark");
    session_->Commit();
    EXPECT_EQ(Calls().back(), "Commit");
}

TEST_F(OciDriverTest, DbmsOutputIsEnabledAndReadLineByLine) {
    On("BEGIN DBMS_OUTPUT.ENABLE(buffer_size => :SIZE); END;", TFakeReply{});
    TFakeReply line;
    line.Assigns = {{":LINE", "first line"}, {":STATUS", "0"}};
    On(kGetLine, line);
    line.Assigns = {{":LINE", std::nullopt}, {":STATUS", "0"}};
    On(kGetLine, line);
    line.Assigns = {{":LINE", std::string(32767, 'w')}, {":STATUS", "0"}};
    On(kGetLine, line);
    line.Assigns = {{":LINE", std::nullopt}, {":STATUS", "1"}};
    On(kGetLine, line);
    LogOn();

    session_->EnableDbmsOutput(20000);
    EXPECT_EQ(BindsOfLast().at(0).Value, "20000");
    EXPECT_EQ(session_->DbmsOutputGetLine(), "first line");
    EXPECT_EQ(session_->DbmsOutputGetLine(), "");
    EXPECT_EQ(session_->DbmsOutputGetLine(), std::string(32767, 'w'));
    EXPECT_EQ(session_->DbmsOutputGetLine(), std::nullopt);
}

TEST_F(OciDriverTest, SessionsOfTheDriverAreIndependent) {
    LogOn();
    std::unique_ptr<TOracleSession> other = session_->CreateSession();
    EXPECT_FALSE(other->Connected());
    EXPECT_EQ(other->LogonUsername(), "");
    other->SetLogonUsername("scott/tiger@OTHER");
    other->LogOn();
    other->LogOff();
    EXPECT_TRUE(session_->Connected());
}

TEST_F(OciDriverTest, AliasesComeFromTnsAdmin) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-oci-tns-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "tnsnames.ora") << "orcl = (D=1)\nDEV, dev.world = (D=2)\nORCL=(D=3)\n";
    const char* previous = std::getenv("TNS_ADMIN");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TNS_ADMIN", folder.c_str(), 1);
    const TStrings aliases = session_->DatabaseAliases();
    if (previous != nullptr) {
        ::setenv("TNS_ADMIN", saved.c_str(), 1);
    } else {
        ::unsetenv("TNS_ADMIN");
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(aliases, (TStrings{"DEV", "DEV.WORLD", "ORCL"}));
}

// ------------------------------------------------------------------- LOBs

TEST_F(OciDriverTest, FetchedLobsAreReadInPiecesAndShownSensibly) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    On("SELECT doc, pic FROM docs",
       Rows({Column("DOC", kSqltClob, 4000), Column("PIC", kSqltBlob, 4000)},
            {{text, std::string("\x01\xAB\xFF", 3)}, {std::nullopt, std::nullopt}}));
    SetLobPieceLimit(7);
    LogOn();
    TOracleDataSet dataSet(session_.get());
    dataSet.SetQueryAllRecords(true);
    dataSet.SetSQL("SELECT doc, pic FROM docs");
    dataSet.Open();
    ASSERT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.Field(0).DataType(), ftClob);
    EXPECT_EQ(dataSet.Field(1).DataType(), ftBlob);
    dataSet.First();
    const std::shared_ptr<TLobLocator>& doc = dataSet.Field(0).AsLob();
    EXPECT_EQ(doc->Length(), 1000);
    EXPECT_EQ(doc->Read(), text);
    EXPECT_GE(LobReads(), 1000 / 7);
    EXPECT_EQ(dataSet.Field(1).AsText(), "01ABFF");
    dataSet.Next();
    EXPECT_TRUE(dataSet.Field(0).IsNull());
    EXPECT_TRUE(dataSet.Field(1).IsNull());
}

TEST_F(OciDriverTest, TemporaryLobsAreWrittenTrimmedLoadedAndSaved) {
    LogOn();
    std::shared_ptr<TLobLocator> lob = session_->CreateLobLocator(ltClob);
    EXPECT_TRUE(lob->IsNull());
    EXPECT_THROW(lob->Read(), std::logic_error);
    lob->CreateTemporary();
    EXPECT_FALSE(lob->IsNull());
    EXPECT_EQ(LiveTemporaryLobs(), 1);
    lob->Write(1, "hello world");
    lob->Write(7, "WORLD!");
    EXPECT_EQ(lob->Read(), "hello WORLD!");
    lob->Trim(5);
    EXPECT_EQ(lob->Read(), "hello");
    EXPECT_EQ(lob->Length(), 5);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qm-oci-lob-" + std::to_string(::getpid()));
    static const char kRaw[] = "line 1\r\n\xC0\xC1\xC2 \0 end";
    const std::string bytes(kRaw, sizeof kRaw - 1);
    std::ofstream(file, std::ios::binary) << bytes;
    lob->LoadFromFile(file);
    EXPECT_EQ(lob->Read(), bytes);
    lob->Trim(6);
    lob->SaveToFile(file);
    std::ifstream in(file, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    std::filesystem::remove(file);
    EXPECT_EQ(saved.str(), "line 1");

    // A second temporary replaces the first, which is freed.
    lob->CreateTemporary();
    EXPECT_EQ(LiveTemporaryLobs(), 1);
    EXPECT_EQ(lob->Length(), 0);
    lob.reset();
    EXPECT_EQ(LiveTemporaryLobs(), 0);
}

TEST_F(OciDriverTest, LocatorsOutsideASessionAreNullAndNeedOne) {
    std::shared_ptr<TLobLocator> loggedOff = session_->CreateLobLocator(ltBlob);
    EXPECT_TRUE(loggedOff->IsNull());
    try {
        loggedOff->CreateTemporary();
        FAIL() << "made a temporary LOB without a session";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 3114);
    }
    LogOn();
    std::shared_ptr<TLobLocator> lob = session_->CreateLobLocator(ltClob);
    lob->CreateTemporary();
    lob->Write(1, "kept");
    session_->LogOff();
    EXPECT_THROW(lob->Read(), EOracleError);
}

// ----------------------------------------------------------------- breaks

TEST_F(OciDriverTest, ABreakInterruptsAThreadedStatementAndTheSessionGoesOn) {
    TFakeReply slow;
    slow.WaitsForBreak = true;
    On("BEGIN long_running; END;", slow);
    TFakeReply quick;
    quick.FunctionCode = 34;
    On("BEGIN NULL; END;", quick);
    LogOn();

    // A break while nothing runs reaches no server call.
    session_->Break();
    EXPECT_EQ(StrayBreaks(), 0);

    TOracleQuery query(session_.get());
    query.SetThreaded(true);
    query.SetSQL("BEGIN long_running; END;");
    query.Execute();
    WaitUntilExecuting();
    EXPECT_TRUE(query.ThreadIsRunning());
    query.BreakThread();
    EXPECT_FALSE(query.ThreadIsRunning());
    ASSERT_TRUE(query.ThreadError());
    try {
        std::rethrow_exception(query.ThreadError());
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1013);
    }
    EXPECT_EQ(StrayBreaks(), 0);

    EXPECT_TRUE(session_->Connected());
    query.SetThreaded(false);
    query.SetSQL("BEGIN NULL; END;");
    query.Execute();
    EXPECT_EQ(query.FunctionCode(), 34);
}

TEST_F(OciDriverTest, ABreakBetweenServerCallsStopsTheOperationsNextCall) {
    std::string warning;
    const std::shared_ptr<TOciConnection> connection =
        TOciConnection::LogOn(TOciLibrary::Shared(), "scott", "tiger", "ORCL", cmNormal, warning);
    const auto serverCall = [] { return kSuccess; };
    {
        auto operation = connection->Lock();
        connection->Break();
        EXPECT_EQ(StrayBreaks(), 0);
        try {
            connection->Interruptible(serverCall);
            FAIL() << "the call ran";
        } catch (const EOracleError& error) {
            EXPECT_EQ(error.ErrorCode(), 1013);
        }
        // Once reported, the break is spent.
        EXPECT_EQ(connection->Interruptible(serverCall), kSuccess);
        connection->Break();
    }
    // A break left over when its operation ended stops nothing later.
    auto operation = connection->Lock();
    EXPECT_EQ(connection->Interruptible(serverCall), kSuccess);
}

// ----------------------------------------------------------- the client

TEST_F(OciDriverTest, WithoutAClientSessionsAreMadeAndOnlyTheLogonFails) {
    TLibraryLoader missing = [] {
        TClientSearch search = DefaultClientSearch([](const char*) { return std::nullopt; });
        search.OverridePath = "/nonexistent/libclntsh.so";
        return TOciLibrary::Load(search);
    };
    TOciSession session(missing);
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(session.CreateSession() != nullptr);
    session.SetLogonUsername("scott/tiger@ORCL");
    try {
        session.LogOn();
        FAIL() << "logged on without a client";
    } catch (const EOracleError& error) {
        const std::string message = Cp1251ToUtf8(error.what());
        EXPECT_NE(message.find("/nonexistent/libclntsh.so"), std::string::npos) << message;
        EXPECT_NE(message.find("Oracle Instant Client"), std::string::npos) << message;
    }
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.LogonPassword(), "tiger");
}

TEST_F(OciDriverTest, ClientsTooOldAreRefused) {
    TClientSearch search = DefaultClientSearch([](const char*) { return std::nullopt; });
    search.OverridePath = QM_FAKE_OCI_OLD_PATH;
    try {
        TOciLibrary::Load(search);
        FAIL() << "a client without OCIStmtPrepare2 was taken";
    } catch (const EOracleError& error) {
        const std::string message = Cp1251ToUtf8(error.what());
        EXPECT_NE(message.find("нет функции OCIStmtPrepare2 (клиент слишком старый)"),
                  std::string::npos)
            << message;
    }

    SetClientVersion(10, 2);
    search.OverridePath = QM_FAKE_OCI_PATH;
    try {
        TOciLibrary::Load(search);
        FAIL() << "a 10.2 client was taken";
    } catch (const EOracleError& error) {
        const std::string message = Cp1251ToUtf8(error.what());
        EXPECT_NE(message.find("версия клиента 10.2, нужна 11.2 или новее"), std::string::npos)
            << message;
    }
    SetClientVersion(11, 2);
    EXPECT_EQ(TOciLibrary::Load(search)->Version().Major, 11);
}

}  // namespace
}  // namespace quillmark::oci
