#include "oracle/OracleValue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle/OracleVariables.h"
#include "tests/support/ScriptedLob.h"

namespace quillmark {
namespace {

TEST(OracleValue, AsText) {
    const struct {
        TOracleValue value;
        const char* expected;
    } cases[] = {
        {NullValue, ""},
        {"KING", "KING"},
        {-42, "-42"},
        {int64_t{9007199254740993}, "9007199254740993"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {TOracleDate{2026, 12, 11, 22, 36, 59}, "11.12.2026 22:36:59"},
        {TOracleDate{2026, 1, 2}, "02.01.2026"},
        {std::make_shared<TScriptedLob>(ltClob, "clob text"), "clob text"},
        {std::make_shared<TScriptedLob>(ltBlob, std::string("\x01\xAB", 2)), "01AB"},
        {std::make_shared<TScriptedLob>(ltClob), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.AsText(), c.expected);
    }
}

// Floating-point numbers print in their shortest exact form: whole numbers in
// full unless an exponent is shorter.
TEST(OracleValue, FloatTextIsTheShortestForm) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {7.0, "7"},
        {-13.0, "-13"},
        {0.0, "0"},
        {-0.0, "-0"},
        {100000.0, "1e+05"},
        {120.0, "120"},
        {-400000.0, "-4e+05"},
        {9007199254740991.0, "9007199254740991"},
        {9007199254740993.0, "9007199254740992"},
        {1e16, "1e+16"},
        {123456789012345.0, "123456789012345"},
        {-0.5, "-0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TOracleValue(c.value).AsText(), c.expected) << c.value;
    }
    // Whole numbers and hundredths of a wide range, near the largest sizes
    // and at the limits of exactness, agree with the general conversion.
    const auto expectGeneralForm = [](double value) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        ASSERT_EQ(TOracleValue(value).AsText(), std::string(buffer, result.ptr)) << value;
    };
    for (int64_t cents = -2000000; cents <= 2000000; cents += 13) {
        expectGeneralForm(static_cast<double>(cents) / 100);
        expectGeneralForm(static_cast<double>(cents));
    }
    for (const double big : {1e13, 9999999999999.99, 99999999999.99, 4503599627370495.5,
                             9007199254740991.0, 1e-3, 0.125, 1.005, 2.675, 1e300}) {
        for (const double value :
             {big, -big, std::nextafter(big, 0.0), std::nextafter(big, 1e308)}) {
            expectGeneralForm(value);
        }
    }
}

// Measuring a value's text (for the statistics) gives the size of the text
// itself, also for dates outside the usual years and for every number form.
TEST(OracleValue, TextSizeIsTheSizeOfTheText) {
    std::vector<TOracleValue> values = {
        NullValue,
        "KING",
        "",
        0,
        -42,
        int64_t{-9223372036854775807} - 1,
        0.1,
        -0.0,
        100000.0,
        1e300,
        -2.675,
        TOracleDate{2026, 12, 11, 22, 36, 59},
        TOracleDate{2026, 1, 2},
        TOracleDate{12345, 1, 2},
        TOracleDate{-4712, 1, 1, 0, 0, 1},
        std::make_shared<TScriptedLob>(ltClob, "clob text"),
        std::make_shared<TScriptedLob>(ltBlob, std::string("\x01\xAB", 2)),
    };
    for (int64_t cents = -100000; cents <= 100000; cents += 7) {
        values.emplace_back(static_cast<double>(cents) / 100);
        values.emplace_back(cents * 1000);
    }
    for (const TOracleValue& value : values) {
        EXPECT_EQ(value.TextSize(), value.AsText().size()) << value.AsText();
    }
}

TEST(OracleValue, AsInteger) {
    EXPECT_EQ(TOracleValue().AsInteger(), 0);
    EXPECT_EQ(TOracleValue(7).AsInteger(), 7);
    EXPECT_EQ(TOracleValue(2.5).AsInteger(), 3);
    EXPECT_EQ(TOracleValue(" 5000 ").AsInteger(), 5000);
    EXPECT_EQ(TOracleValue("+12").AsInteger(), 12);
    EXPECT_EQ(TOracleValue("-3.6").AsInteger(), -4);
    for (const char* text : {"", "abc", "12abc", "nan", "inf"}) {
        EXPECT_THROW(TOracleValue(text).AsInteger(), std::invalid_argument) << text;
    }
    EXPECT_THROW(TOracleValue(TOracleDate{}).AsInteger(), std::invalid_argument);
}

TEST(OracleValue, DatesFromText) {
    const TOracleDate date{2026, 12, 11, 22, 36, 59};
    EXPECT_EQ(DateFromText("11.12.2026 22:36:59"), date);
    EXPECT_EQ(DateFromText("2026-12-11 22:36:59"), date);
    EXPECT_EQ(DateFromText("11.12.2026"), (TOracleDate{2026, 12, 11}));
    EXPECT_EQ(DateFromText(DateToText(date)), date);
    for (const char* text : {"", "11.12.26", "32.01.2026", "11.13.2026", "11.12.2026 24:00:00",
                             "11.12.2026 10:00", "2026/12/11"}) {
        EXPECT_THROW(DateFromText(text), std::invalid_argument) << text;
    }
    EXPECT_EQ(TOracleValue("2026-01-02").AsDate(), (TOracleDate{2026, 1, 2}));
    EXPECT_THROW(TOracleValue().AsDate(), std::invalid_argument);
}

TEST(OracleValue, AsLobOnlyForLobs) {
    const auto lob = std::make_shared<TScriptedLob>(ltClob, "x");
    EXPECT_EQ(TOracleValue(lob).AsLob(), lob);
    EXPECT_THROW(TOracleValue("x").AsLob(), std::invalid_argument);
}

TEST(ConvertForVariable, GivesTheVariableTypesValue) {
    const auto lob = std::make_shared<TScriptedLob>(ltClob, "x");
    const struct {
        TVariableType type;
        TOracleValue value;
        TOracleValue expected;
    } cases[] = {
        {vtString, 42, "42"},
        {vtString, TOracleDate{2026, 1, 2}, "02.01.2026"},
        {vtString, NullValue, NullValue},
        {vtInteger, "42", 42},
        {vtInteger, 41.6, 42},
        {vtInteger, NullValue, NullValue},
        {vtDate, "02.01.2026", TOracleDate{2026, 1, 2}},
        {vtClob, lob, lob},
        {vtClob, "text", "text"},
        {vtSubstitution, 7, "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertForVariable(c.type, c.value), c.expected);
    }
    EXPECT_THROW(ConvertForVariable(vtInteger, "abc"), std::invalid_argument);
    EXPECT_THROW(ConvertForVariable(vtDate, 5), std::invalid_argument);
    EXPECT_THROW(ConvertForVariable(vtString, lob), std::invalid_argument);
}

}  // namespace
}  // namespace quillmark
