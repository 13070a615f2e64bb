// Tokens of PL/SQL text: kinds, values and places, and the text's odd corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle/sandbox/plsql/ConditionalCompiler.h"
#include "oracle/sandbox/plsql/PlSqlLexer.h"
#include "oracle/sandbox/plsql/PlSqlSyntaxError.h"
#include "tests/plsql/TestCatalog.h"

namespace quillmark::sandbox::plsql {
namespace {

using testing::Lines;

std::string KindName(TTokenKind kind) {
    switch (kind) {
        case TTokenKind::Word:
            return "W";
        case TTokenKind::QuotedIdentifier:
            return "Q";
        case TTokenKind::Number:
            return "N";
        case TTokenKind::String:
            return "S";
        case TTokenKind::BindVariable:
            return "B";
        case TTokenKind::Inquiry:
            return "I";
        case TTokenKind::Directive:
            return "D";
        case TTokenKind::Symbol:
            return "Y";
        case TTokenKind::EndOfFile:
            return "EOF";
    }
    return "?";
}

// "W:BEGIN@1:1 Y:;@1:6 EOF@1:6": kind, value and place of every token.
std::string Render(const std::vector<TPlSqlToken>& tokens) {
    std::string text;
    for (const TPlSqlToken& token : tokens) {
        if (!text.empty()) {
            text += ' ';
        }
        text += KindName(token.Kind);
        if (!token.IsEnd()) {
            text += ":" + token.Value;
        }
        text += "@" + std::to_string(token.Pos.Line) + ":" + std::to_string(token.Pos.Column);
    }
    return text;
}

std::string Tokenize(const std::vector<std::string>& lines) {
    TPlSqlLexer lexer(lines);
    return Render(lexer.Tokenize());
}

struct TLexCase {
    const char* Source;
    const char* Expected;
};

const TLexCase kLexCases[] = {
    // Words are upper-cased (ASCII letters only); "_", "$", "#" continue them.
    {"begin v$x#1_a;", "W:BEGIN@1:1 W:V$X#1_A@1:7 Y:;@1:14 EOF@1:14"},
    {"\tx  y", "W:X@1:2 W:Y@1:5 EOF@1:5"},
    {"\"Mixed Case\" \"a\"", "Q:Mixed Case@1:1 Q:a@1:14 EOF@1:16"},
    // Numbers; "1..10" is a range.
    {"1..10 1.5e-3 .5 2f 3.25D 7",
     "N:1@1:1 Y:..@1:2 N:10@1:4 N:1.5e-3@1:7 N:.5@1:14 N:2f@1:17 "
     "N:3.25D@1:20 N:7@1:26 EOF@1:26"},
    // Strings: doubled quotes, alternative quoting, national strings, several lines.
    {"'it''s' q'[a'b]' Q'{x}' nq'!y!' N'z'",
     "S:it's@1:1 S:a'b@1:9 S:x@1:18 S:y@1:25 S:z@1:33 EOF@1:36"},
    {"'one\ntwo' x", "S:one\ntwo@1:1 W:X@2:6 EOF@2:6"},
    // Bind variables, inquiry directives, selection directives.
    {":new.sal := :1 + :\"q\"",
     "B:NEW@1:1 Y:.@1:5 W:SAL@1:6 Y::=@1:10 B:1@1:13 Y:+@1:16 B:q@1:18 "
     "EOF@1:21"},
    {"$$plsql_unit $IF $then $End $x",
     "I:PLSQL_UNIT@1:1 D:IF@1:14 D:THEN@1:18 D:END@1:24 "
     "Y:$@1:29 W:X@1:30 EOF@1:30"},
    // Compound symbols, and characters PL/SQL does not know.
    {"<> != ~= ^= <= >= => ** || << >> % @ ? &",
     "Y:<>@1:1 Y:!=@1:4 Y:~=@1:7 Y:^=@1:10 Y:<=@1:13 "
     "Y:>=@1:16 Y:=>@1:19 Y:**@1:22 Y:||@1:25 "
     "Y:<<@1:28 Y:>>@1:31 Y:%@1:34 Y:@@1:36 "
     "Y:?@1:38 Y:&@1:40 EOF@1:40"},
    // Comments vanish; places stay those of the text.
    {"a -- note ;\nb /* x\ny */ c", "W:A@1:1 W:B@2:1 W:C@3:6 EOF@3:6"},
    // Windows-1251: Cyrillic letters make names; strings and comments keep any byte.
    {"\xF1\xF3\xEC\xEC\xE0 := '\xD0\xE0\xE7 \x98' -- \xFF\xFE",
     "W:\xF1\xF3\xEC\xEC\xE0@1:1 Y::=@1:7 S:\xD0\xE0\xE7 \x98@1:10 EOF@1:16"},
    // Left open: the token list ends where the string or comment began.
    {"x := 'abc\n def", "W:X@1:1 Y::=@1:3 EOF@1:6"},
    {"x /* never closed", "W:X@1:1 EOF@1:3"},
    {"x q'[never closed]", "W:X@1:1 EOF@1:3"},
    {"", "EOF@1:1"},
};

class LexerTest : public ::testing::TestWithParam<TLexCase> {};

TEST_P(LexerTest, Tokens) {
    EXPECT_EQ(Tokenize(Lines(GetParam().Source)), GetParam().Expected) << GetParam().Source;
}

INSTANTIATE_TEST_SUITE_P(Text, LexerTest, ::testing::ValuesIn(kLexCases));

TEST(LexerLinesTest, LineBreaksAtTheEndOfEntriesAreIgnored) {
    EXPECT_EQ(Tokenize({"a\r\n", "b\n", "  c\r"}), "W:A@1:1 W:B@2:1 W:C@3:3 EOF@3:3");
}

TEST(LexerLinesTest, ErrorsTheTokensAloneShow) {
    TPlSqlLexer quoted(Lines("x := \"no end\n;"));
    EXPECT_EQ(Render(quoted.Tokenize()), "W:X@1:1 Y::=@1:3 EOF@1:6");
    EXPECT_EQ(quoted.LexicalError(), "PLS-00112: end-of-line in quoted identifier");
    EXPECT_EQ(quoted.LexicalErrorPos(), (TSourcePos{1, 6}));

    const std::string longName(129, 'a');
    TPlSqlLexer tooLong({"x " + longName});
    tooLong.Tokenize();
    EXPECT_EQ(tooLong.LexicalError(),
              "PLS-00114: identifier '" + std::string(129, 'A') + "' too long");
    EXPECT_EQ(tooLong.LexicalErrorPos(), (TSourcePos{1, 3}));

    TPlSqlLexer exact({std::string(128, 'b')});
    exact.Tokenize();
    EXPECT_TRUE(exact.LexicalError().empty());
}

// ------------------------------------------------------------------ conditional compilation

std::string Compile(const char* source) {
    TPlSqlLexer lexer(Lines(source));
    return Render(TConditionalCompiler::Apply(lexer.Tokenize()));
}

TEST(ConditionalCompilerTest, KeepsTheSelectedBranchesOnly) {
    // The end of the text stays where the text ends.
    EXPECT_EQ(Compile("a $IF TRUE $THEN b $ELSE c $END d"), "W:A@1:1 W:B@1:18 W:D@1:33 EOF@1:33");
    EXPECT_EQ(Compile("$IF $$unset $THEN a $ELSIF NOT FALSE $THEN b $ELSE c $END"),
              "W:B@1:44 EOF@1:57");
    EXPECT_EQ(Compile("$IF 1 > 2 $THEN a $ELSIF 'x' = 'x' AND 2 >= 2 $THEN b $END"),
              "W:B@1:53 EOF@1:58");
    // Nested: an inner branch of an unselected one stays out.
    EXPECT_EQ(Compile("$IF FALSE $THEN $IF TRUE $THEN a $END $ELSE $IF $$x IS NULL $THEN b $END "
                      "$END"),
              "W:B@1:67 EOF@1:77");
    // DBMS_DB_VERSION answers as release 19.0.
    EXPECT_EQ(Compile("$IF DBMS_DB_VERSION.VER_LE_18 $THEN a $ELSIF DBMS_DB_VERSION.VER_LE_19 "
                      "$THEN b $END"),
              "W:B@1:78 EOF@1:83");
    EXPECT_EQ(Compile("$IF DBMS_DB_VERSION.VERSION = 19 AND DBMS_DB_VERSION.RELEASE = 0 $THEN a "
                      "$END"),
              "W:A@1:72 EOF@1:77");
    // Package constants the sandbox cannot see are NULL.
    EXPECT_EQ(Compile("$IF my_pkg.c_debug $THEN a $ELSE b $END"), "W:B@1:34 EOF@1:39");
}

TEST(ConditionalCompilerTest, RejectsABrokenStructure) {
    for (const char* source : {"$IF TRUE a $END", "$IF TRUE $THEN a", "a $END", "$ELSE a",
                               "$IF TRUE $THEN $ERROR 'stop' || 'ped' $END $END"}) {
        TPlSqlLexer lexer(Lines(source));
        EXPECT_THROW(TConditionalCompiler::Apply(lexer.Tokenize()), TPlSqlSyntaxError) << source;
    }
}

}  // namespace
}  // namespace quillmark::sandbox::plsql
