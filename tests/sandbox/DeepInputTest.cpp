// Statements that are large, deep or use unusual names: what Oracle accepts
// runs, and nesting too deep to parse ends with a clear error, never a crash.
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

// first sep first sep ... (count pieces).
std::string Repeat(const std::string& piece, const std::string& separator, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : separator) + piece;
    }
    return text;
}

std::string Nested(const std::string& open, const std::string& middle, const std::string& close,
                   int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += open;
    }
    text += middle;
    for (int i = 0; i < count; ++i) {
        text += close;
    }
    return text;
}

std::string DecodePairs(int count) {
    std::string text = "DECODE(" + std::to_string(count);
    for (int i = 1; i <= count; ++i) {
        text += ", " + std::to_string(i) + ", 'v" + std::to_string(i) + "'";
    }
    return text + ")";
}

class DeepInputTest : public SandboxTest {};

struct TValueCase {
    std::string Sql;
    std::string Value;
};

TEST_F(DeepInputTest, LargeGeneratedStatementsRun) {
    const TValueCase cases[] = {
        {"SELECT " + Repeat("1", " + ", 95) + " FROM dual", "95"},
        {"SELECT COUNT(*) FROM dual WHERE " + Repeat("1 = 0", " OR ", 99) + " OR 1 = 1", "1"},
        {"SELECT LENGTH(" + Repeat("'ab'", " || ", 200) + ") FROM dual", "400"},
        {"SELECT " + DecodePairs(100) + " FROM dual", "v100"},
        {"SELECT COUNT(*) FROM (" + Repeat("SELECT 1 x FROM dual", " UNION ALL ", 500) + ")",
         "500"},
        {"SELECT " + Nested("(", "7", ")", 200) + " FROM dual", "7"},
        // Long chains of one operator, folded from the left in exact decimals.
        {"SELECT " + Repeat("1", " - ", 150) + " FROM dual", "-148"},
        {"SELECT " + Repeat("0.1", " + ", 250) + " FROM dual", "25"},
        {"SELECT TO_CHAR(DATE '2024-01-01' + " + Repeat("1", " + ", 30) +
             ", 'YYYY-MM-DD') FROM dual",
         "2024-01-31"},
    };
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.Sql.substr(0, 80));
        EXPECT_EQ(Value(c.Sql), c.Value);
    }
}

// Oracle takes these; nesting this deep is beyond what the sandbox's storage
// engine parses, so it refuses them plainly rather than with an internal error.
TEST_F(DeepInputTest, NestingBeyondTheStorageEngineIsUnimplemented) {
    const std::string cases[] = {
        "SELECT " + Nested("ABS(", "-7", ")", 100) + " FROM dual",
        "SELECT " + Nested("1 - (", "1", ")", 120) + " FROM dual",
    };
    for (const std::string& sql : cases) {
        SCOPED_TRACE(sql.substr(0, 60));
        EXPECT_EQ(Error(sql).ErrorCode(), 3001);
    }
}

TEST_F(DeepInputTest, NestingTooDeepIsAClearError) {
    const std::string cases[] = {
        "SELECT " + Repeat("1", " + ", 90000) + " FROM dual",
        "SELECT " + Repeat("'a'", " || ", 5000) + " FROM dual",
        "SELECT 1 FROM dual WHERE " + Repeat("1 = 1", " AND ", 5000),
        "SELECT 1 FROM dual WHERE " + Repeat("1 = 1", " OR ", 5000),
        "SELECT " + Repeat("2", " * ", 5000) + " FROM dual",
        "SELECT " + Nested("(", "1", ")", 5000) + " FROM dual",
        "SELECT " + Nested("- ", "1", "", 5000) + " FROM dual",
        "SELECT 1 FROM dual WHERE " + Nested("NOT ", "1 = 1", "", 5000),
        "SELECT " + Nested("ABS(", "1", ")", 5000) + " FROM dual",
        "SELECT * FROM " + Nested("(SELECT * FROM ", "dual", ")", 5000),
        "SELECT 1 FROM dual WHERE 1 IN " +
            Nested("(SELECT 1 FROM dual WHERE 1 IN ", "(1)", ")", 5000),
    };
    for (const std::string& sql : cases) {
        SCOPED_TRACE(sql.substr(0, 60));
        EXPECT_EQ(Error(sql).ErrorCode(), 3095);
    }
}

}  // namespace
}  // namespace quillmark::sandbox
