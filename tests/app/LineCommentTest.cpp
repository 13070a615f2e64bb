/*
 * Checks ToggleLineComment against a table of line lists, and checks that the commented result
 * comes back after two further toggles. When every non-blank line carries a "--" mark after its
 * indent, the mark and at most one following space come off. Otherwise each non-blank line gets
 * "-- " in front. Blank and all-space lines pass through unchanged.
 */
#include "app/LineComment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

using TLines = std::vector<std::string>;

struct TToggleCase {
    std::string Name;
    TLines Before;
    TLines After;
};

class LineCommentTest : public ::testing::TestWithParam<TToggleCase> {};

TEST_P(LineCommentTest, TogglesTheMarks) {
    EXPECT_EQ(ToggleLineComment(GetParam().Before), GetParam().After);
}

TEST_P(LineCommentTest, TwiceGivesCommentedTextBack) {
    // Commenting and uncommenting is a round trip for text without marks.
    const TLines& before = GetParam().Before;
    const TLines once = ToggleLineComment(before);
    // Example MixedGetsCommented: once is {"-- -- a", "-- b"}. A toggle strips it to {"-- a",
    // "b"}, which is mixed, so the next toggle comments both lines again.
    EXPECT_EQ(ToggleLineComment(ToggleLineComment(once)), once);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineCommentTest,
    ::testing::Values(
        TToggleCase{
            "CommentsEachLine", {"select 1", "  from dual;"}, {"-- select 1", "--   from dual;"}},
        TToggleCase{"BlankLinesStay", {"a", "", "  ", "b"}, {"-- a", "", "  ", "-- b"}},
        TToggleCase{"UncommentsMarkAndSpace", {"-- a", "  -- b", "--c"}, {"a", "  b", "c"}},
        TToggleCase{"MixedGetsCommented", {"-- a", "b"}, {"-- -- a", "-- b"}},
        TToggleCase{"OnlyOneSpaceGoes", {"--   indented"}, {"  indented"}},
        TToggleCase{"AllBlankStays", {"", " "}, {"", " "}}, TToggleCase{"NoLines", {}, {}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace quillmark
