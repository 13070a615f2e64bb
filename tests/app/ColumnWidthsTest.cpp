/*
 * Checks the column-width helpers: the running widest value plus ten pixels while rows arrive,
 * then the width chosen after opening from the title and the widest value.
 */
#include "app/ColumnWidths.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmark {
namespace {

TEST(ColumnWidthsTest, WhileFetchingTheWidestValueAndTenPixels) {
    // A null is measured as an empty text: 0 pixels.
    const std::vector<int> values = {40, 0, 75, 12};
    std::vector<int> widest;
    int width = 0;
    for (int value : values) {
        // Each step keeps the larger of the running width and the value plus 10: 40 gives 50, 0
        // leaves 50, 75 gives 85, and 12 leaves 85.
        width = WidestValueWidth(width, value);
        widest.push_back(width);
    }
    EXPECT_EQ(widest, (std::vector<int>{50, 50, 85, 85}));
}

TEST(ColumnWidthsTest, AfterOpeningTitleOrWidestValueCapped) {
    const struct {
        const char* Name;
        int Title;
        int Widest;
        int Width;
    } cases[] = {
        {"no rows: the title", 40, 0, 60},
        {"the title is wider", 50, 65, 70},
        {"equal: the value", 50, 70, 70},
        {"the value is wider", 30, 120, 120},
        {"at the cap", 30, 300, 300},
        {"above the cap", 30, 1200, 300},
        {"a title wider than the cap", 320, 200, 340},
        {"a wide title under a wider value: the cap", 320, 900, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnWidthAfterOpen(c.Title, c.Widest), c.Width) << c.Name;
    }
}

}  // namespace
}  // namespace quillmark
