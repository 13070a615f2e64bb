// Oracle's lexical rules: names, quoted names, literals of both forms,
// numbers, bind variables, comments and symbols, with their places.
#include <gtest/gtest.h>

#include "oracle/OracleError.h"
#include "oracle/sandbox/sql/SqlTokenizer.h"

namespace quillmark::sandbox {
namespace {

// The tokens as «kind:text» words, without the End token.
std::vector<std::string> Describe(std::string_view text) {
    static constexpr const char* kKinds[] = {"w", "q", "s", "n", "b", "y", "e"};
    std::vector<std::string> described;
    for (const TToken& token : Tokenize(text)) {
        if (token.Kind != TSqlTokenKind::End) {
            described.push_back(std::string(kKinds[static_cast<int>(token.Kind)]) + ":" +
                                token.Text);
        }
    }
    return described;
}

TEST(SqlTokenizerTest, TokensFollowOraclesLexicalRules) {
    const struct {
        const char* Text;
        std::vector<std::string> Tokens;
    } cases[] = {
        {"select v$session.sid, d_obj# from sys.dependency$",
         {"w:select", "w:v$session", "y:.", "w:sid", "y:,", "w:d_obj#", "w:from", "w:sys", "y:.",
          "w:dependency$"}},
        {"\"Mixed Case\".\"a\"", {"q:Mixed Case", "y:.", "q:a"}},
        {"'it''s' q'[a'b]' Q'{x}' nq'<y>' N'z'", {"s:it's", "s:a'b", "s:x", "s:y", "s:z"}},
        {"1 1.5 .5 1e3 2.5E-2 3f 1..10",
         {"n:1", "n:1.5", "n:.5", "n:1e3", "n:2.5E-2", "n:3", "n:1", "y:..", "n:10"}},
        {":name :1 :\"Quoted\" a:=b", {"b:NAME", "b:1", "b:Quoted", "w:a", "y::=", "w:b"}},
        {"a -- comment\n/* multi\nline */ b /*+ hint */ c", {"w:a", "w:b", "w:c"}},
        {"a||b<=c<>d!=e^=f=>g",
         {"w:a", "y:||", "w:b", "y:<=", "w:c", "y:<>", "w:d", "y:!=", "w:e", "y:^=", "w:f", "y:=>",
          "w:g"}},
        {"x(+) = y", {"w:x", "y:(", "y:+", "y:)", "y:=", "w:y"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(Describe(test.Text), test.Tokens);
    }
}

TEST(SqlTokenizerTest, TokensKnowTheirLinesAndColumns) {
    const std::vector<TToken> tokens = Tokenize("SELECT a,\n       'x'\n  FROM t");
    ASSERT_EQ(tokens.size(), 7U);
    EXPECT_EQ(tokens[3].Text, "x");
    EXPECT_EQ(tokens[3].Line, 2);
    EXPECT_EQ(tokens[3].Column, 8);
    EXPECT_EQ(tokens[4].Line, 3);
    EXPECT_EQ(tokens[4].Column, 3);
    EXPECT_EQ(tokens[6].Kind, TSqlTokenKind::End);
}

TEST(SqlTokenizerTest, MalformedTextsRaiseOraclesErrors) {
    const struct {
        const char* Text;
        const char* Message;
        int Column;
    } cases[] = {
        {"SELECT 'abc", "ORA-01756: quoted string not properly terminated", 8},
        {"SELECT q'[abc]", "ORA-01756: quoted string not properly terminated", 8},
        {"SELECT \"abc", "ORA-01740: missing double quote in identifier", 8},
        {"SELECT \"\" FROM t", "ORA-01741: illegal zero-length identifier", 8},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Text);
        try {
            Tokenize(test.Text);
            ADD_FAILURE() << "no error";
        } catch (const EOracleError& error) {
            EXPECT_STREQ(error.what(), test.Message);
            EXPECT_EQ(error.ErrorLine(), 1);
            EXPECT_EQ(error.ErrorPosition(), test.Column);
        }
    }
    try {
        Tokenize("SELECT " + std::string(129, 'A') + " FROM t");
        ADD_FAILURE() << "a name of 129 characters was accepted";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 972);
    }
}

}  // namespace
}  // namespace quillmark::sandbox
