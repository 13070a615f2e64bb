// SPOOL OUT's printer: lp found on PATH and given the file without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "base/Cp1251.h"
#include "cli/LpPrinter.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

// Each test gets its own folder; err_ collects what a TLpPrinter reports.
class LpPrinterTest : public testing::Test {
protected:
    // A stand-in for lp in Folder that writes each argument on a line of
    // args.txt and exits with Status.
    void FakeLp(const std::filesystem::path& folder, int status = 0) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path lp = folder / "lp";
        // The script writes args.txt into the fixture's folder, wherever lp itself lies, so every
        // fake lp records into the same file.
        WriteWholeFile(lp, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               folder_.File("args.txt") + "'\nexit " + std::to_string(status) +
                               "\n");
        ::chmod(lp.c_str(), 0755);
    }

    // Clears err_, prints FileName with lp searched along Path, and returns the report; an empty
    // string means nothing was reported.
    std::string Printed(const std::string& path, const std::string& fileName) {
        err_.str("");
        TLpPrinter printer(err_, path);
        printer.PrintTextFile(fileName);
        return err_.str();
    }

    TTemporaryFolder folder_;
    std::ostringstream err_;
};

TEST_F(LpPrinterTest, TheFileGoesToLpAsOneArgumentAfterTheOptionsEnd) {
    FakeLp(folder_.Path() / "bin");
    // A name a shell would act on, and one that looks like an option.
    const std::string spool = folder_.File("-n 2 $(touch hacked); отчёт.lst");
    WriteWholeFile(spool, "line\r\n");
    // The search must skip a folder that does not exist; the name goes in as Windows-1251 while lp
    // is expected to get the UTF-8 path.
    EXPECT_EQ(Printed("/nonexistent:" + folder_.File("bin"), Utf8ToCp1251(spool)), "");
    // "--" comes first, then the whole path on one line: a single argument that lp cannot read as
    // options.
    EXPECT_EQ(ReadWholeFile(folder_.File("args.txt")), "--\n" + spool + "\n");
    // A shell would have run the $(...) and created this file.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "hacked"));
}

TEST_F(LpPrinterTest, WithoutLpAnUnreadableFileOrAFailingLpTheUserIsTold) {
    const std::string spool = folder_.File("out.lst");
    WriteWholeFile(spool, "line\r\n");
    struct TCase {
        const char* what;
        std::string path;
        std::string file;
    };
    FakeLp(folder_.Path() / "failing", 1);
    const TCase cases[] = {
        {"no lp anywhere", folder_.File("empty") + ":", spool},
        {"no such file", folder_.File("failing"), folder_.File("missing.lst")},
        {"lp fails", folder_.File("failing"), spool},
    };
    for (const TCase& c : cases) {
        const std::string message = Printed(c.path, c.file);
        // Each failure is reported with the same leading text and a line break at its end.
        EXPECT_TRUE(message.starts_with("Ошибка печати текста.")) << c.what << ": " << message;
        EXPECT_TRUE(message.ends_with("\n")) << c.what;
    }
}

TEST(FindOnPathTest, FirstExecutableFileInPathOrder) {
    TTemporaryFolder folder;
    const auto make = [&folder](const std::string& name, unsigned mode) {
        std::filesystem::create_directories(folder.Path() / name);
        const std::string file = folder.File(name + "/lp");
        WriteWholeFile(file, "#!/bin/sh\n");
        ::chmod(file.c_str(), mode);
        return file;
    };
    make("plain", 0644);
    const std::string second = make("second", 0755);
    const std::string third = make("third", 0755);
    std::filesystem::create_directories(folder.Path() / "dir/lp");
    const std::string path = folder.File("dir") + ":" + folder.File("plain") + ":" +
                             folder.File("second") + ":" + folder.File("third");
    // A file without execute bits is skipped, as is a folder named lp, so the first match along
    // the path is the one in second.
    EXPECT_EQ(FindOnPath("lp", path), second);
    EXPECT_EQ(FindOnPath("lp", folder.File("third")), third);
    EXPECT_EQ(FindOnPath("lp", folder.File("plain")), "");
    // An empty PATH is searched as the current folder ".".
    EXPECT_EQ(FindOnPath("lp", ""), FindOnPath("lp", "."));
}

}  // namespace
}  // namespace quillmark::cli
