/*
 * Checks the text search over Windows-1251 strings: forward and backward finds, the case,
 * whole-word and regular-expression options, replace-all, and the replacement for one match. Cases
 * are written in UTF-8 and converted before the call, so positions are byte offsets in the
 * one-byte code page. A match is a position, a length and a flag that is set when the search
 * wrapped past the text's end or start. No match is an empty optional.
 */
#include "app/TextSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

struct TFindCase {
    std::string Name;
    std::string Text;  // UTF-8 here, searched as Windows-1251
    std::string Pattern;
    std::size_t From;
    bool Backward;
    TSearchOptions Options;
    std::optional<TSearchMatch> Expected;
};

// Option presets whose unnamed fields keep their defaults, so kPlain ignores case and treats the
// pattern as literal text.
constexpr TSearchOptions kPlain{};
constexpr TSearchOptions kCase{.MatchCase = true};
constexpr TSearchOptions kWord{.WholeWord = true};
constexpr TSearchOptions kRegex{.RegularExpression = true};
constexpr TSearchOptions kRegexWord{.WholeWord = true, .RegularExpression = true};

class FindTest : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindTest, FindsTheMatchTheCaseNames) {
    const TFindCase& c = GetParam();
    const std::string text = Utf8ToCp1251(c.Text);
    const std::string pattern = Utf8ToCp1251(c.Pattern);
    const auto found = c.Backward ? FindBackward(text, pattern, c.From, c.Options)
                                  : FindForward(text, pattern, c.From, c.Options);
    EXPECT_EQ(found, c.Expected);
}

// From is where the search starts. A match beginning exactly at From counts going forward but not
// backward: backward from 6 finds 3. In "-- Ёлка и ЁЛКА", searched from 4, the Ёлка at 3 is passed
// and ЁЛКА at 10 matches, each Cyrillic letter taking one byte. Underscore and $ count as word
// characters, so only the lone emp at 7 is a whole word. \S keeps its case rather than folding to
// \s, and an expression that matches only empty text finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTest,
    ::testing::Values(
        TFindCase{"AtTheStart", "select 1 from dual", "select", 0, false, kPlain, {{0, 6, false}}},
        TFindCase{"NextAfterFrom", "ab ab ab", "ab", 1, false, kPlain, {{3, 2, false}}},
        TFindCase{"WrapsToTheFirst", "ab ab ab", "ab", 7, false, kPlain, {{0, 2, true}}},
        TFindCase{"NotFound", "ab ab ab", "xy", 0, false, kPlain, std::nullopt},
        TFindCase{"EmptyPattern", "ab", "", 0, false, kPlain, std::nullopt},
        TFindCase{"BackwardBeforeFrom", "ab ab ab", "ab", 6, true, kPlain, {{3, 2, false}}},
        TFindCase{"BackwardWrapsToTheLast", "ab ab ab", "ab", 0, true, kPlain, {{6, 2, true}}},
        TFindCase{"IgnoresCaseOfLatin", "Select", "SELECT", 0, false, kPlain, {{0, 6, false}}},
        TFindCase{
            "IgnoresCaseOfCyrillic", "-- Ёлка и ЁЛКА", "ёлка", 4, false, kPlain, {{10, 4, false}}},
        TFindCase{"MatchCase", "Dual dual", "dual", 0, false, kCase, {{5, 4, false}}},
        TFindCase{
            "WholeWordSkipsParts", "emp_id emp emp$ emp", "emp", 0, false, kWord, {{7, 3, false}}},
        TFindCase{"WholeWordCyrillic", "таблица табл", "табл", 0, false, kWord, {{8, 4, false}}},
        TFindCase{"WholeWordNoneLeft", "emp_id", "emp", 0, false, kWord, std::nullopt},
        TFindCase{"Regex", "v1 v22 v333", "v\\d{3}", 0, false, kRegex, {{7, 4, false}}},
        TFindCase{"RegexIgnoresCyrillicCase",
                  "ПРИВЕТ мир",
                  "[п-р]ривет",
                  0,
                  false,
                  kRegex,
                  {{0, 6, false}}},
        TFindCase{"RegexEscapeKeepsItsCase", "a b", "\\S", 1, false, kRegex, {{2, 1, false}}},
        TFindCase{"RegexEmptyMatchesSkipped", "abc", "x*", 0, false, kRegex, std::nullopt},
        TFindCase{"RegexWholeWord", "tab1 tab", "tab\\d?", 1, false, kRegexWord, {{5, 3, false}}}),
    [](const auto& info) { return info.param.Name; });

// An expression that does not compile is reported as std::runtime_error.
TEST(FindTest, BadExpressionIsAnError) {
    EXPECT_THROW(FindForward("abc", "(a", 0, kRegex), std::runtime_error);
}

struct TReplaceCase {
    std::string Name;
    std::string Text;
    std::string Pattern;
    std::string Replacement;
    TSearchOptions Options;
    std::string Expected;
    int Count;
};

class ReplaceAllTest : public ::testing::TestWithParam<TReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesEveryMatch) {
    const TReplaceCase& c = GetParam();
    const TReplaceAllResult result = ReplaceAll(Utf8ToCp1251(c.Text), Utf8ToCp1251(c.Pattern),
                                                Utf8ToCp1251(c.Replacement), c.Options);
    EXPECT_EQ(Cp1251ToUtf8(result.Text), c.Expected);
    EXPECT_EQ(result.Count, c.Count);
}

// A replacement is not searched again, so replacing a with aa in "aa" gives "aaaa" and a count of
// 2. In regex mode, $1, $2 and $& insert the groups and the whole match as written in the text,
// and $$ inserts a single dollar.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceAllTest,
    ::testing::Values(
        TReplaceCase{"Plain", "aXa xa", "x", "yy", kPlain, "ayya yya", 2},
        TReplaceCase{"ReplacementHoldsThePattern", "aa", "a", "aa", kPlain, "aaaa", 2},
        TReplaceCase{"WholeWords", "emp emp_id emp", "emp", "dept", kWord, "dept emp_id dept", 2},
        TReplaceCase{"None", "abc", "x", "y", kPlain, "abc", 0},
        TReplaceCase{"GroupsKeepTheTextsCase", "Таблица T1, таблица t2", "(таблица) (t\\d)",
                     "$2 $1 $$", kRegex, "T1 Таблица $, t2 таблица $", 2},
        TReplaceCase{"WholeMatch", "x=1", "\\d", "[$&]", kRegex, "x=[1]", 1}),
    [](const auto& info) { return info.param.Name; });

TEST(ReplacementForTest, SeesTheTextAroundTheMatch) {
    // A look-ahead past the match and a word boundary before it hold only
    // when the expression runs over the whole text.
    const std::string text = "t2 at1 t1";
    // The match is at 7: the t of at1 has no word boundary before it, and the t at 0 is followed
    // by 2.
    const auto found = FindForward(text, "\\bt(?=1)", 0, kRegex);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (TSearchMatch{7, 1, false}));
    // $& expands only with the regular-expression option; with kPlain the replacement is used as
    // written.
    EXPECT_EQ(ReplacementFor(text, "\\bt(?=1)", *found, "[$&]", kRegex), "[t]");
    EXPECT_EQ(ReplacementFor(text, "\\bt(?=1)", *found, "[$&]", kPlain), "[$&]");
}

}  // namespace
}  // namespace quillmark
