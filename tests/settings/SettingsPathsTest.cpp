/*
 * Checks where backups go outside Windows: beside the program when its directory is writable, else
 * under XDG_DATA_HOME, and under HOME/.local/share when that variable is unset, empty or relative.
 * Every result ends in a slash.
 */
#include <gtest/gtest.h>

#include "TempDirectory.h"
#include "base/Cp1251.h"
#include "settings/Settings.h"
#include "settings/SettingsPaths.h"

namespace quillmark {
namespace {

#ifndef _WIN32
TEST(SettingsPathsTest, BackupsGoBesideTheProgramOrIntoTheUsersDataDirectory) {
    const struct {
        const char* programFile;
        bool writable;
        const char* dataHome;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {"/opt/quillmark/bin/quillmark", true, "/data", "/opt/quillmark/bin/Backup/"},
        {"/usr/bin/quillmark", false, "/data", "/data/quillmark/Backup/"},
        {"/usr/bin/quillmark", false, nullptr, "/home/dba/.local/share/quillmark/Backup/"},
        {"/usr/bin/quillmark", false, "", "/home/dba/.local/share/quillmark/Backup/"},
        {"/usr/bin/quillmark", false, "relative", "/home/dba/.local/share/quillmark/Backup/"},
        {"/opt/Квиллмарк/quillmark", true, nullptr, "/opt/Квиллмарк/Backup/"_cp},
    };
    // HOME is fixed for all cases, so the fallback paths are known; each case sets XDG_DATA_HOME,
    // or unsets it with nullptr.
    TEnvironmentOverride home("HOME", "/home/dba");
    for (const auto& c : cases) {
        TEnvironmentOverride dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(BackupDirectoryFor(c.programFile, c.writable), c.expected)
            << c.programFile << ' ' << c.writable << ' ' << (c.dataHome ? c.dataHome : "(unset)");
    }
}

// Settings() gives the same object on every call; both it and a default TSettings take their
// backup default from the program's directory.
TEST(SettingsPathsTest, TheProgramsOwnDefaultIsBesideTheProgramWhenItsDirectoryIsWritable) {
    // The test program lies in the build tree, which is writable.
    const std::filesystem::path program = CurrentProgramFile();
    EXPECT_EQ(program.filename(), "settings_tests");
    const std::string expected = program.parent_path().string() + "/Backup/";
    EXPECT_EQ(DefaultBackupDirectory(program), expected);
    EXPECT_EQ(TSettings().BackupDirectory, expected);
    EXPECT_EQ(Settings().BackupDirectory, expected);
    EXPECT_EQ(&Settings(), &Settings());
}
#endif

}  // namespace
}  // namespace quillmark
