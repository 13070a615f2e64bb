// Result files of the command line: whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

using TNames = std::vector<std::string>;

TEST(AtomicFileTest, WritesANewFileAndReplacesAnOldOne) {
    TTemporaryFolder folder;
    const std::string path = folder.File("out.rtf");
    WriteFileAtomically(path, "first");
    EXPECT_EQ(ReadWholeFile(path), "first");
    WriteFileAtomically(path, std::string("second\0with a zero byte", 23));
    EXPECT_EQ(ReadWholeFile(path), std::string("second\0with a zero byte", 23));
    EXPECT_EQ(folder.Entries(), TNames{"out.rtf"});
}

TEST(AtomicFileTest, PlacesThatCannotHoldTheFileFailWithoutTrace) {
    TTemporaryFolder folder;
    std::filesystem::create_directory(folder.Path() / "sub");
    for (const std::string& path : {folder.File("sub"), folder.File("missing/out.rtf")}) {
        EXPECT_THROW(CheckOutputFile(path), TCliError) << path;
        try {
            WriteFileAtomically(path, "text");
            ADD_FAILURE() << path << " was written";
        } catch (const TCliError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(folder.Entries(), TNames{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "sub"));
    EXPECT_NO_THROW(CheckOutputFile(folder.File("new.rtf")));
}

// A write that breaks off half-way (here at a file size limit, as on a full
// disk) keeps the old file and leaves no part of the new one. It runs in a
// child process, whose limit cannot touch the test's own files.
TEST(AtomicFileTest, AWriteThatBreaksOffKeepsTheOldFile) {
    TTemporaryFolder folder;
    const std::string path = folder.File("out.rtf");
    WriteWholeFile(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{.rlim_cur = 100, .rlim_max = 100};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomically(path, std::string(10000, 'x'));
        } catch (const TCliError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded, 2: another exception";
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(folder.Entries(), TNames{"out.rtf"});
}

}  // namespace
}  // namespace quillmark::cli
