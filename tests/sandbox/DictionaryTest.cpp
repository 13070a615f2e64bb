// What the data dictionary answers after DDL, through the queries the
// program itself runs (analysis, recompilation, compile errors, statistics).
#include "tests/sandbox/SandboxFixture.h"

#include "app/DataModuleSql.h"
#include "base/Cp1251.h"
#include "engine/DictionaryQueries.h"
#include "oracle/sandbox/catalog/CatalogSchema.h"

namespace quillmark::sandbox {
namespace {

class DictionaryTest : public SandboxTest {};

TEST_F(DictionaryTest, ColumnsAreReportedAsDeclared) {
    Run("CREATE TABLE t (id NUMBER(10) NOT NULL, amount NUMBER(12,2), ratio NUMBER, "
        "n INTEGER, name VARCHAR2(30 CHAR), code CHAR(2) DEFAULT 'XX', born DATE, "
        "stamp TIMESTAMP, note CLOB, data BLOB, raw16 RAW(16), f FLOAT)");
    EXPECT_EQ(Rows("SELECT column_name, data_type, data_length, data_precision, data_scale, "
                   "nullable, column_id, data_default FROM user_tab_columns "
                   "WHERE table_name = 'T' ORDER BY column_id"),
              (TRows{{"ID", "NUMBER", "22", "10", "0", "N", "1", "<null>"},
                     {"AMOUNT", "NUMBER", "22", "12", "2", "Y", "2", "<null>"},
                     {"RATIO", "NUMBER", "22", "<null>", "<null>", "Y", "3", "<null>"},
                     {"N", "NUMBER", "22", "<null>", "0", "Y", "4", "<null>"},
                     {"NAME", "VARCHAR2", "30", "<null>", "<null>", "Y", "5", "<null>"},
                     {"CODE", "CHAR", "2", "<null>", "<null>", "Y", "6", "'XX'"},
                     {"BORN", "DATE", "7", "<null>", "<null>", "Y", "7", "<null>"},
                     {"STAMP", "TIMESTAMP(6)", "11", "<null>", "6", "Y", "8", "<null>"},
                     {"NOTE", "CLOB", "4000", "<null>", "<null>", "Y", "9", "<null>"},
                     {"DATA", "BLOB", "4000", "<null>", "<null>", "Y", "10", "<null>"},
                     {"RAW16", "RAW", "16", "<null>", "<null>", "Y", "11", "<null>"},
                     {"F", "FLOAT", "22", "126", "<null>", "Y", "12", "<null>"}}));
    EXPECT_EQ(Value("SELECT char_used FROM all_tab_columns WHERE table_name = 'T' AND "
                    "column_name = 'NAME'"),
              "C");
}

TEST_F(DictionaryTest, ObjectsCarryTypeStatusAndDdlTimes) {
    RunAll({"CREATE TABLE t (x NUMBER PRIMARY KEY)", "CREATE INDEX t_x2 ON t (x * 2)",
            "CREATE VIEW v AS SELECT x FROM t", "CREATE SEQUENCE s", "CREATE SYNONYM syn FOR t"});
    EXPECT_EQ(Rows("SELECT object_name, object_type, status FROM user_objects ORDER BY object_id"),
              (TRows{{"T", "TABLE", "VALID"},
                     {"T_X2", "INDEX", "VALID"},
                     {"V", "VIEW", "VALID"},
                     {"S", "SEQUENCE", "VALID"},
                     {"SYN", "SYNONYM", "VALID"}}));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM dba_objects WHERE owner = 'SCOTT' AND "
                    "created = last_ddl_time AND created <= SYSDATE"),
              "5");
    EXPECT_EQ(Value("SELECT text FROM user_views WHERE view_name = 'V'"), "SELECT x FROM t");
    EXPECT_EQ(Rows("SELECT sequence_name, min_value, increment_by, cache_size, last_number "
                   "FROM user_sequences"),
              (TRows{{"S", "1", "1", "20", "1"}}));
    EXPECT_EQ(Rows("SELECT synonym_name, table_owner, table_name FROM user_synonyms"),
              (TRows{{"SYN", "SCOTT", "T"}}));
    EXPECT_EQ(Rows("SELECT index_name, uniqueness FROM user_indexes"),
              (TRows{{"T_X2", "NONUNIQUE"}}));
    EXPECT_EQ(Rows("SELECT constraint_type, table_name FROM user_constraints"),
              (TRows{{"P", "T"}}));
}

