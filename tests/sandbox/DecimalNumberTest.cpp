// NUMBER arithmetic on decimal digits: sums of money that balance are zero,
// operators, aggregates, ROUND, TRUNC, MOD and TO_CHAR give Oracle's
// results, in SQL and in PL/SQL, and equal values find each other through
// an index.
#include "tests/sandbox/SandboxFixture.h"

#include "oracle/sandbox/types/DecimalArithmetic.h"

namespace quillmark::sandbox {
namespace {

class DecimalNumberTest : public SandboxTest {
protected:
    DecimalNumberTest() { session_->EnableDbmsOutput(100000); }

    // Runs the statements, then the query; its rows as texts.
    TRows Script(const std::vector<std::string>& statements, const std::string& query) {
        RunAll(statements);
        return Rows(query);
    }
};

// Three postings per account: A balances, B does not.
const std::vector<std::string> kLedger = {
    "CREATE TABLE ledger (id NUMBER, account VARCHAR2(1), amount NUMBER(12,2))",
    "INSERT INTO ledger VALUES (1, 'A', 0.10)",
    "INSERT INTO ledger VALUES (2, 'A', 0.20)",
    "INSERT INTO ledger VALUES (3, 'A', -0.30)",
    "INSERT INTO ledger VALUES (4, 'B', 0.10)",
    "INSERT INTO ledger VALUES (5, 'B', 0.20)",
    "INSERT INTO ledger VALUES (6, 'B', -0.29)",
};

struct TScriptCase {
    const char* Name;
    std::vector<std::string> Statements;
    const char* Query;
    TRows Expected;
};

TEST_F(DecimalNumberTest, ScriptsGiveOraclesResults) {
    const TScriptCase cases[] = {
        {"sum that balances is zero",
         kLedger,
         "SELECT account, SUM(amount) FROM ledger GROUP BY account ORDER BY account",
         {{"A", "0"}, {"B", "0.01"}}},
        {"balanced sum compares equal to zero",
         kLedger,
         "SELECT account, CASE WHEN SUM(amount) = 0 THEN 'MATCH' ELSE 'MISMATCH' END "
         "FROM ledger GROUP BY account ORDER BY account",
         {{"A", "MATCH"}, {"B", "MISMATCH"}}},
        {"HAVING leaves the balanced account out",
         kLedger,
         "SELECT account FROM ledger GROUP BY account HAVING SUM(amount) <> 0",
         {{"B"}}},
        {"running total and average",
         kLedger,
         "SELECT SUM(amount) OVER (ORDER BY id ROWS 1 PRECEDING), "
         "SUM(amount) OVER (ORDER BY id), AVG(amount) OVER (PARTITION BY account) "
         "FROM ledger WHERE account = 'A' ORDER BY id",
         {{"0.1", "0.1", "0"}, {"0.3", "0.3", "0"}, {"-0.1", "0", "0"}}},
        {"average", kLedger, "SELECT AVG(amount) FROM ledger WHERE amount > 0", {{"0.15"}}},
        {"sums of far apart scales",
         {},
         "SELECT SUM(v), SUM(-v), 1000000 + 0.000001 FROM (SELECT 0.000001 v FROM dual "
         "UNION ALL SELECT 1000000 FROM dual UNION ALL SELECT 0.5 FROM dual)",
         {{"1000000.500001", "-1000000.500001", "1000000.000001"}}},
        {"sum is exact for the decimal and not for the binary value",
         {},
         "SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'TRUE' ELSE 'FALSE' END, 0.3 - 0.1, "
         "1.1 * 1.1, 0.1 * 3 FROM dual",
         {{"TRUE", "0.2", "1.21", "0.3"}}},
        {"division rounds in decimal",
         {},
         "SELECT 7 / 8, 10 / 4, -1 / 8, ROUND(2 / 3, 10), 6 / 3 FROM dual",
         {{"0.875", "2.5", "-0.125", "0.6666666667", "2"}}},
        {"TO_CHAR rounds the decimal value",
         {},
         "SELECT TO_CHAR(1.005, '0.00'), TO_CHAR(2.675, '9.99'), TO_CHAR(-0.125, 'FM0.00') "
         "FROM dual",
         {{" 1.01", " 2.68", "-0.13"}}},
        {"ROUND, TRUNC and MOD",
         {},
         "SELECT ROUND(2.675, 2), ROUND(-2.5), TRUNC(2.679, 2), TRUNC(-2.5), "
         "MOD(5.5, 2), MOD(-7.5, 2), MOD(0.3, 0.1), ROUND(1234.5, -2) FROM dual",
         {{"2.68", "-3", "2.67", "-2", "1.5", "-1.5", "0", "1200"}}},
        {"stored results of arithmetic find each other through an index",
         {"CREATE TABLE price (id NUMBER PRIMARY KEY, v NUMBER(10,2))",
          "CREATE INDEX price_v ON price (v)", "INSERT INTO price VALUES (1, 0.1 + 0.2)",
          "INSERT INTO price VALUES (2, 0.3)", "INSERT INTO price VALUES (3, 1.1 * 1.1)",
          "INSERT INTO price VALUES (4, 0.25 - 1)", "UPDATE price SET v = v + 0.01 WHERE id = 2",
          "UPDATE price SET v = v - 0.01 WHERE id = 2"},
         "SELECT id, v FROM price WHERE v = 0.3 OR v > 1.2 ORDER BY v DESC, id",
         {{"3", "1.21"}, {"1", "0.3"}, {"2", "0.3"}}},
        {"order of decimal values",
         {"CREATE TABLE o (v NUMBER)", "INSERT INTO o VALUES (0.1 * 3)",
          "INSERT INTO o VALUES (0.29)", "INSERT INTO o VALUES (-0.31)",
          "INSERT INTO o VALUES (1)"},
         "SELECT v FROM o ORDER BY v",
         {{"-0.31"}, {"0.29"}, {"0.3"}, {"1"}}},
        {"the ends of the 64-bit range stay whole numbers",
         {},
         "SELECT 9223372036854775806 + 1, -9223372036854775807 - 1 FROM dual",
         {{"9223372036854775807", "-9223372036854775808"}}},
    };
    for (const TScriptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Script(c.Statements, c.Query), c.Expected);
        for (const auto& table : Rows("SELECT table_name FROM user_tables")) {
            Run("DROP TABLE " + table[0]);
        }
    }
}

TEST_F(DecimalNumberTest, ValuesNoStoredFormHoldsAreRefused) {
    struct TRefused {
        const char* Sql;
        int ErrorCode;
    };
    const TRefused cases[] = {
        {"SELECT 9223372036854775807 + 1 FROM dual", 3001},
        {"SELECT 9223372036854775807 * 10 + 1 FROM dual", 3001},
        {"SELECT SUM(v) FROM (SELECT 9223372036854775807 v FROM dual UNION ALL SELECT 1 FROM "
         "dual)",
         3001},
        {"SELECT 1 / 0 FROM dual", 1476},
        {"SELECT 1.5 / 0 FROM dual", 1476},
        {"SELECT 1E100 * 1E100 FROM dual", 1426},
    };
    for (const TRefused& c : cases) {
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(Error(c.Sql).ErrorCode(), c.ErrorCode);
    }
}

TEST_F(DecimalNumberTest, PlSqlArithmeticIsDecimal) {
    Run("BEGIN NULL; END;");
    Run("DECLARE x NUMBER := 0.1; y NUMBER := 0.2; BEGIN "
        "IF x + y = 0.3 THEN dbms_output.put_line('equal'); END IF; "
        "dbms_output.put_line(x + y); dbms_output.put_line(1.1 * 1.1); "
        "dbms_output.put_line(7 / 8); dbms_output.put_line(MOD(5.5, 2)); "
        "dbms_output.put_line(0.3 - x - y); END;");
    std::vector<std::string> lines;
    while (const auto line = session_->DbmsOutputGetLine()) {
        lines.push_back(*line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"equal", ".3", "1.21", ".875", "1.5", "0"}));
}

