// The one declaration of each SQL function: every name the translator may
// call exists on a connection with the arity it declares, and a NULL where
// a function declares that it makes the result NULL gives NULL without the
// body's own checks, while the functions that read NULLs still see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "oracle/sandbox/functions/FunctionRegistry.h"
#include "oracle/sandbox/sqlite/Sqlite.h"
#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

using namespace functions;

TEST(FunctionRegistryTest, EveryDeclaredFunctionIsCallableWithItsArguments) {
    TSqliteConnection db(":memory:");
    RegisterSqlFunctions(db.Handle(), nullptr);
    db.Exec("CREATE TABLE t (x)");
    for (const auto& family :
         {SessionFunctions(), TextFunctions(), NumberDateFunctions(), AggregateFunctions()}) {
        for (const TFunctionRegistration& function : family) {
            const TSqlFunctionInfo& info = function.Info;
            if (!info.OracleName.empty()) {
                EXPECT_EQ(FindSqlFunction(info.OracleName), &info) << info.OracleName;
            }
            // The fewest arguments and a few more (SQLite takes at most 127).
            const int most = info.MaxArgs < 0 ? info.MinArgs + 2 : std::min(info.MaxArgs, 8);
            for (const int count : {info.MinArgs, most}) {
                std::string sql = "SELECT " + std::string(info.SqlName) + "(";
                for (int i = 0; i < count; ++i) {
                    sql += i > 0 ? ", x" : "x";
                }
                sql += ")";
                sql += info.WindowOnly ? " OVER () FROM t" : " FROM t";
                SCOPED_TRACE(sql);
                // Preparing fails for an unknown function or a wrong arity.
                EXPECT_NO_THROW(db.Prepare(sql));
            }
        }
    }
}

class NullArgumentsTest : public SandboxTest {};

TEST_F(NullArgumentsTest, DeclaredNullArgumentsGiveNullOthersReachTheBody) {
    const struct {
        const char* Expression;
        const char* Expected;  // "<null>" for Null
    } cases[] = {
        // A NULL that makes the result NULL.
        {"UPPER(NULL)", "<null>"},
        {"SUBSTR('abc', NULL)", "<null>"},
        {"SUBSTR('abc', 1, NULL)", "<null>"},
        {"LPAD('a', 3, NULL)", "<null>"},
        {"TRIM(NULL FROM 'xax')", "<null>"},
        {"TRIM(' ' FROM '')", "<null>"},
        {"MOD(5, NULL)", "<null>"},
        {"ADD_MONTHS(NULL, 1)", "<null>"},
        {"EXTRACT(YEAR FROM CAST(NULL AS DATE))", "<null>"},
        {"GREATEST(1, NULL, 3)", "<null>"},
        {"TO_CHAR(NULL, 'YYYY')", "<null>"},
        {"1 + NULL", "<null>"},
        // A NULL that the function reads.
        {"NVL(NULL, 'x')", "x"},
        {"DECODE(NULL, NULL, 'match', 'no')", "match"},
        {"REPLACE('abc', NULL)", "abc"},
        {"REPLACE('abc', 'b', NULL)", "ac"},
        {"CONCAT(NULL, 'a')", "a"},
        {"NULL || 'b' || NULL", "b"},
        {"REGEXP_REPLACE('abc', NULL)", "abc"},
        {"COALESCE(NULL, NULL, 'c')", "c"},
    };
    for (const auto& test : cases) {
        const std::string sql = std::string("SELECT ") + test.Expression + " FROM dual";
        SCOPED_TRACE(sql);
        try {
            EXPECT_EQ(Value(sql), test.Expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

}  // namespace
}  // namespace quillmark::sandbox
