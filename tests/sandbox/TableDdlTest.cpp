// Tables and indexes: CREATE TABLE ... AS SELECT, ALTER TABLE in its forms,
// constraints, indexes, DROP ... CASCADE CONSTRAINTS, RENAME, and texts and
// LOBs as the core holds them.
#include "tests/sandbox/SandboxFixture.h"

#include "oracle/LobLocator.h"

namespace quillmark::sandbox {
namespace {

class TableDdlTest : public SandboxTest {
protected:
    TableDdlTest() {
        RunAll(
            {"CREATE TABLE items (id NUMBER(5) PRIMARY KEY, name VARCHAR2(20), price NUMBER(8,2))",
             "INSERT INTO items VALUES (1, 'pen', 1.5)", "INSERT INTO items VALUES (2, 'book', 12)",
             "COMMIT"});
    }
};

TEST_F(TableDdlTest, CreateTableAsSelectTakesTypesAndRows) {
    Run("CREATE TABLE copy AS SELECT id, UPPER(name) AS label, price * 2 AS doubled, "
        "SYSDATE AS taken FROM items");
    EXPECT_EQ(
        Rows("SELECT column_name, data_type FROM user_tab_columns WHERE table_name = "
             "'COPY' ORDER BY column_id"),
        (TRows{{"ID", "NUMBER"}, {"LABEL", "VARCHAR2"}, {"DOUBLED", "NUMBER"}, {"TAKEN", "DATE"}}));
    EXPECT_EQ(Rows("SELECT label, doubled FROM copy ORDER BY id"),
              (TRows{{"PEN", "3"}, {"BOOK", "24"}}));
    EXPECT_EQ(Error("CREATE TABLE bad AS SELECT COUNT(*) FROM items").ErrorCode(), 998);
}

TEST_F(TableDdlTest, AlterTableChangesColumnsAndKeepsRows) {
    Run("ALTER TABLE items ADD (stock NUMBER DEFAULT 0 NOT NULL, note VARCHAR2(10))");
    EXPECT_EQ(Rows("SELECT id, stock, note FROM items ORDER BY id"),
              (TRows{{"1", "0", "<null>"}, {"2", "0", "<null>"}}));
    EXPECT_EQ(Error("ALTER TABLE items ADD code VARCHAR2(3) NOT NULL").ErrorCode(), 1758);
    Run("ALTER TABLE items MODIFY (name VARCHAR2(30) NOT NULL)");
    EXPECT_EQ(Value("SELECT data_length || nullable FROM user_tab_columns WHERE column_name = "
                    "'NAME'"),
              "30N");
    EXPECT_EQ(Error("ALTER TABLE items MODIFY name VARCHAR2(3)").ErrorCode(), 1441);
    // An empty column may change its type.
    Run("ALTER TABLE items MODIFY note NUMBER");
    Run("ALTER TABLE items MODIFY note VARCHAR2(10)");
    Run("UPDATE items SET note = '1'");
    EXPECT_EQ(Error("ALTER TABLE items MODIFY note DATE").ErrorCode(), 1439);
    Run("ALTER TABLE items RENAME COLUMN note TO remark");
    Run("ALTER TABLE items DROP COLUMN remark");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_tab_columns WHERE table_name = 'ITEMS'"), "4");
    Run("ALTER TABLE items ADD CONSTRAINT uk_name UNIQUE (name)");
    EXPECT_STREQ(Error("INSERT INTO items (id, name) VALUES (3, 'pen')").what(),
                 "ORA-00001: unique constraint (SCOTT.UK_NAME) violated");
    EXPECT_EQ(Error("ALTER TABLE items ADD CONSTRAINT ck_price CHECK (price > 5)").ErrorCode(),
              2293);
    Run("ALTER TABLE items DROP CONSTRAINT uk_name");
    Run("INSERT INTO items (id, name) VALUES (3, 'pen')");
    Run("ALTER TABLE items RENAME TO goods");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM goods"), "3");
    EXPECT_EQ(Error("SELECT * FROM items").ErrorCode(), 942);
}

TEST_F(TableDdlTest, AFailingClauseOfAlterTableChangesNothing) {
    const struct {
        const char* Sql;
        int Code;
    } cases[] = {
        {"ALTER TABLE items ADD (qty NUMBER) MODIFY (missing NUMBER)", 904},
        {"ALTER TABLE items ADD (qty NUMBER) DROP COLUMN missing", 904},
        {"ALTER TABLE items ADD (qty NUMBER, id NUMBER)", 1430},
        {"ALTER TABLE items MODIFY CONSTRAINT no_such ENABLE", 2430},
        {"ALTER TABLE items DISABLE CONSTRAINT no_such", 2431},
        {"ALTER TABLE items DROP CONSTRAINT no_such", 2443},
        {"ALTER TABLE items RENAME COLUMN name TO price", 957},
        {"ALTER TABLE items DROP (id, name, price)", 12983},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Sql);
        EXPECT_EQ(Error(test.Sql).ErrorCode(), test.Code);
        EXPECT_EQ(Rows("SELECT column_name FROM user_tab_columns WHERE table_name = 'ITEMS' "
                       "ORDER BY column_id"),
                  (TRows{{"ID"}, {"NAME"}, {"PRICE"}}));
    }
    // The column clauses of one statement apply in order, each on what the
    // ones before it made.
    Run("ALTER TABLE items ADD (qty NUMBER DEFAULT 1) MODIFY (name VARCHAR2(40)) DROP COLUMN "
        "price");
    EXPECT_EQ(Rows("SELECT column_name, data_type, data_length FROM user_tab_columns "
                   "WHERE table_name = 'ITEMS' ORDER BY column_id"),
              (TRows{{"ID", "NUMBER", "22"}, {"NAME", "VARCHAR2", "40"}, {"QTY", "NUMBER", "22"}}));
    EXPECT_EQ(Rows("SELECT id, qty FROM items ORDER BY id"), (TRows{{"1", "1"}, {"2", "1"}}));
}

TEST_F(TableDdlTest, IdentityColumnsTakeTheirValuesFromASequence) {
    Run("CREATE TABLE tickets (id NUMBER GENERATED ALWAYS AS IDENTITY (START WITH 100 "
        "INCREMENT BY 10), title VARCHAR2(20))");
    Run("INSERT INTO tickets (title) VALUES ('first')");
    Run("INSERT INTO tickets (title) VALUES ('second')");
    EXPECT_EQ(Rows("SELECT id, title FROM tickets ORDER BY id"),
              (TRows{{"100", "first"}, {"110", "second"}}));
    EXPECT_EQ(Error("INSERT INTO tickets (id, title) VALUES (1, 'x')").ErrorCode(), 32795);
    EXPECT_EQ(Error("UPDATE tickets SET id = 1").ErrorCode(), 32796);
    EXPECT_EQ(Rows("SELECT identity_column, nullable FROM user_tab_columns WHERE table_name = "
                   "'TICKETS' ORDER BY column_id"),
              (TRows{{"YES", "N"}, {"NO", "Y"}}));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_sequences WHERE sequence_name LIKE 'ISEQ$$%'"), "1");
    Run("DROP TABLE tickets");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_objects"), "1");
}

TEST_F(TableDdlTest, IndexesAndKeysBetweenTables) {
    Run("CREATE UNIQUE INDEX items_name ON items (LOWER(name))");
    EXPECT_STREQ(Error("INSERT INTO items (id, name) VALUES (9, 'PEN')").what(),
                 "ORA-00001: unique constraint (SCOTT.ITEMS_NAME) violated");
    EXPECT_EQ(Error("CREATE INDEX again ON items (LOWER(name))").ErrorCode(), 1408);
    Run("CREATE TABLE orders (id NUMBER PRIMARY KEY, item_id NUMBER REFERENCES items "
        "ON DELETE CASCADE)");
    Run("INSERT INTO orders VALUES (100, 1)");
    Run("DELETE FROM items WHERE id = 1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM orders"), "0");
    EXPECT_EQ(Error("DROP TABLE items").ErrorCode(), 2449);
    EXPECT_EQ(Error("TRUNCATE TABLE items").ErrorCode(), 2266);
    Run("DROP TABLE items CASCADE CONSTRAINTS");
    Run("INSERT INTO orders VALUES (101, 42)");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_constraints WHERE table_name = 'ORDERS'"), "1");
    Run("CREATE INDEX orders_item ON orders (item_id)");
    Run("ALTER INDEX orders_item RENAME TO orders_by_item");
    EXPECT_EQ(Value("SELECT index_name FROM user_indexes"), "ORDERS_BY_ITEM");
    Run("DROP INDEX orders_by_item");
    EXPECT_EQ(Error("DROP INDEX orders_by_item").ErrorCode(), 1418);
}

