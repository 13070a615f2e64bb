#include <gtest/gtest.h>
#include <unistd.h>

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
    const auto path = std::filesystem::temp_directory_path() /
                      ("qm_textlines_test_" + std::to_string(::getpid()) + ".sql");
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

// A file at the limit is read; one byte more, a device or a pipe that goes
// on beyond the limit is refused with a message instead of filling memory.
TEST(TextLinesTest, ReadScriptFileStopsAtItsLimit) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qm_textlines_limit_" + std::to_string(::getpid()) + ".sql");
    std::ofstream(path, std::ios::binary) << "select 1;\n";  // 10 bytes
    struct TCase {
        std::string Path;
        std::uint64_t Limit;
        bool Read;
    };
    const TCase cases[] = {
        {path.string(), 10, true},
        {path.string(), 9, false},
        {"/dev/zero", 1 << 20, false},
        {"/dev/null", 1 << 20, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path + " " + std::to_string(c.Limit));
        if (c.Read) {
            EXPECT_EQ(ReadScriptFile(c.Path, c.Limit), "select 1;\n");
        } else {
            EXPECT_THROW(ReadScriptFile(c.Path, c.Limit), std::runtime_error);
        }
    }
    std::filesystem::remove(path);
}

TEST(TextLinesTest, ReadScriptFileRefusesAPipeThatGoesOnBeyondTheLimit) {
    // The shell's process substitution: a pipe with no end in sight.
    FILE* shell = popen("cat /dev/zero", "r");
    ASSERT_NE(shell, nullptr);
    const std::string path = "/proc/self/fd/" + std::to_string(fileno(shell));
    EXPECT_THROW(ReadScriptFile(path, 1 << 20), std::runtime_error);
    pclose(shell);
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
    const auto path = std::filesystem::temp_directory_path() / "qm_textlines_bytes_limit.sql";
    std::ofstream(path, std::ios::binary) << "select 1;\n";  // 10 bytes
    struct TCase {
        std::string Path;
        std::uint64_t Limit;
    };
    const TCase cases[] = {
        {"/nonexistent/dir/x.sql", kMaxScriptFileBytes},
        {std::filesystem::temp_directory_path().string(), kMaxScriptFileBytes},
        {"/dev/zero", kMaxScriptFileBytes},
        {path.string(), 9},
    };
    for (const TCase& c : cases) {
        std::string expected;
        try {
            ReadScriptFile(c.Path, c.Limit);
        } catch (const std::runtime_error& error) {
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty()) << c.Path;
        try {
            TScriptFileBytes file(c.Path, c.Limit);
            ADD_FAILURE() << c.Path << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace quillmark