TEST_F(DictionaryTest, CommentsGrantsAndUsersAreRecorded) {
    RunAll({"CREATE TABLE t (x NUMBER, y VARCHAR2(5))", "COMMENT ON TABLE t IS 'The table'",
            "COMMENT ON COLUMN t.x IS 'The key'", "CREATE USER reader IDENTIFIED BY pw",
            "GRANT SELECT, UPDATE ON t TO reader", "GRANT CREATE SESSION TO reader"});
    EXPECT_EQ(Value("SELECT comments FROM user_tab_comments WHERE table_name = 'T'"), "The table");
    EXPECT_EQ(Rows("SELECT column_name, comments FROM dba_col_comments WHERE owner = 'SCOTT' "
                   "AND table_name = 'T' ORDER BY 1"),
              (TRows{{"X", "The key"}, {"Y", "<null>"}}));
    EXPECT_EQ(Rows("SELECT privilege FROM dba_tab_privs WHERE grantee = 'READER' ORDER BY 1"),
              (TRows{{"SELECT"}, {"UPDATE"}}));
    EXPECT_EQ(Value("SELECT privilege FROM dba_sys_privs WHERE grantee = 'READER'"),
              "CREATE SESSION");
    EXPECT_EQ(Value("SELECT account_status FROM dba_users WHERE username = 'READER'"), "OPEN");
    Run("REVOKE UPDATE ON t FROM reader");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM dba_tab_privs WHERE grantee = 'READER'"), "1");
    EXPECT_EQ(Error("REVOKE DELETE ON t FROM reader").ErrorCode(), 1927);
    EXPECT_EQ(Error("GRANT SELECT ON t TO nobody").ErrorCode(), 1917);
    // Grants on an object go with it.
    Run("DROP TABLE t");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM dba_tab_privs WHERE grantee = 'READER'"), "0");
}

// The statements of the script analysis: changed objects and, through
// SYS.DEPENDENCY$ and CONNECT BY, every object that depends on them.
TEST_F(DictionaryTest, AnalysisQueriesFindChangedAndDependentObjects) {
    RunAll({"CREATE TABLE base (a NUMBER, b NUMBER)", "CREATE VIEW v1 AS SELECT a FROM base",
            "CREATE VIEW v2 AS SELECT a FROM v1", "CREATE VIEW other AS SELECT 1 x FROM dual"});
    TOracleDataSet changed(session_.get());
    changed.SetSQLLines(dmsql::ChangedObjects());
    changed.Variables().Declare("owner", vtSubstitution);
    changed.Variables().Declare("object_name", vtSubstitution);
    changed.Variables().Set("owner", "'SCOTT'");
    changed.Variables().Set("object_name", "'BASE'");
    changed.Open();
    EXPECT_EQ(changed.RecordCount(), 1);
    EXPECT_EQ(changed.FieldByName("OBJECT_TYPE").AsText(), "TABLE");
    EXPECT_EQ(changed.FieldByName("CREATED").DataType(), ftDate);

    TOracleDataSet dependent(session_.get());
    dependent.SetSQLLines(dmsql::DependentObjects());
    dependent.Variables().Declare("owner", vtSubstitution);
    dependent.Variables().Declare("object_name", vtSubstitution);
    dependent.Variables().Set("owner", "'SCOTT'");
    dependent.Variables().Set("object_name", "'BASE'");
    dependent.SetQueryAllRecords(true);
    dependent.Open();
    std::vector<std::string> names;
    for (dependent.First(); !dependent.Eof(); dependent.Next()) {
        names.push_back(dependent.FieldByName("OBJECT_NAME").AsText());
        if (dependent.RecNo() == dependent.RecordCount()) {
            break;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"V1", "V2"}));
    EXPECT_EQ(Rows("SELECT name, referenced_name, referenced_type FROM user_dependencies "
                   "ORDER BY 1"),
              (TRows{{"V1", "BASE", "TABLE"}, {"V2", "V1", "VIEW"}}));
}