TEST_F(TableDdlTest, ModifyOfAColumnWithDataFollowsOraclesRules) {
    struct TCase {
        const char* Column;   // its declaration
        const char* Value;    // the row's value
        const char* NewType;  // MODIFY to
        int ErrorCode;        // 0: changed, the value kept as Expected
        const char* Expected;
    };
    const TCase cases[] = {
        {"NUMBER(5,1)", "1.5", "NUMBER(5)", 1440, ""},
        {"NUMBER(6,3)", "216.645", "NUMBER(6,2)", 1440, ""},
        {"NUMBER(4,1)", "12.5", "NUMBER(3,1)", 1440, ""},
        {"NUMBER", "1.25", "NUMBER(10,2)", 1440, ""},
        {"NUMBER", "7", "NUMBER(38)", 1440, ""},
        {"NUMBER(5,2)", "NULL", "NUMBER(3,1)", 0, "<null>"},
        {"NUMBER(5,2)", "1.25", "NUMBER(7,2)", 0, "1.25"},
        {"NUMBER(5)", "12345", "NUMBER", 0, "12345"},
        {"INTEGER", "42", "NUMBER(38,2)", 0, "42"},
        {"NUMBER(5)", "1", "DATE", 1439, ""},
        {"VARCHAR2(10)", "'abcdef'", "VARCHAR2(5)", 1441, ""},
        {"VARCHAR2(10)", "'abc'", "VARCHAR2(5)", 0, "abc"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " -> " + c.NewType);
        RunAll({std::string("CREATE TABLE m (c ") + c.Column + ")",
                std::string("INSERT INTO m VALUES (") + c.Value + ")"});
        const std::string modify = std::string("ALTER TABLE m MODIFY c ") + c.NewType;
        if (c.ErrorCode != 0) {
            EXPECT_EQ(Error(modify).ErrorCode(), c.ErrorCode);
        } else {
            Run(modify);
            EXPECT_EQ(Value("SELECT c FROM m"), c.Expected);
        }
        Run("DROP TABLE m");
    }
    RunAll({"CREATE TABLE m (c NUMBER)", "INSERT INTO m VALUES (NULL)"});
    EXPECT_STREQ(Error("ALTER TABLE m MODIFY c NUMBER NOT NULL").what(),
                 "ORA-02296: cannot enable (SCOTT.) - null values found");
}

