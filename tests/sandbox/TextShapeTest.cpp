// Text shapes: the literals read straight from the text are the tokenizer's,
// statements of one shape share a key, and any form the quick reading does
// not follow exactly has no shape.
#include <gtest/gtest.h>

#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/sql/TextShape.h"
#include "oracle/sandbox/state/StatementCache.h"

namespace quillmark::sandbox {
namespace {

std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

TEST(TextShapeTest, LiteralsAreTheTokenizersLiterals) {
    const char* texts[] = {
        "INSERT INTO t VALUES (1, 'name 1', 1.25, DATE '2024-01-01')",
        "insert into \"T x\" (a, \"b'c\") values (-.5, 'it is -- no comment', 2.5E-2, 1e3)",
        "INSERT INTO t VALUES (:1, :name, :\"Q'x\", 7, 'a:b', t.5)",
        "INSERT INTO s.t VALUES ('\xDA', '', 10)\n",
        "INSERT INTO t VALUES (1.)",
    };
    for (const char* text : texts) {
        TTextShape shape;
        ASSERT_TRUE(ReadTextShape(text, "SCOTT", shape)) << text;
        EXPECT_EQ(Strings(shape.Literals), Strings(TStatementCache::LiteralTexts(Tokenize(text))))
            << text;
    }
}

TEST(TextShapeTest, StatementsOfOneShapeShareTheKey) {
    const struct {
        const char* First;
        const char* Second;
        bool Same;
    } cases[] = {
        {"INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES (22.5, 'bcd')", true},
        {"INSERT INTO t VALUES (1e5, '')", "INSERT INTO t VALUES (.5, 'x y')", true},
        // A number and a text are literals of different kinds.
        {"INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES ('1', 'a')", false},
        {"INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES (-1, 'a')", false},
        {"INSERT INTO t VALUES (1, 'a')", "INSERT INTO u VALUES (1, 'a')", false},
        {"INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES (:1, 'a')", false},
        {"INSERT INTO t VALUES (1, 'a')", "insert into t values (1, 'a')", false},
        {"INSERT INTO t VALUES (1,'a')", "INSERT INTO t VALUES (1, 'a')", false},
        {"INSERT INTO t1 VALUES (1)", "INSERT INTO t VALUES (11)", false},
    };
    for (const auto& c : cases) {
        TTextShape first;
        TTextShape second;
        ASSERT_TRUE(ReadTextShape(c.First, "SCOTT", first)) << c.First;
        ASSERT_TRUE(ReadTextShape(c.Second, "SCOTT", second)) << c.Second;
        EXPECT_EQ(first.Key == second.Key, c.Same) << c.First << " | " << c.Second;
    }
    // The schema the statement runs in is part of its shape.
    TTextShape scott;
    TTextShape hr;
    ASSERT_TRUE(ReadTextShape("INSERT INTO t VALUES (1)", "SCOTT", scott));
    ASSERT_TRUE(ReadTextShape("INSERT INTO t VALUES (1)", "HR", hr));
    EXPECT_NE(scott.Key, hr.Key);
}

TEST(TextShapeTest, OtherFormsHaveNoShape) {
    const char* texts[] = {
        "INSERT INTO t VALUES (1) -- comment", "INSERT /* hint */ INTO t VALUES (1)",
        "INSERT INTO t VALUES (q'[x]')",       "INSERT INTO t VALUES (N'x')",
        "INSERT INTO t VALUES (nq'<x>')",      "INSERT INTO t VALUES ('it''s')",
        "INSERT INTO t VALUES ('open)",        "INSERT INTO \"open VALUES (1)",
        "INSERT INTO t VALUES (1.5f)",         "INSERT INTO t VALUES (1d)",
        "INSERT INTO t VALUES (1x)",           "INSERT INTO t VALUES (1.2.3)",
        "INSERT INTO t VALUES (1..2)",         "INSERT INTO t VALUES (1,\x01 2)",
        "INSERT INTO t VALUES (1,\x02 2)",
    };
    for (const char* text : texts) {
        TTextShape shape;
        EXPECT_FALSE(ReadTextShape(text, "SCOTT", shape)) << text;
    }
}

}  // namespace
}  // namespace quillmark::sandbox