TEST_F(DictionaryTest, AViewDependsOnTheStoredFunctionsItCalls) {
    RunAll({"CREATE FUNCTION twice(n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END;",
            "CREATE PACKAGE calc IS FUNCTION half(n NUMBER) RETURN NUMBER; END;",
            "CREATE PACKAGE BODY calc IS FUNCTION half(n NUMBER) RETURN NUMBER IS BEGIN "
            "RETURN n / 2; END; END;",
            "CREATE VIEW v_calc AS SELECT twice(2) t, scott.calc.half(4) h FROM dual"});
    EXPECT_EQ(Rows("SELECT referenced_name, referenced_type FROM user_dependencies "
                   "WHERE name = 'V_CALC' AND referenced_owner = 'SCOTT' ORDER BY 1"),
              (TRows{{"CALC", "PACKAGE"}, {"TWICE", "FUNCTION"}}));
    EXPECT_EQ(Rows("SELECT t, h FROM v_calc"), (TRows{{"4", "2"}}));
    Run("DROP FUNCTION twice");
    EXPECT_EQ(Value("SELECT status FROM user_objects WHERE object_name = 'V_CALC'"), "INVALID");
    EXPECT_EQ(Error("SELECT * FROM v_calc").ErrorCode(), 4063);
}

TEST_F(DictionaryTest, SystemViewsAnswer) {
    EXPECT_EQ(Value("SELECT banner FROM v$version WHERE ROWNUM = 1"), std::string(kServerBanner));
    EXPECT_EQ(Value("SELECT value FROM v$parameter WHERE name = 'db_block_size'"), "8192");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM v$sga"), "4");
    const std::string sid = Value(enginesql::SidQuery());
    EXPECT_EQ(sid, Value("SELECT SYS_CONTEXT('USERENV', 'SID') FROM dual"));
    // The statistics query of automatic tracing.
    TOracleQuery statistics(session_.get());
    statistics.SetSQL(enginesql::StatisticsQuery());
    statistics.Variables().Declare("1", vtString);
    statistics.Variables().Set("1", sid);
    statistics.Execute();
    int count = 0;
    for (; !statistics.Eof(); statistics.Next()) {
        ++count;
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Value("SELECT username FROM v$session WHERE sid = " + sid), "SCOTT");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM plan_table"), "0");
}

// The dictionary listings of the script engine: DESCRIBE, SHOW PARAMETERS,
// SHOW SGA and EXTRACT, with their Russian headings.
TEST_F(DictionaryTest, TheScriptEnginesListingsRun) {
    Run("CREATE TABLE t (id NUMBER(5) NOT NULL, name VARCHAR2(20))");
    Run("COMMENT ON COLUMN t.id IS 'Key'");
    TOracleDataSet describe(session_.get());
    describe.SetSQL(enginesql::DescribeQuery());
    describe.Variables().Declare("1", vtString);
    describe.Variables().Declare("2", vtString);
    describe.Variables().Set("1", "");
    describe.Variables().Set("2", "T");
    describe.SetQueryAllRecords(true);
    describe.Open();
    ASSERT_EQ(describe.RecordCount(), 2);
    EXPECT_EQ(describe.Field(0).Name(), "Столбец"_cp);
    EXPECT_EQ(describe.Field(1).AsText(), "NOT NULL");
    EXPECT_EQ(describe.Field(2).AsText(), "NUMBER(22)");
    EXPECT_EQ(describe.Field(3).AsText(), "Key");

    TOracleDataSet show(session_.get());
    show.SetSQL(enginesql::ParametersQuery());
    show.Variables().Declare("1", vtString);
    show.Variables().Set("1", "%BLOCK%");
    show.Open();
    EXPECT_EQ(show.RecordCount(), 1);
    EXPECT_EQ(show.Field(1).AsText(), "integer");

    EXPECT_EQ(QueryRows(*session_, enginesql::SgaQuery()).front(),
              (std::vector<std::string>{"Total System Global Area", "1811675576", "байт"_cp}));

    Run("CREATE PROCEDURE p IS BEGIN NULL; END;");
    TOracleDataSet extract(session_.get());
    extract.SetSQL(enginesql::SourceQuery());
    for (const char* name : {"1", "2", "3"}) {
        extract.Variables().Declare(name, vtString);
    }
    extract.Variables().Set("3", "P");
    extract.Open();
    EXPECT_EQ(extract.RecordCount(), 1);
    EXPECT_EQ(extract.FieldByName("TYPE").AsText(), "PROCEDURE");
}

}  // namespace
}  // namespace quillmark::sandbox
