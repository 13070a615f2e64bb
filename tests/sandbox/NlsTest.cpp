// ALTER SESSION SET NLS_...: the date formats and numeric characters apply
// to implicit conversions and show in the NLS views; parameters the
// sandbox has only one value of refuse another one.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

struct TConversionCase {
    const char* Expression;
    const char* Expected;
};

class NlsTest : public SandboxTest {
protected:
    // Each expression's value as «SELECT expression FROM dual» gives it.
    void ExpectValues(const std::vector<TConversionCase>& cases) {
        for (const TConversionCase& c : cases) {
            SCOPED_TRACE(c.Expression);
            EXPECT_EQ(Value(std::string("SELECT ") + c.Expression + " FROM dual"), c.Expected);
        }
    }
};

TEST_F(NlsTest, DateFormatsApplyToImplicitConversions) {
    const std::vector<TConversionCase> initial = {
        {"TO_CHAR(DATE '2024-03-05')", "2024-03-05 00:00:00"},
        {"'d=' || TO_DATE('2024-03-05 10:20:30')", "d=2024-03-05 10:20:30"},
    };
    ExpectValues(initial);

    Run("ALTER SESSION SET NLS_DATE_FORMAT = 'DD.MM.YYYY HH24:MI'");
    Run("ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'DD.MM.YYYY HH24:MI:SS.FF3'");
    const std::vector<TConversionCase> changed = {
        {"TO_CHAR(DATE '2024-03-05')", "05.03.2024 00:00"},
        {"'d=' || DATE '2024-03-05'", "d=05.03.2024 00:00"},
        {"TO_CHAR(TO_DATE('05.03.2024 10:20'), 'YYYY-MM-DD HH24:MI')", "2024-03-05 10:20"},
        {"TO_CHAR(TIMESTAMP '2024-03-05 10:11:12.5')", "05.03.2024 10:11:12.500"},
        {"TO_CHAR(TO_TIMESTAMP('05.03.2024 10:11:12.250'), 'SS.FF2')", "12.25"},
        {"SYS_CONTEXT('USERENV', 'NLS_DATE_FORMAT')", "DD.MM.YYYY HH24:MI"},
    };
    ExpectValues(changed);
    // Texts written into DATE columns are read in the session's format.
    RunAll({"CREATE TABLE d (x DATE)", "INSERT INTO d VALUES ('06.03.2024 07:08')"});
    EXPECT_EQ(Value("SELECT TO_CHAR(x, 'YYYY-MM-DD HH24:MI:SS') FROM d"), "2024-03-06 07:08:00");
    EXPECT_EQ(Error("INSERT INTO d VALUES ('2024-03-06 xx')").ErrorCode(), 1861);
    // A DATE column compared with a text reads the text in the session's format.
    const char* conditions[] = {"x = '06.03.2024 07:08'", "x > '01.03.2024 00:00'",
                                "x BETWEEN '06.03.2024 07:00' AND '31.12.2024 00:00'",
                                "'06.03.2024 07:08' = x",
                                "x = TO_DATE('2024-03-06 07:08:00', 'YYYY-MM-DD HH24:MI:SS')"};
    for (const char* condition : conditions) {
        SCOPED_TRACE(condition);
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM d WHERE ") + condition), "1");
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM d WHERE x < '01.03.2024 00:00'"), "0");
}

TEST_F(NlsTest, NumericCharactersApplyToImplicitConversions) {
    Run("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
    const std::vector<TConversionCase> cases = {
        {"TO_CHAR(1.5)", "1,5"},
        {"'x' || 0.25", "x,25"},
        {"TO_NUMBER('2,5') * 2", "5"},
        {"TO_CHAR(12)", "12"},
        // D and G are the session's characters; «.» and «,» stand as they are.
        {"TO_CHAR(1234.5, '9G999D99')", " 1.234,50"},
        {"TO_CHAR(1234.5, '9,999.99')", " 1,234.50"},
        {"TO_NUMBER('1.234,5', '9G999D9') * 2", "2469"},
    };
    ExpectValues(cases);
    EXPECT_EQ(Error("SELECT TO_NUMBER('2.5') FROM dual").ErrorCode(), 1722);
    Run("CREATE TABLE n (x NUMBER(4,1))");
    Run("INSERT INTO n VALUES ('3,25')");
    EXPECT_EQ(Value("SELECT x * 10 FROM n"), "33");
}

TEST_F(NlsTest, SessionParametersShowTheSettings) {
    RunAll({"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR' NLS_NUMERIC_CHARACTERS = ', '",
            "ALTER SESSION SET NLS_LANGUAGE = AMERICAN"});
    for (const char* view : {"NLS_SESSION_PARAMETERS", "V$NLS_PARAMETERS"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(Rows(std::string("SELECT parameter, value FROM ") + view +
                       " WHERE parameter IN ('NLS_DATE_FORMAT', 'NLS_NUMERIC_CHARACTERS', "
                       "'NLS_LANGUAGE') ORDER BY parameter"),
                  (TRows{{"NLS_DATE_FORMAT", "DD/MM/RR"},
                         {"NLS_LANGUAGE", "AMERICAN"},
                         {"NLS_NUMERIC_CHARACTERS", ", "}}));
    }
    // The database's own values stay.
    EXPECT_EQ(Value("SELECT value FROM nls_database_parameters WHERE parameter = "
                    "'NLS_DATE_FORMAT'"),
              "YYYY-MM-DD HH24:MI:SS");
    // Another session starts with the initial settings.
    auto other = LogOnSandbox("scott/tiger@SANDBOX:MEMORY");
    EXPECT_EQ(QueryRows(*other, "SELECT TO_CHAR(DATE '2024-03-05') FROM dual"),
              (TRows{{"2024-03-05 00:00:00"}}));
}

TEST_F(NlsTest, SettingsTheSandboxCannotFollowAreRefused) {
    const struct {
        const char* Setting;
        int ErrorCode;
    } cases[] = {
        {"NLS_LANGUAGE = 'GERMAN'", 3001},
        {"NLS_TERRITORY = RUSSIA", 3001},
        {"NLS_SORT = GERMAN", 3001},
        {"NLS_COMP = LINGUISTIC", 3001},
        {"NLS_LENGTH_SEMANTICS = CHAR", 3001},
        {"NLS_SOMETHING = 1", 3001},
        {"NLS_DATE_FORMAT = 'YYYY-QQQ-XX'", 1821},
        {"NLS_NUMERIC_CHARACTERS = '..'", 12705},
        {"NLS_NUMERIC_CHARACTERS = '1,'", 12705},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        EXPECT_EQ(Error(std::string("ALTER SESSION SET ") + c.Setting).ErrorCode(), c.ErrorCode);
    }
    // Nothing changed.
    EXPECT_EQ(Value("SELECT value FROM nls_session_parameters WHERE parameter = "
                    "'NLS_NUMERIC_CHARACTERS'"),
              ".,");
    // The values the sandbox has are accepted.
    RunAll({"ALTER SESSION SET NLS_SORT = BINARY", "ALTER SESSION SET NLS_TERRITORY = 'AMERICA'",
            "ALTER SESSION SET NLS_LENGTH_SEMANTICS = BYTE"});
}

}  // namespace
}  // namespace quillmark::sandbox
