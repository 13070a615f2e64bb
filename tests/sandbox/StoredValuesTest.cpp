// Values as Oracle stores them: NUMBER rounded to its scale and checked
// against its precision, numbers the sandbox cannot hold exactly refused,
// texts checked against their length, CHAR padded and compared with
// trailing blanks ignored.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class StoredValuesTest : public SandboxTest {};

struct TStoredCase {
    const char* ColumnType;
    const char* Value;     // as written in the INSERT
    const char* Expected;  // read back; empty when the INSERT fails
    int ErrorCode = 0;
};

TEST_F(StoredValuesTest, NumbersAreRoundedToTheScaleAndCheckedAgainstThePrecision) {
    const TStoredCase cases[] = {
        // Rounding in decimal, half away from zero.
        {"NUMBER(5,2)", "1.005", "1.01"},
        {"NUMBER(5,2)", "-1.005", "-1.01"},
        {"NUMBER(5,2)", "'2.345'", "2.35"},
        {"NUMBER(5,2)", "1.0 + 0.005", "1.01"},
        {"NUMBER(5,2)", "999.994", "999.99"},
        {"NUMBER(5,2)", "999.995", "", 1438},
        {"NUMBER(5,2)", "-1000", "", 1438},
        {"NUMBER(5)", "12345.4", "12345"},
        {"NUMBER(5)", "99999.5", "", 1438},
        {"NUMBER(3,-2)", "12345", "12300"},
        {"NUMBER(3,-2)", "123456", "", 1438},
        {"NUMBER(2,3)", "0.0123", "0.012"},
        {"NUMBER(2,3)", "0.1", "", 1438},
        {"INTEGER", "2.5", "3"},
        {"NUMBER(19)", "9223372036854775807", "9223372036854775807"},
        // More than 15 digits: kept exactly or refused.
        {"NUMBER", "12345678901234567", "12345678901234567"},
        {"NUMBER", "'1234567890123456789'", "1234567890123456789"},
        {"NUMBER", "12345678901234567890", "", 3001},
        {"NUMBER", "0.1234567890123456789", "", 3001},
        {"NUMBER", "'0.1234567890123456789'", "", 3001},
        {"NUMBER(5,2)", "'0.1234567890123456789'", "0.12"},
        {"NUMBER", "'12x'", "", 1722},
        // Texts.
        {"VARCHAR2(10)", "'abcdefghij'", "abcdefghij"},
        {"VARCHAR2(10)", "'abcdefghijkl'", "", 12899},
        {"CHAR(4)", "'A'", "A   "},
        {"CHAR(4)", "'ABCDE'", "", 12899},
    };
    for (const TStoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.ColumnType) + " <- " + c.Value);
        Run(std::string("CREATE TABLE v (c ") + c.ColumnType + ")");
        const std::string insert = std::string("INSERT INTO v VALUES (") + c.Value + ")";
        if (c.ErrorCode != 0) {
            EXPECT_EQ(Error(insert).ErrorCode(), c.ErrorCode);
            EXPECT_EQ(Value("SELECT COUNT(*) FROM v"), "0");
        } else {
            Run(insert);
            EXPECT_EQ(Value("SELECT c FROM v"), c.Expected);
            // UPDATE stores as INSERT does.
            Run(std::string("UPDATE v SET c = ") + c.Value);
            EXPECT_EQ(Value("SELECT c FROM v"), c.Expected);
        }
        Run("DROP TABLE v");
    }
}

TEST_F(StoredValuesTest, ErrorsNameTheColumnAndTheLimit) {
    Run("CREATE TABLE t (s VARCHAR2(10))");
    EXPECT_STREQ(Error("INSERT INTO t VALUES ('abcdefghijkl')").what(),
                 "ORA-12899: value too large for column \"SCOTT\".\"T\".\"S\" (actual: 12, "
                 "maximum: 10)");
    EXPECT_STREQ(Error("SELECT 0.1234567890123456789 FROM dual").what(),
                 "ORA-03001: unimplemented feature: the number 0.1234567890123456789 (more "
                 "than 15 significant digits) is not supported by the sandbox");
}

TEST_F(StoredValuesTest, LongNumbersOutsideColumnsAreExactOrRefused) {
    EXPECT_EQ(Value("SELECT 123456789012345678 FROM dual"), "123456789012345678");
    EXPECT_EQ(Value("SELECT TO_NUMBER('123456789012345678') FROM dual"), "123456789012345678");
    EXPECT_EQ(Value("SELECT 0.123456789012345 FROM dual"), "0.123456789012345");
    EXPECT_EQ(Error("SELECT TO_NUMBER('0.1234567890123456789') FROM dual").ErrorCode(), 3001);
    EXPECT_EQ(Error("SELECT 1 FROM dual WHERE 1 < 99999999999999999999").ErrorCode(), 3001);
}

