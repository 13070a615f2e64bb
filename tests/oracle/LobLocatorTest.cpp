#include "oracle/LobLocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/ScriptedLob.h"

namespace quillmark {
namespace {

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
}

TEST(LobLocator, WriteOverwritesAndTrimCuts) {
    TScriptedLob lob(ltClob, "Hello, world");
    lob.Write(1, "Howdy");
    EXPECT_EQ(lob.Read(), "Howdy, world");
    lob.Write(13, "!");
    EXPECT_EQ(lob.Read(), "Howdy, world!");
    EXPECT_EQ(lob.Length(), 13);
    lob.Trim(5);
    EXPECT_EQ(lob.Read(), "Howdy");
    lob.Trim(0);
    EXPECT_EQ(lob.Length(), 0);
    EXPECT_THROW(lob.Write(0, "x"), std::invalid_argument);
    EXPECT_THROW(lob.Trim(-1), std::invalid_argument);
}

TEST(LobLocator, ANullLocatorRefusesEveryAccessUntilMadeTemporary) {
    TScriptedLob lob(ltClob);
    EXPECT_TRUE(lob.IsNull());
    EXPECT_THROW(lob.Read(), std::logic_error);
    EXPECT_THROW(lob.Length(), std::logic_error);
    EXPECT_THROW(lob.Write(1, "x"), std::logic_error);
    EXPECT_THROW(lob.Trim(0), std::logic_error);
    EXPECT_THROW(lob.SaveToFile(TempFile("never")), std::logic_error);
    lob.CreateTemporary();
    EXPECT_FALSE(lob.IsNull());
    EXPECT_EQ(lob.Read(), "");
}

TEST(LobLocator, FilesRoundTripAllBytes) {
    const std::filesystem::path in = TempFile("lob-in");
    const std::filesystem::path out = TempFile("lob-out");
    const std::string bytes("line 1\r\n\xC0\xE1\x00 end", 14);
    std::ofstream(in, std::ios::binary) << bytes;

    TScriptedLob lob(ltBlob, "old content that is longer than the file");
    lob.LoadFromFile(in);
    EXPECT_EQ(lob.Read(), bytes);
    lob.SaveToFile(out);
    std::ifstream saved(out, std::ios::binary);
    std::ostringstream content;
    content << saved.rdbuf();
    EXPECT_EQ(content.str(), bytes);

    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

TEST(LobLocator, FileErrorsNameTheFile) {
    TScriptedLob lob(ltClob, "x");
    const std::filesystem::path missing = TempFile("missing-dir") / "file.txt";
    for (const bool load : {true, false}) {
        try {
            load ? lob.LoadFromFile(missing) : lob.SaveToFile(missing);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(lob.Read(), "x");
}

}  // namespace
}  // namespace quillmark
