#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/TextLines.h"

namespace quillmark {
namespace {

TEST(TextLinesTest, SplitLinesLikeAStringList) {
    const struct {
        std::string text;
        TStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"\r\r", {"", ""}},
        {"\n\r\n\r", {"", "", ""}},
        {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
        {"\r\n\r\na", {"", "", "a"}},
        {"a\r", {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(TextLinesTest, JoinLinesEndsEachLineWithCrLf) {
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
}

TEST(TextLinesTest, ReadScriptFileKeepsBytes) {
    const auto path = std::filesystem::temp_directory_path() / "qm_textlines_test.sql";
    const std::string bytes("a\r\n\xC0\x98\0z", 7);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(ReadScriptFile(path.string()), bytes);
    std::filesystem::remove(path);
}

TEST(TextLinesTest, ReadScriptFileRefusesMissingFilesAndDirectories) {
    EXPECT_THROW(ReadScriptFile("/nonexistent/dir/x.sql"), std::runtime_error);
    EXPECT_THROW(ReadScriptFile(std::filesystem::temp_directory_path().string()),
                 std::runtime_error);
}

}  // namespace
}  // namespace quillmark
