// What "quillmark-cli run" refuses before its first command: outputs it
// could not write, a settings file that is none, a script too large to read.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ChildCli.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

// True when Part occurs in Text; the checks look for a piece of a message, so the wording around
// it may vary.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One refused run; Name becomes the test's name through the generator at the end of the
// instantiation.
struct TEarlyCase {
    const char* Name;
    // The settings file's text the run gets with --settings; null: the
    // script itself is given as the settings file.
    const char* Settings;
    // More arguments; "{locked}" stands for a folder the program may not
    // write into (holding a read-only "journal.txt").
    std::vector<std::string> Options;
    // The script to run instead of the small one: "{big}" a file of 2 MB.
    const char* Script;
    // A piece that the child's output must contain; the full message may say more.
    const char* Message;
};

// Replaces each "{locked}" with the locked folder's full path: with root /t/r, "{locked}/out.rtf"
// becomes "/t/r/locked/out.rtf". Any other text, "{big}" and "/dev/zero" included, passes
// unchanged.
std::string Expand(std::string text, const fs::path& folder) {
    const std::string name = "{locked}";
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
        text.replace(at, name.size(), (folder / "locked").string());
    }
    return text;
}

class EarlyCheckTest : public testing::TestWithParam<TEarlyCase> {};

TEST_P(EarlyCheckTest, TheRunIsRefusedBeforeItsFirstCommand) {
    // The run connects to SANDBOX:MEMORY, which a build without the sandbox cannot reach.
    if (!QM_HAVE_SANDBOX) {
        GTEST_SKIP() << "the sandbox is not part of this build";
    }
    const TEarlyCase& c = GetParam();
    TTemporaryFolder folder;
    const fs::path& root = folder.Path();
    // Others may enter root and read in it but not write there, so a child started as
    // TUser::Unprivileged can read the script and settings placed here.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(root / "tmp");
    // Open to everyone because it is the child's TMPDIR; the last check expects it empty, so a
    // refused run must leave no temporary file behind.
    fs::permissions(root / "tmp", fs::perms::all);
    fs::create_directory(root / "locked");
    // The journal is written before the two chmod calls take the write bits away from it and from
    // its folder; in the other order creating it would fail.
    WriteWholeFile(root / "locked" / "journal.txt", "");
    ::chmod((root / "locked" / "journal.txt").c_str(), 0444);
    ::chmod((root / "locked").c_str(), 0555);

    std::string script = folder.File("script.sql");
    WriteWholeFile(script, "select 1 from dual;\n");
    if (c.Script != nullptr) {
        script = Expand(c.Script, root);
        // A 2 MB file: 2 * 1024 * 1024 = 2097152 bytes, "--" followed by the zero bytes
        // resize_file adds; its case sets MaxScriptSize so that the file is refused.
        if (script == "{big}") {
            script = folder.File("big.sql");
            WriteWholeFile(script, "--");
            fs::resize_file(script, 2 * 1024 * 1024);
        }
    }
    // Without a settings text the script doubles as the settings file, which is how
    // SettingsThatAreAScript is built.
    std::string settings = script;
    if (c.Settings != nullptr) {
        settings = folder.File("settings.ini");
        WriteWholeFile(settings, Expand(c.Settings, root));
    }
    std::vector<std::string> arguments = {
        "run", script, "--connect", "quillmark/quillmark@SANDBOX:MEMORY", "--settings", settings};
    for (const std::string& option : c.Options) {
        arguments.push_back(Expand(option, root));
    }
    TChildCli cli(arguments, {"TMPDIR=" + (root / "tmp").string(), "NO_COLOR=1"},
                  TChildCli::TConsole::Pipe, TChildCli::TUser::Unprivileged);

    // Every case expects exit status 2; the output is printed when a check fails.
    EXPECT_EQ(cli.Finish(), 2) << cli.Out();
    EXPECT_TRUE(Contains(cli.Out(), c.Message)) << cli.Out();
    // The prompt "SQL>" is echoed before each command, so its absence shows that no command was
    // started.
    EXPECT_FALSE(Contains(cli.Out(), "SQL>")) << cli.Out();
    EXPECT_FALSE(fs::exists(root / "locked" / "out.rtf"));
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

// An empty text, not null: those cases still write and pass an empty settings.ini instead of
// giving the script as settings.
constexpr const char* kNoSettings = "";

INSTANTIATE_TEST_SUITE_P(
    Outputs, EarlyCheckTest,
    testing::Values(TEarlyCase{"RtfInALockedFolder",
                               kNoSettings,
                               {"--rtf", "{locked}/out.rtf"},
                               nullptr,
                               "нельзя записать файл"},
                    TEarlyCase{"RtfOverAReadOnlyFile",
                               kNoSettings,
                               {"--rtf", "{locked}/journal.txt"},
                               nullptr,
                               "не удалось записать файл"},
                    TEarlyCase{"XmlJournalInALockedFolder",
                               "[Preferences\\Log]\nLogEnable=dword:1\nLogFormat=\"xml\"\n"
                               "LogName=\"{locked}/journal.xml\"\n",
                               {},
                               nullptr,
                               "нельзя записать файл"},
                    TEarlyCase{"ReadOnlyTextJournal",
                               "[Preferences\\Log]\nLogEnable=dword:1\nLogFormat=\"txt\"\n"
                               "LogName=\"{locked}/journal.txt\"\n",
                               {},
                               nullptr,
                               "нельзя записать журнал"},
                    TEarlyCase{"BackupIntoALockedFolder",
                               "[Preferences\\Script]\nBackupDirectory=\"{locked}/backup/\"\n",
                               {"--backup"},
                               nullptr,
                               "нельзя записать файл"},
                    TEarlyCase{"SettingsThatAreAScript", nullptr, {}, nullptr, "не файл настроек"},
                    TEarlyCase{"ScriptAboveTheLimit",
                               "[Preferences\\Script]\nMaxScriptSize=dword:1\n",
                               {},
                               "{big}",
                               "слишком велик"},
                    TEarlyCase{"DeviceAsScript", kNoSettings, {}, "/dev/zero", "это устройство"}),
    [](const testing::TestParamInfo<TEarlyCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace quillmark::cli
