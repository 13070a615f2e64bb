#include <gtest/gtest.h>

#include "engine/ScriptText.h"

namespace quillmark {
namespace {

TEST(ScriptTextTest, StripCommentsWithinOneLine) {
    const struct {
        const char* line;
        bool inCommentBefore;
        const char* result;
        bool inCommentAfter;
    } cases[] = {
        {"select 1 -- note", false, "select 1 ", false},
        {"select '--' from dual", false, "select '--' from dual", false},
        {"a /* b */ c", false, "a  c", false},
        {"a /* b", false, "a ", true},
        {"b */ c", true, " c", false},
        {"still inside", true, "", true},
        {"x */ y /* z */ w -- v", true, " y  w ", false},
        {"a /*/ b", false, "a ", true},
        {"\"a--b\"", false, "\"a", false},
        {"'it''s' -- x", false, "'it''s' ", false},
        {"'open -- still text", false, "'open -- still text", false},
        {"/* a */ /* b */", false, " ", false},
        {"/**/x", false, "x", false},
        {"-", false, "-", false},
    };
    for (const auto& c : cases) {
        bool inComment = c.inCommentBefore;
        EXPECT_EQ(StripComments(c.line, inComment), c.result) << c.line;
        EXPECT_EQ(inComment, c.inCommentAfter) << c.line;
    }
}

TEST(ScriptTextTest, RemoveTrailingTerminator) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"select 1 from dual;", "select 1 from dual"},
        {"select 1 from dual;\r\n", "select 1 from dual"},
        {"select 1 from dual; -- done\r\n", "select 1 from dual -- done"},
        {"select 1 from dual; /* done */", "select 1 from dual /* done */"},
        {"select 1 from dual; /* open", "select 1 from dual /* open"},
        {"select 1 from dual; /*+ hint */", "select 1 from dual; /*+ hint */"},
        {"select 1 from dual; --+ hint", "select 1 from dual; --+ hint"},
        {"select 1 from dual; x", "select 1 from dual; x"},
        {"select ';' from dual", "select ';' from dual"},
        {"select ';'", "select ';'"},
        {"a; -- x;y", "a; -- x;y"},
        {"no terminator  \r\n", "no terminator"},
        {";", ""},
        {"", ""},
        {"a;\r\n-- comment\r\n/* more */\r\n", "a\r\n-- comment\r\n/* more */"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveTrailingTerminator(c.text, ';'), c.result) << c.text;
    }
}

TEST(ScriptTextTest, WrapTextPutsTabsBetweenPieces) {
    EXPECT_EQ(WrapText("abcdefg", 3), "abc\tdef\tg");
    EXPECT_EQ(WrapText("abcdef", 3), "abc\tdef");
    EXPECT_EQ(WrapText("ab", 3), "ab");
    EXPECT_EQ(WrapText("", 3), "");
    EXPECT_EQ(WrapText("abc", 0), "abc");
    EXPECT_EQ(WrapText("abc", -1), "abc");
    EXPECT_EQ(WrapText("abc", 1), "a\tb\tc");
}

}  // namespace
}  // namespace quillmark
