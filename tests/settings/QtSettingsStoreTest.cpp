// The INI file behind the settings where there is no registry.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempDirectory.h"
#include "base/Cp1251.h"
#include "settings/RegistryLayout.h"
#include "settings/Settings.h"
#include "settings/qt/QtSettingsStore.h"

namespace quillmark {
namespace {

// Reads the file's bytes unchanged in binary mode, so the checks see CR LF and escapes exactly as
// they were written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(QtSettingsStoreTest, TheFileHoldsSectionsPerKeyTypedValuesAndUtf8) {
    TTempDirectory directory;
    // The file lies in a directory that does not exist yet, so saving must create that directory.
    const auto file = directory.Path() / "new" / "quillmark.ini";
    {
        TQtSettingsStore store(file);
        TSettings settings("/opt/quillmark/Backup/");
        settings.SetScriptDirectory("/home/dba/скрипты"_cp);
        settings.CriticalObjects = "HR.*\r\n";
        settings.Save(store);
    }
    // Save writes the defaults too, such as RecentFilesCount 5 and LogFormat txt. Each expected
    // piece starts with a newline, so it must begin a line; as a substring check, it leaves the
    // order of values within a section open.
    const std::string text = ReadFile(file);
    for (const char* expected : {
             "\n[Preferences\\General]\nRecentFilesCount=dword:5\n",
             "\n[Preferences\\Script]\n",
             "\nCharWidth=dword:1000\n",
             "\nScriptDirectory=\"/home/dba/скрипты\"\n",
             "\nBackupDirectory=\"/opt/quillmark/Backup/\"\n",
             "\nLogEnable=dword:0\n",
             "\nLogFormat=\"txt\"\n",
             "\nCriticalObjects=\"HR.*\\r\\n\"\n",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
}

// Blanks around section parts, names and values are dropped, lines end in CR LF, and an unquoted
// value is read as text. MaxRowCount is absent, so its default of 50000 stays.
TEST(QtSettingsStoreTest, AHandWrittenFileIsRead) {
    TTempDirectory directory;
    const auto file = directory.Path() / "quillmark.ini";
    WriteFile(file,
              "; settings for the test runs\r\n"
              "# another comment\r\n"
              "[ Preferences \\ Script ]\r\n"
              "  CharWidth = dword:120  \r\n"
              "ScriptDirectory = /srv/скрипты \r\n"
              "\r\n"
              "[Preferences\\Log]\r\n"
              "LogFormat=XML\r\n"
              "LogName=\"C:\\\\logs\\\\run.xml\"\r\n"
              "ErrorFileName=\"a\\x41\\tb\"\r\n");
    TQtSettingsStore store(file);
    TSettings settings("/b/");
    settings.Load(store);
    EXPECT_EQ(settings.CharWidth(), 120);
    EXPECT_EQ(settings.ScriptDirectory(), "/srv/скрипты"_cp);
    EXPECT_EQ(settings.LogFormat, "XML");
    EXPECT_EQ(settings.LogName, "C:\\logs\\run.xml");
    EXPECT_EQ(settings.ErrorFileName, "aA\tb");
    EXPECT_EQ(settings.MaxRowCount(), 50000);
}

TEST(QtSettingsStoreTest, AFileThatDoesNotParseIsSkippedAndNeverOverwritten) {
    // For every text that does not parse, Load skips all four keys and keeps the defaults, direct
    // writes and deletes throw, and the file's bytes stay exactly as written.
    for (const char* content : {
             "[Preferences\\Script]\nCharWidth=dword:wide\n",
             "[Preferences\\Script]\nCharWidth=dword:4294967296\n",
             "[Preferences\\Log]\nLogName=\"unterminated\n",
             "[Preferences\\Log]\nLogName=\"quoted\" and more\n",
             "[Preferences\\Log]\nLogName=\"bad \\q escape\"\n",
             "[Preferences\\Log\nLogEnable=dword:1\n",
             "just some words\n",
         }) {
        TTempDirectory directory;
        const auto file = directory.Path() / "quillmark.ini";
        WriteFile(file, content);
        TQtSettingsStore store(file);
        TSettings settings("/b/");
        settings.Load(store);
        EXPECT_EQ(settings.SkippedKeys().size(), 4u) << content;
        EXPECT_EQ(settings.CharWidth(), 1000) << content;
        // A Save after the skipped Load still reports four skipped keys, so it does not write
        // defaults over the file.
        settings.Save(store);
        EXPECT_EQ(settings.SkippedKeys().size(), 4u) << content;
        EXPECT_THROW(store.WriteValue(registry::LogKey, "LogName", std::string("x")),
                     TSettingsError);
        EXPECT_THROW(store.DeleteKey(registry::LogKey), TSettingsError);
        EXPECT_EQ(ReadFile(file), content);
    }
}

// A plain file stands where the directory should be, so nothing can be written. Load finds nothing
// to skip, while Save throws a TSettingsError whose text names the file's path.
TEST(QtSettingsStoreTest, AFileThatCannotBeWrittenIsReported) {
    TTempDirectory directory;
    WriteFile(directory.Path() / "plain-file", "");
    const auto file = directory.Path() / "plain-file" / "quillmark.ini";
    TQtSettingsStore store(file);
    TSettings settings("/b/");
    settings.Load(store);
    EXPECT_TRUE(settings.SkippedKeys().empty());
    try {
        settings.Save(store);
        ADD_FAILURE() << "no error";
    } catch (const TSettingsError& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    EXPECT_THROW(store.DeleteKey(registry::RecentFilesKey), TSettingsError);
}

// With XDG_CONFIG_HOME set, the default file lies below it, and Location gives the same path as
// text.
TEST(QtSettingsStoreTest, TheDefaultFileIsInTheUsersConfigurationDirectory) {
    TTempDirectory directory;
    const std::string config = (directory.Path() / "config").string();
    TEnvironmentOverride configHome("XDG_CONFIG_HOME", config.c_str());
    EXPECT_EQ(TQtSettingsStore::DefaultIniFile(),
              std::filesystem::path(config) / "quillmark" / "quillmark.ini");
    TQtSettingsStore store;
    EXPECT_EQ(store.Location(), config + "/quillmark/quillmark.ini");
}

}  // namespace
}  // namespace quillmark