TEST_F(TableDdlTest, UniqueKeysOfSeveralColumnsRefuseEqualRowsWithANullPart) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Statements;
        const char* Failing;  // the statement that fails with ORA-00001; none when empty
    };
    const TCase cases[] = {
        {"equal non-null part, other part null",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5), CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (1, NULL)"},
         "INSERT INTO k VALUES (1, NULL)"},
        {"the null part in the other column",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5), CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (NULL, 'x')"},
         "INSERT INTO k VALUES (NULL, 'x')"},
        {"an UPDATE that makes a duplicate",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5), CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (1, NULL)", "INSERT INTO k VALUES (2, NULL)"},
         "UPDATE k SET a = 1 WHERE a = 2"},
        {"every part null is no key",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5), CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (NULL, NULL)", "INSERT INTO k VALUES (NULL, NULL)"},
         ""},
        {"a null differs from a value",
         {"CREATE TABLE k (a NUMBER, b NUMBER, CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (1, NULL)", "INSERT INTO k VALUES (1, 0)",
          "INSERT INTO k VALUES (0, NULL)", "INSERT INTO k VALUES (NULL, 1)"},
         ""},
        {"a key added by ALTER TABLE",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5))", "INSERT INTO k VALUES (1, NULL)",
          "ALTER TABLE k ADD CONSTRAINT k_ab UNIQUE (a, b)"},
         "INSERT INTO k VALUES (1, NULL)"},
        {"a table changed after the key",
         {"CREATE TABLE k (a NUMBER, b VARCHAR2(5), CONSTRAINT k_ab UNIQUE (a, b))",
          "INSERT INTO k VALUES (1, NULL)", "ALTER TABLE k ADD (c NUMBER)",
          "ALTER TABLE k RENAME COLUMN b TO bb"},
         "INSERT INTO k VALUES (1, NULL, 5)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RunAll(c.Statements);
        if (*c.Failing != '\0') {
            EXPECT_STREQ(Error(c.Failing).what(),
                         "ORA-00001: unique constraint (SCOTT.K_AB) violated");
        }
        Run("DROP TABLE k");
    }
    // Existing rows that break the key.
    RunAll({"CREATE TABLE k (a NUMBER, b VARCHAR2(5))", "INSERT INTO k VALUES (1, NULL)",
            "INSERT INTO k VALUES (1, NULL)"});
    EXPECT_EQ(Error("ALTER TABLE k ADD CONSTRAINT k_ab UNIQUE (a, b)").ErrorCode(), 2299);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM user_constraints WHERE table_name = 'K'"), "0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM k"), "2");
}

TEST_F(TableDdlTest, CyrillicTextsAndLobsRoundTrip) {
    // «Привет» in Windows-1251.
    const std::string hello = "\xCF\xF0\xE8\xE2\xE5\xF2";
    Run("CREATE TABLE notes (id NUMBER, text VARCHAR2(6), body CLOB)");
    TOracleQuery insert(session_.get());
    insert.SetSQL("INSERT INTO notes VALUES (1, :text, :body)");
    insert.Variables().Declare("text", vtString);
    insert.Variables().Declare("body", vtClob);
    insert.Variables().Set("text", hello);
    auto lob = session_->CreateLobLocator(ltClob);
    lob->CreateTemporary();
    lob->Write(1, "long " + hello);
    insert.Variables().Set("body", TOracleValue(lob));
    insert.Execute();
    EXPECT_EQ(Rows("SELECT text, LENGTH(text), UPPER('\xEF\xF0\xE8') FROM notes"),
              (TRows{{hello, "6", "\xCF\xD0\xC8"}}));
    TOracleQuery select(session_.get());
    select.SetSQL("SELECT body FROM notes");
    select.Execute();
    ASSERT_TRUE(select.Field(0).IsLob());
    EXPECT_EQ(select.Field(0).AsLob()->Read(), "long " + hello);
}

}  // namespace
}  // namespace quillmark::sandbox