TEST_F(StoredValuesTest, CharValuesArePaddedAndComparedWithoutTrailingBlanks) {
    RunAll({"CREATE TABLE c (k CHAR(4) PRIMARY KEY, v VARCHAR2(10))",
            "INSERT INTO c VALUES ('A', 'a')", "INSERT INTO c VALUES ('BB  ', 'b')"});
    EXPECT_EQ(Rows("SELECT k, LENGTH(k) FROM c ORDER BY k"), (TRows{{"A   ", "4"}, {"BB  ", "4"}}));
    const char* conditions[] = {"k = 'A'", "k = 'A   '",      "k = 'A      '",
                                "'A' = k", "k IN ('A', 'X')", "k BETWEEN 'A' AND 'A'"};
    for (const char* condition : conditions) {
        SCOPED_TRACE(condition);
        EXPECT_EQ(Rows(std::string("SELECT v FROM c WHERE ") + condition), (TRows{{"a"}}));
    }
    EXPECT_EQ(Rows("SELECT v FROM c WHERE k = 'BB'"), (TRows{{"b"}}));
    EXPECT_EQ(Rows("SELECT v FROM c WHERE k = 'A B'"), TRows{});
    // 'A' and 'A ' are the same CHAR(4) value.
    EXPECT_EQ(Error("INSERT INTO c VALUES ('A ', 'dup')").ErrorCode(), 1);
    Run("UPDATE c SET k = 'C' WHERE k = 'BB'");
    EXPECT_EQ(Value("SELECT k || '|' FROM c WHERE v = 'b'"), "C   |");
}

TEST_F(StoredValuesTest, InsertsThatDifferOnlyInTheirLiteralsStoreEachTheirOwnValues) {
    Run("CREATE TABLE s (n NUMBER(6,2), t VARCHAR2(5), d DATE)");
    const char* inserts[] = {
        "INSERT INTO s VALUES (1.005, 'a', DATE '2024-01-02')",
        "INSERT INTO s VALUES (-2, 'bb', DATE '2024-01-03')",
        "INSERT INTO s VALUES (3, '', NULL)",
        // A Cyrillic letter in Windows-1251, a quote, lower case words.
        "insert into s values (4, '\xDA''d', DATE '2024-01-04')",
        "INSERT INTO s VALUES ('5', 6, TIMESTAMP '2024-01-05 10:00:00')",
    };
    for (const char* insert : inserts) {
        Run(insert);
    }
    EXPECT_EQ(Rows("SELECT n, t, TO_CHAR(d, 'YYYY-MM-DD HH24') FROM s ORDER BY n"),
              (TRows{{"-2", "bb", "2024-01-03 00"},
                     {"1.01", "a", "2024-01-02 00"},
                     {"3", "<null>", "<null>"},
                     {"4", "\xDA'd", "2024-01-04 00"},
                     {"5", "6", "2024-01-05 10"}}));
    // Each statement checks its own literals.
    EXPECT_EQ(Error("INSERT INTO s VALUES (1, 'toolong', NULL)").ErrorCode(), 12899);
    EXPECT_EQ(Error("INSERT INTO s VALUES (10000, 'x', NULL)").ErrorCode(), 1438);
    EXPECT_EQ(Error("INSERT INTO s VALUES (1, 'x', DATE '2024-13-01')").ErrorCode(), 1861);
    EXPECT_EQ(Error("INSERT INTO s VALUES (0.1234567890123456789, 'x', NULL)").ErrorCode(), 3001);
    // Bind variables beside literals.
    for (const char* literal : {"'v1'", "'v2'"}) {
        TOracleQuery insert(session_.get());
        insert.SetSQL(std::string("INSERT INTO s VALUES (:n, ") + literal + ", NULL)");
        insert.Variables().Declare("n", vtString);
        insert.Variables().Set("n", std::string(literal[2] == '1' ? "20.5" : "21"));
        insert.Execute();
    }
    EXPECT_EQ(Rows("SELECT n, t FROM s WHERE n >= 20 ORDER BY n"),
              (TRows{{"20.5", "v1"}, {"21", "v2"}}));
    // A changed table changes what the same text means.
    Run("ALTER TABLE s ADD (k NUMBER DEFAULT 7)");
    EXPECT_EQ(Error("INSERT INTO s VALUES (8, 'x', NULL)").ErrorCode(), 947);
    RunAll({"DROP TABLE s", "CREATE TABLE s (t VARCHAR2(5), n NUMBER, d DATE)",
            "INSERT INTO s VALUES ('9', 10, NULL)"});
    EXPECT_EQ(Rows("SELECT t, n FROM s"), (TRows{{"9", "10"}}));
}

