#include "oracle/SqlText.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

struct TTextCase {
    const char* text;
    const char* expected;
};

class RemoveCommentsTest : public testing::TestWithParam<TTextCase> {};

TEST_P(RemoveCommentsTest, RemovesCommentsOnly) {
    EXPECT_EQ(RemoveComments(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveCommentsTest,
    testing::Values(
        TTextCase{"SELECT 1 FROM dual", "SELECT 1 FROM dual"},
        TTextCase{"SELECT 1 -- one\r\nFROM dual", "SELECT 1 \r\nFROM dual"},
        TTextCase{"SELECT 1 -- to the end", "SELECT 1 "}, TTextCase{"SELECT/*x*/1", "SELECT 1"},
        // A block comment keeps its line breaks, so line numbers stay.
        TTextCase{"a /* one\ntwo\nthree */ b", "a \n\n b"}, TTextCase{"a /* never closed", "a  "},
        // Comment marks in literals and quoted identifiers are text.
        TTextCase{"SELECT '--x', '/*y*/' FROM dual", "SELECT '--x', '/*y*/' FROM dual"},
        TTextCase{"SELECT \"a--b\" FROM t", "SELECT \"a--b\" FROM t"},
        TTextCase{"SELECT q'[it's -- here]' FROM dual", "SELECT q'[it's -- here]' FROM dual"},
        TTextCase{"SELECT 'it''s' /* c */ FROM dual", "SELECT 'it''s'   FROM dual"},
        // Quotes inside comments do not open literals.
        TTextCase{"a -- don't\nb /* it's */ c", "a \nb   c"},
        // Optimizer hints stay.
        TTextCase{"SELECT /*+ FULL(e) */ * FROM emp e", "SELECT /*+ FULL(e) */ * FROM emp e"},
        TTextCase{"SELECT --+ RULE\n* FROM emp", "SELECT --+ RULE\n* FROM emp"},
        // A division and a minus are no comments.
        TTextCase{"SELECT 4/2 - -1 FROM dual", "SELECT 4/2 - -1 FROM dual"}));

struct TBindCase {
    const char* text;
    std::vector<std::string> expected;
};

class BindVariableNamesTest : public testing::TestWithParam<TBindCase> {};

TEST_P(BindVariableNamesTest, FindsTheNames) {
    EXPECT_EQ(BindVariableNames(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindVariableNamesTest,
    testing::Values(
        TBindCase{"SELECT * FROM emp", {}},
        TBindCase{"SELECT * FROM emp WHERE empno = :empno AND sal > :Min_Sal",
                  {"EMPNO", "MIN_SAL"}},
        // Each once, in order of first appearance.
        TBindCase{"BEGIN :b := :a + :B; END;", {"B", "A"}},
        TBindCase{"INSERT INTO t VALUES(:1, :2, :10)", {"1", "2", "10"}},
        TBindCase{"BEGIN :x$#_1:=1; END;", {"X$#_1"}},
        // Not in literals, quoted identifiers or comments.
        TBindCase{"SELECT ':a', \":b\", q'{:c}' FROM t -- :d\n/* :e */ WHERE x = :f", {"F"}},
        TBindCase{"SELECT TO_CHAR(d, 'HH24:MI:SS') FROM t WHERE id = :id", {"ID"}},
        // ":=", a lone ":" and runs of colons are no binds.
        TBindCase{"BEGIN x := 1; y :=:z; END;", {"Z"}}, TBindCase{"SELECT a::b, c : d FROM t", {}},
        TBindCase{"SELECT 1 FROM t WHERE a = :", {}},
        // Within a line comment up to its end only; an unterminated literal hides the rest.
        TBindCase{"SELECT 1 -- :a\r\nFROM t WHERE b = :b AND c = 'x :c", {"B"}}));

struct TPasteCase {
    const char* text;
    std::vector<TSubstitution> substitutions;
    const char* expected;
};

class PasteSubstitutionsTest : public testing::TestWithParam<TPasteCase> {};

TEST_P(PasteSubstitutionsTest, PastesValues) {
    const TPasteCase& c = GetParam();
    EXPECT_EQ(PasteSubstitutions(c.text, c.substitutions), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteSubstitutionsTest,
    testing::Values(
        TPasteCase{"SELECT * FROM :table", {}, "SELECT * FROM :table"},
        TPasteCase{"INSERT INTO :table (a) VALUES(:1)",
                   {{"TABLE", "scott.log"}},
                   "INSERT INTO scott.log (a) VALUES(:1)"},
        // Names match without regard to case, every occurrence, whole names only.
        TPasteCase{"WHERE owner IN (:OWNER) AND x = :owner2 OR y IN (:Owner)",
                   {{"owner", "'A','B'"}},
                   "WHERE owner IN ('A','B') AND x = :owner2 OR y IN ('A','B')"},
        TPasteCase{"SELECT :1, :10 FROM :1", {{"1", "t"}}, "SELECT t, :10 FROM t"},
        // Several variables; a pasted value is not scanned again.
        TPasteCase{"SELECT :a, :b FROM dual", {{"a", ":b"}, {"b", "2"}}, "SELECT :b, 2 FROM dual"},
        // Literals, quoted identifiers and comments stay as they are.
        TPasteCase{"SELECT ':t', \":t\" FROM :t -- :t\n/* :t */",
                   {{"t", "emp"}},
                   "SELECT ':t', \":t\" FROM emp -- :t\n/* :t */"},
        TPasteCase{"BEGIN :x := 1; END;", {{"x", "v"}}, "BEGIN v := 1; END;"},
        TPasteCase{"FROM :t", {{"t", ""}}, "FROM "}));

}  // namespace
}  // namespace quillmark