struct TArithmeticCase {
    const char* A;
    char Op;
    const char* B;
    const char* Expected;
};

TEST(DecimalArithmeticTest, RoundsToOraclesDigits) {
    const TArithmeticCase cases[] = {
        {"1", '/', "3", "0.3333333333333333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666666666666666667"},
        {"10", '/', "3", "3.33333333333333333333333333333333333333"},
        {"1", '/', "30", "0.0333333333333333333333333333333333333333"},
        {"9223372036854775807", '+', "1", "9223372036854775808"},
        {"12345678901234567890123456789012345678", '*', "10",
         "123456789012345678901234567890123456780"},
        {"1E100", '+', "1E-100", "1E+100"},
        {"1E100", '-', "1E-100", "1E+100"},
        {"0.1", '-', "0.1", "0"},
        {"-0.5", '*', "0.5", "-0.25"},
        {"12345678901234567890.5", '%', "7", "1.5"},
        {"-7.5", '%', "2", "-1.5"},
        {"1E-100", '*', "1E-100", "0"},
    };
    for (const TArithmeticCase& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " " + c.Op + " " + c.B);
        const TDecimalNumber a = *ParseDecimal(c.A);
        const TDecimalNumber b = *ParseDecimal(c.B);
        const TDecimalNumber result = c.Op == '+'   ? Add(a, b)
                                      : c.Op == '-' ? Subtract(a, b)
                                      : c.Op == '*' ? Multiply(a, b)
                                      : c.Op == '/' ? Divide(a, b)
                                                    : Remainder(a, b);
        EXPECT_EQ(result.ToText(), c.Expected);
    }
}