TEST_F(StoredValuesTest, NumberLiteralsOfASharedInsertStoreWhatTheTranslatedStatementStores) {
    RunAll({"CREATE TABLE shared_n (id NUMBER, n NUMBER)",
            "CREATE TABLE alone_n (id NUMBER, n NUMBER)"});
    const char* literals[] = {"0.1",
                              "1.25",
                              "2.00",
                              "5.",
                              ".5",
                              "0.07",
                              "12345.6789",
                              "123456789012.345",
                              "999999999999999",
                              "12345678901234567",
                              "0003.10",
                              "4.9e-3",
                              "1e21"};
    int id = 0;
    for (const char* literal : literals) {
        ++id;
        for (const char* sign : {"", "-"}) {
            const std::string key = std::to_string(sign[0] == '-' ? -id : id);
            // One text shape: after the first, the literals are bound to the
            // statement the first one made.
            Run("INSERT INTO shared_n VALUES (" + key + ", " + sign + literal + ")");
            // A query in the statement: translated with the literal in it.
            Run("INSERT INTO alone_n SELECT " + key + ", " + sign + literal + " FROM dual");
        }
    }
    const std::string pairs =
        "SELECT a.id, a.n, b.n FROM shared_n a JOIN alone_n b ON a.id = b.id AND a.n = b.n "
        "ORDER BY a.id";
    EXPECT_EQ(Rows(pairs).size(), 2 * std::size(literals));
    EXPECT_EQ(Rows("SELECT n FROM shared_n ORDER BY id"),
              Rows("SELECT n FROM alone_n ORDER BY id"));
}

// What a statement did: the rows it inserted, or its error with its place.
std::string Outcome(TOracleSession& session, const std::string& sql) {
    try {
        return std::to_string(Execute(session, sql)) + " row(s)";
    } catch (const EOracleError& error) {
        return std::to_string(error.ErrorCode()) + " at " + std::to_string(error.ErrorLine()) +
               ":" + std::to_string(error.ErrorPosition()) + " " + error.what();
    }
}

TEST_F(StoredValuesTest, StatementsOfAKnownTextStoreAndFailAsTheyDoOnTheirOwn) {
    const char* table =
        "CREATE TABLE k (id NUMBER(4) PRIMARY KEY, name VARCHAR2(5) NOT NULL, d DATE)";
    // One text but for the literals: after the first, each one finds the
    // statement of the first by its text.
    const char* statements[] = {
        "INSERT INTO k VALUES (1, 'a', DATE '2024-01-01')",
        "INSERT INTO k VALUES (2, 'bb', DATE '2024-03-04')",
        "INSERT INTO k VALUES (3.0, '\xDA c', DATE '2024-12-31')",
        "INSERT INTO k VALUES (5.6, 'e', DATE '2024-01-01')",
        "INSERT INTO k VALUES (1, 'x', DATE '2024-01-01')",
        "INSERT INTO k VALUES (8, 'toolong', DATE '2024-01-01')",
        "INSERT INTO k VALUES (12345, 'x', DATE '2024-01-01')",
        "INSERT INTO k VALUES (9, 'x', DATE '2024-02-30')",
        "INSERT INTO k VALUES (10, '', DATE '2024-01-01')",
        "INSERT INTO k VALUES (11, 'x', DATE '2024-1-1')",
        "INSERT INTO k VALUES (12, '12', DATE '2024-01-01')",
    };
    // The same statements, each with blanks of its own after it: every one
    // is tokenized and looked up by its tokens.
    auto alone = LogOnSandbox("scott/tiger@SANDBOX:MEMORY");
    Run(table);
    Execute(*alone, table);
    std::string blanks;
    for (const char* statement : statements) {
        blanks += ' ';
        EXPECT_EQ(Outcome(*session_, statement), Outcome(*alone, statement + blanks)) << statement;
    }
    const std::string rows = "SELECT id, name, TO_CHAR(d, 'YYYY-MM-DD') FROM k ORDER BY id";
    EXPECT_EQ(Rows(rows), QueryRows(*alone, rows));
    EXPECT_EQ(Rows(rows).size(), 5u);
}

}  // namespace
}  // namespace quillmark::sandbox
