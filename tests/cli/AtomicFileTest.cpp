// Result files of the command line: whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

// The permission bits of the old file, as SaveAs-then-rename would lose them.
TEST(AtomicFileTest, TheReplacementKeepsTheOldFilesMode) {
    TTemporaryFolder folder;
    const std::string path = folder.File("out.rtf");
    for (const mode_t mode : {0600, 0640, 0755, 0644}) {
        SCOPED_TRACE(mode);
        WriteWholeFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomically(path, "new");
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(ReadWholeFile(path), "new");
    }
    EXPECT_EQ(folder.Entries(), TNames{"out.rtf"});
}

// A link is written through to its file (made when it is not there yet) and
// stays a link.
TEST(AtomicFileTest, ALinkIsWrittenThroughAndStaysALink) {
    struct TCase {
        const char* Name;
        bool TargetExists;
    };
    for (const TCase& c : {TCase{"to an existing file", true}, TCase{"to no file yet", false}}) {
        SCOPED_TRACE(c.Name);
        TTemporaryFolder folder;
        std::filesystem::create_directory(folder.Path() / "real");
        if (c.TargetExists) {
            WriteWholeFile(folder.Path() / "real" / "target.rtf", "old");
        }
        std::filesystem::create_symlink("real/target.rtf", folder.Path() / "out.rtf");
        WriteFileAtomically(folder.File("out.rtf"), "new");
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "out.rtf"));
        EXPECT_EQ(ReadWholeFile(folder.Path() / "real" / "target.rtf"), "new");
        EXPECT_EQ(folder.Entries(), (TNames{"out.rtf", "real"}));
    }
}

// Only root may give a file to someone else: the file stays the owner's.
TEST(AtomicFileTest, TheReplacementKeepsTheOwnerWhereTheWriterMaySetIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may keep another user's ownership";
    }
    TTemporaryFolder folder;
    const std::string path = folder.File("out.rtf");
    WriteWholeFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    WriteFileAtomically(path, "new");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

// A file the writer could not write in place is not replaced by a rename
// either. The writer runs as an unprivileged user in a child process (root
// may write anything).
TEST(AtomicFileTest, AFileTheUserCouldNotWriteIsNotReplaced) {
    constexpr uid_t kNobody = 65534;
    struct TCase {
        const char* Name;
        uid_t Owner;
        mode_t Mode;
    };
    const TCase cases[] = {
        {"someone else's file", 0, 0644},
        {"a read-only file of his own", kNobody, 0444},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTemporaryFolder folder;
        // A folder anyone may write into: only the file's own rights stop the writer.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
        const std::string path = folder.File("out.rtf");
        WriteWholeFile(path, "old");
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), c.Owner, c.Owner), 0);
        } else if (c.Owner == 0) {
            continue;  // the test's user owns what it makes
        }
        ASSERT_EQ(::chmod(path.c_str(), c.Mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                ::_exit(3);
            }
            try {
                WriteFileAtomically(path, "new");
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
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another exception, 3: no setuid";
        EXPECT_EQ(ReadWholeFile(path), "old");
        EXPECT_EQ(folder.Entries(), TNames{"out.rtf"});
    }
}

// A writer killed between making its file and renaming it leaves the file
// behind; the next write removes it. Files of a writer still running, and
// files of other names, stay.
TEST(AtomicFileTest, TheNextWriteRemovesWhatAKilledWriterLeft) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    TTemporaryFolder folder;
    const std::string dead = ".out.rtf." + std::to_string(gone) + ".7.tmp";
    const std::string live = ".out.rtf." + std::to_string(::getppid()) + ".7.tmp";
    const std::string other = ".other.rtf." + std::to_string(gone) + ".7.tmp";
    for (const std::string& name : {dead, live, other}) {
        WriteWholeFile(folder.Path() / name, "half");
    }
    WriteFileAtomically(folder.File("out.rtf"), "new");
    TNames expected = {live, other, "out.rtf"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
}

}  // namespace
}  // namespace quillmark::cli
