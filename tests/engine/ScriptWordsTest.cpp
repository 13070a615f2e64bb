#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptWords.h"

namespace quillmark {
namespace {

TEST(ScriptWordsTest, ExtractWordCountsEveryDelimiter) {
    const struct {
        const char* text;
        int n;
        const char* word;
    } cases[] = {
        {"CREATE OR REPLACE", 1, "CREATE"},
        {"CREATE OR REPLACE", 3, "REPLACE"},
        {"CREATE OR REPLACE", 4, ""},
        {"CREATE OR REPLACE", 9, ""},
        {"A  B", 2, ""},
        {"A  B", 3, "B"},
        {"A ", 2, ""},
        {"", 1, ""},
        {"ONE", 1, "ONE"},
        {" X", 1, ""},
        {"A\tB C", 1, "A\tB"},
        {"A B C", 0, "C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractWord(c.text, c.n), c.word) << '"' << c.text << "\" " << c.n;
    }
    EXPECT_EQ(ExtractWord("a,b;c", 3, ",;"), "c");
}

TEST(ScriptWordsTest, WordStartIsThePositionAfterTheSpaces) {
    EXPECT_EQ(WordStart("CREATE TABLE T (A)", 3), 14u);
    EXPECT_EQ(WordStart("CREATE TABLE", 3), 13u);
    EXPECT_EQ(WordStart("A  B", 3), 4u);
    EXPECT_EQ(WordStart("ABC", 1), 1u);
    EXPECT_EQ(WordStart("", 2), 1u);
}

TEST(ScriptWordsTest, JoinWordsRemovesLeadingBlanksOnly) {
    EXPECT_EQ(JoinWords("CREATE OR REPLACE PACKAGE", {2, 3}), "OR REPLACE");
    EXPECT_EQ(JoinWords("CREATE  REPLACE", {2, 3}), "REPLACE");
    EXPECT_EQ(JoinWords("CREATE OR", {2, 3}), "OR ");
    EXPECT_EQ(JoinWords("CREATE", {2, 3}), "");
}

TEST(ScriptWordsTest, SqueezeSpacesCollapsesSpacesAndTrims) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"  select   1\t\t from  dual  ", "select 1\t\t from dual"},
        {"\t\r\x01 x \x02", "x"},
        {"   ", ""},
        {"", ""},
        {"x", "x"},
        {"a b", "a b"},
        // Only a space after a space goes; a tab between spaces keeps both.
        {"a \t b", "a \t b"},
        {"a\t\tb", "a\t\tb"},
        {"'a  b'  c", "'a b' c"},
        {"a\r\n  b\r\n", "a\r\n b"},
        {"insert into t values (1,  'name 1',   1.25);",
         "insert into t values (1, 'name 1', 1.25);"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqueezeSpaces(c.text), c.result) << c.text;
        std::string inPlace = c.text;
        SqueezeSpacesInPlace(inPlace);
        EXPECT_EQ(inPlace, c.result) << c.text;
    }
}

TEST(ScriptWordsTest, ExtractUntilTakesTheEarliestTerminator) {
    const struct {
        const char* text;
        std::vector<std::string_view> terminators;
        std::size_t start;
        const char* result;
    } cases[] = {
        {"CREATE TABLE T (A NUMBER);", {"(", " ON"}, 14, "T"},
        {"CREATE TABLE T ON COMMIT (A);", {"(", " ON"}, 14, "T"},
        {"CREATE SEQUENCE S;", {" "}, 17, ""},
        {"DROP VIEW V;", {";", "/", "eostr"}, 11, "V"},
        // "eostr" replaces what was found before it.
        {"DROP VIEW A; DROP VIEW B;", {";", "/", "eostr"}, 11, "A; DROP VIEW B"},
        {"DROP VIEW V", {";", "/", "eostr"}, 11, ""},
        {"DROP VIEW VW", {";", "/", "eostr"}, 11, "V"},
        {"ALTER X", {" COMPILE"}, 20, ""},
        {"A  (", {"("}, 1, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractUntil(c.text, c.terminators, c.start), c.result) << c.text;
    }
}

}  // namespace
}  // namespace quillmark
