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

TEST(TextLinesTest, ScriptFileBytesAreThoseReadScriptFileReads) {
    const auto path = std::filesystem::temp_directory_path() / "qm_textlines_bytes_test.sql";
    // Empty, a few bytes with NUL and high bytes, and one past a large page.
    std::string large(std::size_t{2} << 20, 'x');
    large += "\r\nend";
    const std::string contents[] = {std::string(), std::string("a\r\n\xC0\x98\0z", 7), large};
    for (const std::string& bytes : contents) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const TScriptFileBytes file(path.string());
        EXPECT_EQ(file.Text(), bytes) << bytes.size() << " bytes";
        EXPECT_EQ(file.Text(), ReadScriptFile(path.string()));
    }
    std::filesystem::remove(path);
}

TEST(TextLinesTest, ScriptFileBytesFailAsReadScriptFileFails) {
    const std::string paths[] = {"/nonexistent/dir/x.sql",
                                 std::filesystem::temp_directory_path().string()};
    for (const std::string& path : paths) {
        std::string expected;
        try {
            ReadScriptFile(path);
        } catch (const std::runtime_error& error) {
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty()) << path;
        try {
            TScriptFileBytes file(path);
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
}

}  // namespace
}  // namespace quillmark
