// The settings INI file read without Qt must give what the Qt store gives.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "TempDirectory.h"
#include "base/Cp1251.h"
#include "settings/IniFileSettingsStore.h"
#include "settings/RegistryLayout.h"
#include "settings/Settings.h"
#include "settings/SettingsIniText.h"
#include "settings/SettingsPaths.h"
#include "settings/qt/QtSettingsStore.h"

namespace quillmark {
namespace {

// Writes the bytes exactly as given; binary mode keeps each CR LF pair as two bytes, so the
// hand-written cases reach the parsers unchanged.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every value below Key, by its path ("A\B\Name"), as the store reads it.
void CollectValues(TSettingsStore& store, const std::string& key,
                   std::map<std::string, TSettingsValue>& values) {
    // Value names come first and sub keys after, recursing depth first. A name is joined to its
    // key with a backslash unless the key is the root, so key A\B with name Y gives A\B\Y, while
    // the root value Top stays Top. A listed name that reads as nothing fails the test, but the
    // walk goes on.
    for (const std::string& name : store.ValueNames(key)) {
        const auto value = store.ReadValue(key, name);
        EXPECT_TRUE(value.has_value()) << key << "\\" << name;
        if (value) {
            values.emplace(key.empty() ? name : key + '\\' + name, *value);
        }
    }
    for (const std::string& subKey : store.SubKeys(key)) {
        CollectValues(store, key.empty() ? subKey : key + '\\' + subKey, values);
    }
}

// Holds both halves of a reading, so one comparison covers whether the root key opened and every
// value with its type; std::map keeps the paths sorted, so two readings compare entry by entry.
struct TStoreReading {
    bool opened = false;
    std::map<std::string, TSettingsValue> values;
};

// The walk runs even when the root key does not open, so stores that fail alike must also list the
// same values.
TStoreReading ReadAll(TSettingsStore& store) {
    TStoreReading reading;
    reading.opened = store.OpenKey("");
    CollectValues(store, "", reading.values);
    return reading;
}

// Both stores are built on the same file, and the Qt store's reading is taken as the expected one;
// what labels each failure with the case, here the file's own text.
void ExpectSameReading(const std::filesystem::path& file, const std::string& what) {
    TQtSettingsStore qtStore(file);
    TIniFileSettingsStore iniStore(file);
    const TStoreReading expected = ReadAll(qtStore);
    const TStoreReading actual = ReadAll(iniStore);
    EXPECT_EQ(actual.opened, expected.opened) << what;
    EXPECT_EQ(actual.values, expected.values) << what;
}

// Every text, including those that do not parse, only has to read the same in both stores: the
// open result and every value, whatever they turn out to be.
TEST(IniFileSettingsStoreTest, ReadsWhatTheQtStoreReads) {
    for (const char* content : {
             // hand-written: blanks, CR LF, comments, unquoted strings, escapes
             "; settings for the test runs\r\n"
             "# another comment\r\n"
             "[ Preferences \\ Script ]\r\n"
             "  CharWidth = dword:120  \r\n"
             "ScriptDirectory = /srv/скрипты \r\n"
             "\r\n"
             "[Preferences\\Log]\r\n"
             "LogFormat=XML\r\n"
             "LogName=\"C:\\\\logs\\\\run.xml\"\r\n"
             "ErrorFileName=\"a\\x41\\tb\\xe9\"\r\n",
             // root values, empty sections, a value given twice, signs, nested keys
             "Top=dword:-7\n[]\nRoot=\"r\"\n[A]\n[A\\B\\C]\nX=dword:+5\nX=dword: 6 \n"
             "[A\\B]\nY=\"\\\"q\\\"\\r\\n\"\n[A0]\nZ=plain text = with equals\n",
             "",
             // files that do not parse
             "[Preferences\\Script]\nCharWidth=dword:wide\n",
             "[Preferences\\Script]\nCharWidth=dword:4294967296\n",
             "[Preferences\\Script]\nCharWidth=dword:+-1\n",
             "[Preferences\\Log]\nLogName=\"unterminated\n",
             "[Preferences\\Log]\nLogName=\"quoted\" and more\n",
             "[Preferences\\Log]\nLogName=\"bad \\q escape\"\n",
             "[Preferences\\Log]\nLogName=\"short \\x4\"\n",
             "[Preferences\\Log\nLogEnable=dword:1\n",
             "[A\\ \\B]\nX=1\n",
             "[A/B]\nX=1\n",
             "[A]\nX/Y=1\n",
             "[A]\n=1\n",
             "just some words\n",
         }) {
        // A new directory for each case, so no file left by an earlier case is read.
        TTempDirectory directory;
        const auto file = directory.Path() / "quillmark.ini";
        WriteFile(file, content);
        ExpectSameReading(file, content);
    }
}

TEST(IniFileSettingsStoreTest, TheTextParsesIntoSectionsAndTypedValues) {
    const auto sections = ParseSettingsIni(
        "Top=dword:-7\n[]\nRoot=\"r\"\n[A]\n[ A \\ B\\C ]\nX=dword:+5\nX=dword: 6 \n"
        "[A\\B]\nY=\"\\\"q\\\"\\r\\n\\x41\\xe9\"\n[A0]\nZ=plain text = with equals\n");
    ASSERT_TRUE(sections.has_value());
    // \xe9 is taken as a code point, not a byte: it becomes the two UTF-8 bytes C3 A9, while \x41
    // gives A.
    const TSettingsIniSections expected{
        {"", {{"Top", int32_t{-7}}, {"Root", std::string("r")}}},
        {"A\\B\\C", {{"X", int32_t{6}}}},
        {"A\\B", {{"Y", std::string("\"q\"\r\nA\xC3\xA9")}}},
        {"A0", {{"Z", std::string("plain text = with equals")}}},
    };
    // The writer checked next orders sections by path parts. Plain byte order would put A0 before
    // A\B because '0' sorts below a backslash; compared part by part, A is shorter than A0, so A\B
    // comes first.
    EXPECT_EQ(*sections, expected);
    // Written back: root values first, sections in key path order, strings quoted.
    EXPECT_EQ(SettingsIniText(*sections),
              "; Quillmark for Oracle settings\n"
              "Root=\"r\"\nTop=dword:-7\n"
              "\n[A\\B]\nY=\"\\\"q\\\"\\r\\nA\xC3\xA9\"\n"
              "\n[A\\B\\C]\nX=dword:6\n"
              "\n[A0]\nZ=\"plain text = with equals\"\n");
}

TEST(IniFileSettingsStoreTest, ReadsWhatTheQtStoreWrote) {
    TTempDirectory directory;
    const auto file = directory.Path() / "quillmark.ini";
    // The values below need escapes in the file: quotes and a trailing backslash in the directory;
    // CR LF, the control bytes 0x01 and 0x7F and a tab in CriticalObjects; and a negative
    // CharWidth.
    TSettings written("/opt/quillmark/Backup/");
    written.SetScriptDirectory("/home/dba/скрипты \"новые\"\\"_cp);
    written.CriticalObjects = std::string("HR.*\r\nSYS.\x01\x7F\t*");
    written.LogEnable = true;
    written.SetCharWidth(-1234);
    {
        TQtSettingsStore store(file);
        written.Save(store);
    }
    // The Qt store's block has ended, so both readings compared here come from the finished file.
    ExpectSameReading(file, "written by the Qt store");

    TIniFileSettingsStore store(file);
    // A different backup default, so the BackupDirectory check proves that this value came from
    // the file.
    TSettings read("/b/");
    read.Load(store);
    EXPECT_TRUE(read.SkippedKeys().empty());
    EXPECT_EQ(read.ScriptDirectory(), written.ScriptDirectory());
    EXPECT_EQ(read.CriticalObjects, written.CriticalObjects);
    EXPECT_EQ(read.BackupDirectory, "/opt/quillmark/Backup/");
    EXPECT_EQ(read.CharWidth(), written.CharWidth());
    EXPECT_TRUE(read.LogEnable);
}

TEST(IniFileSettingsStoreTest, MissingUnreadableAndReadOnly) {
    TTempDirectory directory;
    // A file that does not exist reads as an empty store whose keys still open.
    TIniFileSettingsStore missing(directory.Path() / "none.ini");
    EXPECT_TRUE(missing.OpenKey(registry::ScriptKey));
    EXPECT_FALSE(missing.ReadValue(registry::ScriptKey, "CharWidth").has_value());
    EXPECT_TRUE(missing.SubKeys("").empty());

    // A directory in place of the file makes every open fail, so Load skips all four Preferences
    // keys.
    TIniFileSettingsStore folder(directory.Path());
    EXPECT_FALSE(folder.OpenKey(registry::ScriptKey));
    TSettings settings("/b/");
    settings.Load(folder);
    EXPECT_EQ(settings.SkippedKeys().size(), 4u);

    // The INI store refuses every change with TSettingsError, and its reading of the file stays as
    // it was.
    WriteFile(directory.Path() / "q.ini", "[A]\nX=dword:1\n");
    TIniFileSettingsStore store(directory.Path() / "q.ini");
    EXPECT_THROW(store.WriteValue("A", "X", int32_t{2}), TSettingsError);
    EXPECT_THROW(store.DeleteKey("A"), TSettingsError);
    EXPECT_EQ(store.ReadValue("A", "X"), TSettingsValue(int32_t{1}));
}

// An unset or empty XDG_CONFIG_HOME falls back to HOME/.config; a set value is used as given. Each
// override lives in its own block, so it ends before the next one begins.
TEST(IniFileSettingsStoreTest, TheDefaultFileFollowsTheConfigurationDirectory) {
    TTempDirectory directory;
    const std::string home = (directory.Path() / "home").string();
    TEnvironmentOverride homeOverride("HOME", home.c_str());
    {
        TEnvironmentOverride configHome("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(DefaultSettingsIniFile(),
                  std::filesystem::path(home) / ".config" / "quillmark" / "quillmark.ini");
    }
    {
        TEnvironmentOverride configHome("XDG_CONFIG_HOME", "");
        EXPECT_EQ(DefaultSettingsIniFile(),
                  std::filesystem::path(home) / ".config" / "quillmark" / "quillmark.ini");
    }
    {
        TEnvironmentOverride configHome("XDG_CONFIG_HOME", "/etc/dba");
        EXPECT_EQ(DefaultSettingsIniFile(),
                  std::filesystem::path("/etc/dba/quillmark/quillmark.ini"));
    }
}

}  // namespace
}  // namespace quillmark
