#include <gtest/gtest.h>

#include "base/VlStrUtils.h"

namespace quillmark {
namespace {

TEST(VlStrUtilsTest, PadRightAndPieceCount) {
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
    EXPECT_EQ(PadRight("", 0), "");
    EXPECT_EQ(PieceCount("", "\t"), 0u);
    EXPECT_EQ(PieceCount("abc", "\t"), 1u);
    EXPECT_EQ(PieceCount("a\tb\t", "\t"), 3u);
}

TEST(VlStrUtilsTest, UpperCaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperCaseAscii("abc xyz \xE0\xFF 09"), "ABC XYZ \xE0\xFF 09");
    // Every byte value, at every place of the eight-byte steps and in the
    // bytes after the last full step.
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    for (std::size_t shift = 0; shift < 9; ++shift) {
        const std::string text = std::string(shift, 'q') + all;
        std::string expected = text;
        for (char& c : expected) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        EXPECT_EQ(UpperCaseAscii(text), expected) << shift;
    }
    EXPECT_TRUE(SameTextAscii("Transaction", "TRANSACTION"));
    EXPECT_FALSE(SameTextAscii("ROLE", "ROLES"));
    EXPECT_FALSE(SameTextAscii("\xE0", "\xC0"));
}

}  // namespace
}  // namespace quillmark
