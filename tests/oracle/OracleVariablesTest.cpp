#include "oracle/OracleVariables.h"

#include <gtest/gtest.h>

#include <functional>

#include "oracle/OracleError.h"

namespace quillmark {
namespace {

TEST(OracleVariables, NamesWithOrWithoutColonInAnyCase) {
    TOracleVariables variables;
    variables.Declare("begin_time", vtDate);
    variables.Declare(":1", vtString);
    EXPECT_EQ(variables.Count(), 2);
    EXPECT_EQ(variables.Item(0).Name, ":BEGIN_TIME");
    EXPECT_EQ(variables.Item(1).Name, ":1");
    EXPECT_EQ(variables.Find("BEGIN_TIME"), 0);
    EXPECT_EQ(variables.Find(":Begin_Time"), 0);
    EXPECT_EQ(variables.Find("1"), 1);
    EXPECT_EQ(variables.Find("end_time"), -1);
    EXPECT_EQ(variables.Find(""), -1);
    EXPECT_THROW(variables.Declare(":", vtString), std::invalid_argument);
}

TEST(OracleVariables, SetConvertsAndGetReads) {
    TOracleVariables variables;
    variables.Declare("n", vtInteger);
    EXPECT_TRUE(variables.Get("n").IsNull());
    variables.Set(":N", "42");
    EXPECT_EQ(variables.Get("n"), TOracleValue(42));
    variables.Set(0, NullValue);
    EXPECT_TRUE(variables.Item(0).Value.IsNull());
    EXPECT_THROW(variables.Set("n", "x"), std::invalid_argument);
}

TEST(OracleVariables, RedeclaringChangesTheTypeAndClearsTheValue) {
    TOracleVariables variables;
    variables.Declare("v", vtString);
    variables.Set("v", "abc");
    variables.Declare("V", vtInteger);
    EXPECT_EQ(variables.Count(), 1);
    EXPECT_EQ(variables.Item(0).Type, vtInteger);
    EXPECT_TRUE(variables.Get("v").IsNull());
}

TEST(OracleVariables, UndeclaredNamesRaiseWithTheNameAsGiven) {
    TOracleVariables variables;
    variables.Declare("simple_value", vtString);
    variables.Delete("SIMPLE_VALUE");
    EXPECT_EQ(variables.Count(), 0);
    const std::function<void()> uses[] = {
        [&] { variables.Set("begin_time", "x"); },
        [&] { variables.Get("begin_time"); },
        [&] { variables.Delete("begin_time"); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const EVariableNotDeclared& error) {
            EXPECT_STREQ(error.what(), "Variable begin_time not declared");
        }
    }
}

TEST(OracleVariables, SubstitutionsAndBindsApart) {
    TOracleVariables variables;
    variables.Declare("table", vtSubstitution);
    variables.Declare("1", vtDate);
    variables.Declare("2", vtString);
    variables.Set("table", "scott.log");
    variables.Set("2", "x");

    const std::vector<TSubstitution> substitutions = variables.Substitutions();
    ASSERT_EQ(substitutions.size(), 1U);
    EXPECT_EQ(substitutions[0].Name, "TABLE");
    EXPECT_EQ(substitutions[0].Value, "scott.log");

    const std::vector<TOracleVariable> binds = variables.Binds();
    ASSERT_EQ(binds.size(), 2U);
    EXPECT_EQ(binds[0].Name, ":1");
    EXPECT_EQ(binds[1].Name, ":2");
    EXPECT_EQ(binds[1].Value, TOracleValue("x"));
}

}  // namespace
}  // namespace quillmark
