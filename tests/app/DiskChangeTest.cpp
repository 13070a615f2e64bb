// A file changed on disk while it is open: read again, asked about or left.
#include "app/DiskChange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quillmark {
namespace {

// A stamp that is unchanged gives None whatever the text's state. A changed size or third field
// reloads an unmodified text and asks about a modified one. A file that disappeared gives None.
TEST(DiskChangeTest, ActionForEachChange) {
    const TFileStamp loaded{true, 100, 5000};
    struct TCase {
        const char* Name;
        TFileStamp Now;
        bool Modified;
        TDiskChangeAction Action;
    };
    const TCase cases[] = {
        {"unchanged", loaded, false, TDiskChangeAction::None},
        {"unchanged, text modified", loaded, true, TDiskChangeAction::None},
        {"written again", {true, 100, 6000}, false, TDiskChangeAction::Reload},
        {"grown", {true, 120, 5000}, false, TDiskChangeAction::Reload},
        {"written again, text modified", {true, 100, 6000}, true, TDiskChangeAction::Ask},
        {"deleted", {}, false, TDiskChangeAction::None},
        {"deleted, text modified", {}, true, TDiskChangeAction::None},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DiskChangeAction(loaded, c.Now, c.Modified), c.Action) << c.Name;
    }
    // A file that was missing and has come back.
    EXPECT_EQ(DiskChangeAction({}, loaded, false), TDiskChangeAction::Reload);
}

TEST(DiskChangeTest, StampsFollowTheFile) {
    // The process id keeps this folder apart from those of other test processes running at the
    // same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-disk-change-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "a.sql").string();
    EXPECT_FALSE(ReadFileStamp(path).Exists);
    std::ofstream(path, std::ios::binary) << "select 1 from dual;";
    const TFileStamp first = ReadFileStamp(path);
    EXPECT_TRUE(first.Exists);
    // "select 1 from dual;" is exactly 19 bytes; in binary mode the appended "\n" stays one byte,
    // giving 20.
    EXPECT_EQ(first.Size, 19u);
    // Reading an unchanged file twice gives equal stamps.
    EXPECT_EQ(ReadFileStamp(path), first);
    std::ofstream(path, std::ios::binary | std::ios::app) << "\n";
    EXPECT_EQ(ReadFileStamp(path).Size, 20u);
    EXPECT_FALSE(ReadFileStamp(folder.string()).Exists) << "a folder is no file";
    // Removes the folder together with the file in it.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillmark
