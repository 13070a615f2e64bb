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
        // Past the first eight bytes, on and across their edges.
        {"insert into t values (1, 'a--b', 1.25, DATE '2024-01-01'); -- x", false,
         "insert into t values (1, 'a--b', 1.25, DATE '2024-01-01'); ", false},
        {"1234567--x", false, "1234567", false},
        {"12345678--x", false, "12345678", false},
        {"1234567/*x*/y", false, "1234567y", false},
        {"abcdefghijklmno/", false, "abcdefghijklmno/", false},
        {"abcdefghijklmnop-", false, "abcdefghijklmnop-", false},
        // Quoting literals are not known: the quote inside ends the quoted text.
        {"select q'[it's -- here]' from dual", false, "select q'[it's ", false},
        {"a\r\n-- b", false, "a\r\n", false},
        {"a /* b\r\n c */ d\r", false, "a  d\r", false},
        {"\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7 -- \xE8", false, "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7 ",
         false},
    };
    for (const auto& c : cases) {
        bool inComment = c.inCommentBefore;
        EXPECT_EQ(StripComments(c.line, inComment), c.result) << c.line;
        EXPECT_EQ(inComment, c.inCommentAfter) << c.line;
    }
}

TEST(ScriptTextTest, AppendWithoutCommentsAddsToTheText) {
    std::string out = "kept ";
    bool inComment = false;
    AppendWithoutComments("a /* b", inComment, out);
    EXPECT_EQ(out, "kept a ");
    EXPECT_TRUE(inComment);
    AppendWithoutComments("c */ d", inComment, out);
    EXPECT_EQ(out, "kept a  d");
    EXPECT_FALSE(inComment);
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