TEST(DecimalArithmeticTest, ShortDecimalsAreTheStoredNumbersDigits) {
    struct TCase {
        double Value;
        bool Fits;
        int64_t Coefficient;
        int Scale;
    };
    const TCase cases[] = {
        {0.1, true, 1, 1},
        {-0.001, true, -1, 3},
        {1.5e-7, true, 15, 8},
        {123456.789, true, 123456789, 3},
        {1e-18, true, 1, 18},
        {1e15, true, 1000000000000000, 0},
        {1e-19, false, 0, 0},
        {1e20, false, 0, 0},
        {0.1 + 0.2, true, 30000000000000004, 17},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        const auto decimal = ShortDecimalOf(c.Value);
        ASSERT_EQ(decimal.has_value(), c.Fits);
        if (c.Fits) {
            EXPECT_EQ(decimal->Coefficient, c.Coefficient);
            EXPECT_EQ(decimal->Scale, c.Scale);
        }
    }
    // The sum of the short decimals of 0.1 and 0.2 is stored as the double of 0.3.
    const auto sum = AddShort(*ShortDecimalOf(0.1), *ShortDecimalOf(0.2));
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(StoredNumberOf(*sum), TStoredNumber(0.3));
    EXPECT_EQ(StoredNumberOf(*AddShort({3, 1}, {3, 1}, -1)), TStoredNumber(int64_t{0}));
    EXPECT_FALSE(AddShort({INT64_MAX, 0}, {1, 0}).has_value());
    EXPECT_FALSE(StoredNumberOf(TShortDecimal{1234567890123456, 3}).has_value());
    // 1.1 * 1.1 and 0.000001 * 0.000000000001 (a scale beyond 18 places).
    EXPECT_EQ(StoredNumberOf(*MultiplyShort({11, 1}, {11, 1})), TStoredNumber(1.21));
    EXPECT_EQ(StoredNumberOf(*MultiplyShort({1, 6}, {1, 12})), TStoredNumber(1e-18));
    EXPECT_FALSE(StoredNumberOf(*MultiplyShort({1, 9}, {1, 12})).has_value());
    EXPECT_FALSE(MultiplyShort({INT64_MAX, 0}, {2, 0}).has_value());
}

TEST(DecimalArithmeticTest, ComparesByValue) {
    const char* ordered[] = {"-1E10", "-2.5", "-0.01",     "0",   "0.001",
                             "0.3",   "1",    "1.0000001", "1E10"};
    for (std::size_t i = 0; i < std::size(ordered); ++i) {
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            SCOPED_TRACE(std::string(ordered[i]) + " vs " + ordered[j]);
            EXPECT_EQ(Compare(*ParseDecimal(ordered[i]), *ParseDecimal(ordered[j])),
                      i < j ? -1 : (i > j ? 1 : 0));
        }
    }
}

}  // namespace
}  // namespace quillmark::sandbox
