// Oracle's SQL functions, as «SELECT expression FROM dual» answers them.
#include "tests/sandbox/SandboxFixture.h"

#include "base/Cp1251.h"

namespace quillmark::sandbox {
namespace {

struct TFunctionCase {
    const char* Expression;
    const char* Expected;  // "<null>" for Null
};

class SqlFunctionsTest : public SandboxTest {};

TEST_F(SqlFunctionsTest, ValuesFollowOracle) {
    const TFunctionCase cases[] = {
        // Nulls and conditionals.
        {"NVL(NULL, 'x')", "x"},
        {"NVL2(1, 'a', 'b')", "a"},
        {"NVL2(NULL, 'a', 'b')", "b"},
        {"DECODE(NULL, NULL, 'null matches', 'no')", "null matches"},
        {"DECODE(2, 1, 'one', 2, 'two')", "two"},
        {"DECODE(3, 1, 'one', 2, 'two')", "<null>"},
        {"COALESCE(NULL, NULL, 3)", "3"},
        {"NULLIF(1, 1)", "<null>"},
        {"GREATEST(3, 10, 2)", "10"},
        {"GREATEST('apple', 'pear')", "pear"},
        {"LEAST(3, NULL)", "<null>"},
        // Texts.
        {"SUBSTR('abcdef', 2, 3)", "bcd"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abcdef', -2)", "ef"},
        {"SUBSTR('abc', 5)", "<null>"},
        {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
        {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
        {"INSTR('abc', 'z')", "0"},
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD('abcdef', 3)", "abc"},
        {"RPAD('ab', 5, '*-')", "ab*-*"},
        {"LENGTH('')", "<null>"},
        {"LENGTH('abc')", "3"},
        // Octal: the micro sign (0xB5), which has no capital in Windows-1251.
        {"UPPER('stra\265e')", "STRA\265E"},
        {"INITCAP('hello wORLD')", "Hello World"},
        {"LTRIM('xxabc', 'x')", "abc"},
        {"RTRIM('abc   ')", "abc"},
        {"TRIM(BOTH '*' FROM '**a**')", "a"},
        {"TRIM(LEADING '0' FROM '007')", "7"},
        {"TRIM('  a  ')", "a"},
        {"REPLACE('banana', 'an')", "ba"},
        {"REPLACE('banana', 'a', 'o')", "bonono"},
        {"TRANSLATE('abc', 'ab', 'x')", "xc"},
        {"CONCAT('a', 'b')", "ab"},
        {"CHR(65) || ASCII('a')", "A97"},
        {"REGEXP_REPLACE('a1b22', '[0-9]+', '#')", "a#b#"},
        {"REGEXP_SUBSTR('one,two,three', '[^,]+', 1, 2)", "two"},
        {"REGEXP_INSTR('abc123', '[0-9]')", "4"},
        {"REGEXP_COUNT('a,b,c', ',')", "2"},
        // Numbers.
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(1234.5678, 2)", "1234.57"},
        {"ROUND(1234.5678, -2)", "1200"},
        {"TRUNC(1234.5678, 1)", "1234.5"},
        {"TRUNC(-7.9)", "-7"},
        {"MOD(11, 4)", "3"},
        {"MOD(-11, 4)", "-3"},
        {"MOD(11, 0)", "11"},
        {"REMAINDER(11, 4)", "-1"},
        {"SIGN(-5)", "-1"},
        {"CEIL(1.2)", "2"},
        {"FLOOR(-1.2)", "-2"},
        {"POWER(2, 10)", "1024"},
        {"SQRT(16)", "4"},
        {"ABS(-3)", "3"},
        {"BITAND(6, 3)", "2"},
        {"0.1 + 0.2", "0.3"},
        {"1 / 3 * 3", "1"},
        // Binary doubles come back as the decimals they stand for.
        {"1 / 4", "0.25"},
        {"-1 / 8", "-0.125"},
        {"0.1 * 3", "0.3"},
        {"2 / 3", "0.666666666666667"},
        {"123456789.123456 * 1", "123456789.123456"},
        {"0.000001 * 1", "1e-06"},
        {"1e-7 * 1", "1e-07"},
        // Conversions.
        {"TO_CHAR(1234.5, '9,999.00')", " 1,234.50"},
        {"TO_CHAR(-5, '000')", "-005"},
        {"TO_CHAR(0.5)", ".5"},
        {"TO_CHAR(255, 'FMXX')", "FF"},
        {"TO_CHAR(12345, '999')", "####"},
        {"TO_CHAR(1234, 'FM9999')", "1234"},
        {"TO_NUMBER('1,234.50', '9,999.99')", "1234.5"},
        {"TO_NUMBER('  42 ')", "42"},
        {"TO_CHAR(DATE '2024-03-05', 'DD.MM.YYYY')", "05.03.2024"},
        {"TO_CHAR(TO_DATE('05.03.2024 14:07:09', 'DD.MM.YYYY HH24:MI:SS'), 'YYYY-MM-DD "
         "HH24:MI:SS')",
         "2024-03-05 14:07:09"},
        {"TO_CHAR(DATE '2024-03-05', 'fmMonth DD, YYYY')", "March 5, 2024"},
        {"TO_CHAR(DATE '2024-03-05', 'DY MON')", "TUE MAR"},
        {"TO_CHAR(TO_DATE('12-JAN-24 11:30 PM', 'DD-MON-RR HH:MI AM'), 'YYYY-MM-DD HH24:MI')",
         "2024-01-12 23:30"},
        {"TO_CHAR(DATE '2024-03-05', 'Q WW D DDD J')", "1 10 3 065 2460375"},
        {"TO_CHAR(ADD_MONTHS(DATE '2024-01-31', 1), 'YYYY-MM-DD')", "2024-02-29"},
        {"MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-01-31')", "2"},
        {"TO_CHAR(LAST_DAY(DATE '2023-02-10'), 'DD')", "28"},
        {"TO_CHAR(NEXT_DAY(DATE '2024-03-05', 'FRIDAY'), 'YYYY-MM-DD')", "2024-03-08"},
        {"TO_CHAR(TRUNC(DATE '2024-08-20', 'YYYY'), 'YYYY-MM-DD')", "2024-01-01"},
        {"TO_CHAR(ROUND(DATE '2024-08-20', 'YYYY'), 'YYYY-MM-DD')", "2025-01-01"},
        {"EXTRACT(MONTH FROM DATE '2024-08-20')", "8"},
        {"DATE '2024-03-01' - DATE '2024-02-01'", "29"},
        {"TO_CHAR(DATE '2024-03-01' + 0.5, 'HH24:MI')", "12:00"},
        {"CAST('42' AS NUMBER) + 1", "43"},
        {"CAST(3.7 AS NUMBER(2))", "4"},
        // The session.
        {"USER", "SCOTT"},
        {"SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')", "SCOTT"},
        {"SYS_CONTEXT('USERENV', 'DB_NAME')", "SANDBOX"},
        {"LENGTH(SYS_GUID())", "32"},
    };
    for (const TFunctionCase& test : cases) {
        const std::string sql = std::string("SELECT ") + test.Expression + " FROM dual";
        SCOPED_TRACE(sql);
        try {
            EXPECT_EQ(Value(sql), test.Expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Letter case covers every letter of Windows-1251, not only Russian.
TEST_F(SqlFunctionsTest, LetterCaseCoversEveryLetterOfTheCodePage) {
    const struct {
        const char* Expression;
        const char* Expected;
    } cases[] = {
        {"UPPER('іїєў')", "ІЇЄЎ"},
        {"LOWER('ІЇЄЎ ҐЁ')", "іїєў ґё"},
        {"UPPER('ђѓљњќћџјѕ')", "ЂЃЉЊЌЋЏЈЅ"},
        {"LOWER('ЂЃЉЊЌЋЏЈЅ')", "ђѓљњќћџјѕ"},
        {"INITCAP('їжак і ґанок-єнот')", "Їжак І Ґанок-Єнот"},
        {"INITCAP('ПРИВІТ СВІТЕ')", "Привіт Світе"},
    };
    for (const auto& test : cases) {
        const std::string sql =
            Utf8ToCp1251(std::string("SELECT ") + test.Expression + " FROM dual");
        SCOPED_TRACE(test.Expression);
        EXPECT_EQ(Cp1251ToUtf8(Value(sql)), test.Expected);
    }
}

TEST_F(SqlFunctionsTest, BadArgumentsRaiseOraclesErrors) {
    const struct {
        const char* Expression;
        int Code;
    } cases[] = {
        {"TO_NUMBER('12a')", 1722},
        {"'abc' + 1", 1722},
        {"1 / 0", 1476},
        {"TO_DATE('31.02.2024', 'DD.MM.YYYY')", 1847},
        {"TO_DATE('2024-13-01', 'YYYY-MM-DD')", 1843},
        {"TO_DATE('2024-01-01 extra', 'YYYY-MM-DD')", 1830},
        {"TO_CHAR(SYSDATE, 'BLAH')", 1821},
        {"SQRT(-1)", 1428},
        {"SUBSTR('a')", 909},
        {"NO_SUCH_FUNCTION(1)", 904},
        {"ROW_NUMBER()", 30484},
        {"SYS_CONTEXT('USERENV', 'NO_SUCH_PARAMETER')", 2003},
    };
    for (const auto& test : cases) {
        const std::string sql = std::string("SELECT ") + test.Expression + " FROM dual";
        SCOPED_TRACE(sql);
        EXPECT_EQ(Error(sql).ErrorCode(), test.Code);
    }
}

TEST_F(SqlFunctionsTest, SysdateIsTheSameForEveryRowOfAStatement) {
    const TRows rows =
        Rows("SELECT TO_CHAR(SYSTIMESTAMP, 'HH24:MI:SS.FF6') FROM dual CONNECT BY LEVEL <= 200");
    ASSERT_EQ(rows.size(), 200U);
    for (const auto& row : rows) {
        EXPECT_EQ(row, rows.front());
    }
}

}  // namespace
}  // namespace quillmark::sandbox
