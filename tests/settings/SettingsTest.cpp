/*
 * Tests TSettings against memory stores: the defaults, and Load and Save over the four Preferences
 * keys. It also checks the order of opens, reads, writes and closes that the recording store
 * notes, the LogFormat rule, and the callbacks on the limits and the script directory. It covers
 * the stop at a value of the wrong type and the skip of a key that cannot be opened. Fields turns
 * a TSettings into a name-to-text map, so whole objects compare in one expectation and any
 * difference names its field; kDefaults and kReadOrder give the expected values and the order the
 * stop test checks against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "RecordingSettingsStore.h"
#include "base/Cp1251.h"
#include "settings/MemorySettingsStore.h"
#include "settings/RegistryLayout.h"
#include "settings/Settings.h"

namespace quillmark {
namespace {

// The backup default handed to the constructor; kDefaults expects it back unchanged.
const std::string kBackup = "/opt/quillmark/Backup/";

// The four keys that Load and Save visit, in the order they visit them.
const char* const kKeys[] = {"Preferences\\General", "Preferences\\Script", "Preferences\\Log",
                             "Preferences\\Security"};

// Overloads that turn each field type into text, so one map type holds every field; booleans give
// true or false.
std::string Text(bool value) {
    return value ? "true" : "false";
}
std::string Text(int32_t value) {
    return std::to_string(value);
}
std::string Text(const std::string& value) {
    return value;
}

// Every field by name, to compare whole objects with readable differences.
std::map<std::string, std::string> Fields(const TSettings& s) {
    // CharWidth, MaxRowCount and ScriptDirectory are read through their accessors, the rest as
    // public fields.
    return {
        {"AlertObjectChanged", Text(s.AlertObjectChanged)},
        {"AlertObjectDependent", Text(s.AlertObjectDependent)},
        {"CharWidth", Text(s.CharWidth())},
        {"CriticalObjects", Text(s.CriticalObjects)},
        {"ErrorFileName", Text(s.ErrorFileName)},
        {"MaxRowCount", Text(s.MaxRowCount())},
        {"LogEnable", Text(s.LogEnable)},
        {"LogFormat", Text(s.LogFormat)},
        {"LogName", Text(s.LogName)},
        {"RecentFilesCount", Text(s.RecentFilesCount)},
        {"SaveError", Text(s.SaveError)},
        {"ScriptDirectory", Text(s.ScriptDirectory())},
        {"BackupDirectory", Text(s.BackupDirectory)},
    };
}

// What a TSettings built from kBackup holds, both before and after loading an empty store.
const std::map<std::string, std::string> kDefaults = {
    {"AlertObjectChanged", "false"},
    {"AlertObjectDependent", "false"},
    {"CharWidth", "1000"},
    {"CriticalObjects", ""},
    {"ErrorFileName", "quillmark.err"},
    {"MaxRowCount", "50000"},
    {"LogEnable", "false"},
    {"LogFormat", "txt"},
    {"LogName", "quillmark.log"},
    {"RecentFilesCount", "5"},
    {"SaveError", "false"},
    {"ScriptDirectory", ""},
    {"BackupDirectory", kBackup},
};

// The fields in the order Load reads them.
const char* const kReadOrder[] = {
    "RecentFilesCount", "CharWidth",     "MaxRowCount",        "ScriptDirectory",
    "BackupDirectory",  "LogEnable",     "LogFormat",          "LogName",
    "SaveError",        "ErrorFileName", "AlertObjectChanged", "AlertObjectDependent",
    "CriticalObjects",
};

// Every field away from its default (one boolean stays false on purpose).
TSettings ChangedSettings() {
    // AlertObjectDependent stays false, so a boolean saved as 0 is checked as well; MaxRowCount -1
    // shows that a negative limit is kept.
    TSettings s(kBackup);
    s.AlertObjectChanged = true;
    s.AlertObjectDependent = false;
    s.SetCharWidth(80);
    s.CriticalObjects = "HR.*\r\nSCOTT.EMP\r\n";
    s.ErrorFileName = "ошибки.err"_cp;
    s.SetMaxRowCount(-1);
    s.LogEnable = true;
    s.LogFormat = "XML";
    s.LogName = "C:\\Журнал\\run.xml"_cp;
    s.RecentFilesCount = 9;
    s.SaveError = true;
    s.SetScriptDirectory("D:\\Скрипты\\"_cp);
    s.BackupDirectory = "D:\\Копии\\"_cp;
    return s;
}

// Loading an empty store creates all four keys but writes no value into any of them, and skips
// none.
TEST(SettingsTest, CreationAndLoadFromAnEmptyStoreGiveTheDefaultsAndCreateTheKeys) {
    TSettings settings(kBackup);
    EXPECT_EQ(Fields(settings), kDefaults);

    TMemorySettingsStore store;
    settings.Load(store);
    EXPECT_EQ(Fields(settings), kDefaults);
    EXPECT_TRUE(settings.SkippedKeys().empty());
    for (const char* key : kKeys) {
        EXPECT_TRUE(store.KeyExists(key)) << key;
        EXPECT_TRUE(store.ValueNames(key).empty()) << key;
    }
}

TEST(SettingsTest, SaveWritesEveryFieldUnderItsKeyWithItsTypeAndLoadReadsItBack) {
    const TSettings saved = ChangedSettings();
    TMemorySettingsStore store;
    // A copy is saved, so saved itself stays const for the final comparison.
    TSettings(saved).Save(store);

    const struct {
        const char* key;
        const char* name;
        TSettingsValue value;
    } expected[] = {
        {"Preferences\\General", "RecentFilesCount", 9},
        {"Preferences\\Script", "CharWidth", 80},
        {"Preferences\\Script", "MaxRowCount", -1},
        {"Preferences\\Script", "ScriptDirectory", "D:\\Скрипты\\"_cp},
        {"Preferences\\Script", "BackupDirectory", "D:\\Копии\\"_cp},
        {"Preferences\\Log", "LogEnable", 1},
        {"Preferences\\Log", "LogFormat", "XML"},
        {"Preferences\\Log", "LogName", "C:\\Журнал\\run.xml"_cp},
        {"Preferences\\Log", "SaveError", 1},
        {"Preferences\\Log", "ErrorFileName", "ошибки.err"_cp},
        {"Preferences\\Security", "AlertObjectChanged", 1},
        {"Preferences\\Security", "AlertObjectDependent", 0},
        {"Preferences\\Security", "CriticalObjects", "HR.*\r\nSCOTT.EMP\r\n"},
    };
    // Summing the value names of all four keys to the 13 expected entries shows that Save writes
    // nothing beyond them.
    std::size_t valueCount = 0;
    for (const char* key : kKeys) {
        valueCount += store.ValueNames(key).size();
    }
    EXPECT_EQ(valueCount, std::size(expected));
    for (const auto& e : expected) {
        EXPECT_EQ(store.ReadValue(e.key, e.name), e.value) << e.key << '\\' << e.name;
    }

    // The other backup default proves that BackupDirectory comes from the store.
    TSettings loaded("elsewhere");
    loaded.Load(store);
    EXPECT_EQ(Fields(loaded), Fields(saved));
}

// Each key is opened, used and closed before the next one is opened. Save keeps Load's order
// except in the Log key, where LogName is written before LogFormat, while Load reads LogFormat
// first.
TEST(SettingsTest, LoadAndSaveVisitTheKeysAndValuesInTheirOrder) {
    TRecordingSettingsStore store;
    TSettings settings(kBackup);
    settings.Load(store);
    EXPECT_EQ(store.Events, (std::vector<std::string>{
                                "open Preferences\\General",
                                "read Preferences\\General\\RecentFilesCount",
                                "close Preferences\\General",
                                "open Preferences\\Script",
                                "read Preferences\\Script\\CharWidth",
                                "read Preferences\\Script\\MaxRowCount",
                                "read Preferences\\Script\\ScriptDirectory",
                                "read Preferences\\Script\\BackupDirectory",
                                "close Preferences\\Script",
                                "open Preferences\\Log",
                                "read Preferences\\Log\\LogEnable",
                                "read Preferences\\Log\\LogFormat",
                                "read Preferences\\Log\\LogName",
                                "read Preferences\\Log\\SaveError",
                                "read Preferences\\Log\\ErrorFileName",
                                "close Preferences\\Log",
                                "open Preferences\\Security",
                                "read Preferences\\Security\\AlertObjectChanged",
                                "read Preferences\\Security\\AlertObjectDependent",
                                "read Preferences\\Security\\CriticalObjects",
                                "close Preferences\\Security",
                            }));

    store.Events.clear();
    settings.Save(store);
    EXPECT_EQ(store.Events, (std::vector<std::string>{
                                "open Preferences\\General",
                                "write Preferences\\General\\RecentFilesCount",
                                "close Preferences\\General",
                                "open Preferences\\Script",
                                "write Preferences\\Script\\CharWidth",
                                "write Preferences\\Script\\MaxRowCount",
                                "write Preferences\\Script\\ScriptDirectory",
                                "write Preferences\\Script\\BackupDirectory",
                                "close Preferences\\Script",
                                "open Preferences\\Log",
                                "write Preferences\\Log\\LogEnable",
                                "write Preferences\\Log\\LogName",
                                "write Preferences\\Log\\LogFormat",
                                "write Preferences\\Log\\SaveError",
                                "write Preferences\\Log\\ErrorFileName",
                                "close Preferences\\Log",
                                "open Preferences\\Security",
                                "write Preferences\\Security\\AlertObjectChanged",
                                "write Preferences\\Security\\AlertObjectDependent",
                                "write Preferences\\Security\\CriticalObjects",
                                "close Preferences\\Security",
                            }));
}

// XML, db and Txt are kept as stored, and a missing format gives txt with LogName still read. For
// csv, the empty text and xml with a trailing blank, the format becomes txt and LogName is not
// read at all, so its default quillmark.log stays. ErrorFileName is read in every case.
TEST(SettingsTest, AnUnknownLogFormatBecomesTxtAndTheStoredLogNameIsIgnored) {
    const struct {
        const char* storedFormat;  // nullptr: no value
        const char* format;
        const char* name;
    } cases[] = {
        {"XML", "XML", "stored.log"},     {"db", "db", "stored.log"},
        {"Txt", "Txt", "stored.log"},     {nullptr, "txt", "stored.log"},
        {"csv", "txt", "quillmark.log"},  {"", "txt", "quillmark.log"},
        {"xml ", "txt", "quillmark.log"},
    };
    for (const auto& c : cases) {
        const std::string label = c.storedFormat ? c.storedFormat : "(none)";
        TRecordingSettingsStore store;
        ASSERT_TRUE(store.OpenKey(registry::LogKey));
        store.WriteValue(registry::LogKey, "LogName", std::string("stored.log"));
        store.WriteValue(registry::LogKey, "ErrorFileName", std::string("stored.err"));
        if (c.storedFormat != nullptr) {
            store.WriteValue(registry::LogKey, "LogFormat", std::string(c.storedFormat));
        }
        // Clearing after the setup writes leaves only Load's own events to count.
        store.Events.clear();

        TSettings settings(kBackup);
        settings.Load(store);
        EXPECT_EQ(settings.LogFormat, c.format) << label;
        EXPECT_EQ(settings.LogName, c.name) << label;
        EXPECT_EQ(settings.ErrorFileName, "stored.err") << label;
        const bool nameRead =
            std::ranges::count(store.Events, "read Preferences\\Log\\LogName") == 1;
        EXPECT_EQ(nameRead, std::string(c.name) == "stored.log") << label;
    }
}

// Traced: the first Load, from the empty store, sets both limits to their defaults once; the empty
// directory equals the default, so no change is seen. The next two Loads, with 80 and 200, each
// fire both limit callbacks again, but the directory callback fires only on the first of them.
// Setting the same directory again fires nothing, while a directory differing only in letter case,
// and then the empty text, each count as a change.
TEST(SettingsTest, LimitsFollowEverySetAndTheScriptDirectoryOnlyAChange) {
    std::vector<int32_t> charWidths;
    std::vector<int32_t> maxRowCounts;
    std::vector<std::string> directories;
    TSettings settings(kBackup);
    settings.OnCharWidthSet = [&](int32_t value) { charWidths.push_back(value); };
    settings.OnMaxRowCountSet = [&](int32_t value) { maxRowCounts.push_back(value); };
    settings.OnScriptDirectoryChanged = [&](const std::string& value) {
        directories.push_back(value);
    };

    // An empty store: the limits get the defaults, the empty directory is no change.
    TMemorySettingsStore store;
    settings.Load(store);
    EXPECT_EQ(charWidths, std::vector<int32_t>{1000});
    EXPECT_EQ(maxRowCounts, std::vector<int32_t>{50000});
    EXPECT_TRUE(directories.empty());

    store.WriteValue(registry::ScriptKey, "CharWidth", 80);
    store.WriteValue(registry::ScriptKey, "MaxRowCount", 200);
    store.WriteValue(registry::ScriptKey, "ScriptDirectory", "D:\\Скрипты"_cp);
    settings.Load(store);
    settings.Load(store);
    EXPECT_EQ(charWidths, (std::vector<int32_t>{1000, 80, 80}));
    EXPECT_EQ(maxRowCounts, (std::vector<int32_t>{50000, 200, 200}));
    EXPECT_EQ(directories, std::vector<std::string>{"D:\\Скрипты"_cp});
    EXPECT_EQ(settings.CharWidth(), 80);
    EXPECT_EQ(settings.MaxRowCount(), 200);

    settings.SetScriptDirectory("D:\\Скрипты"_cp);
    settings.SetScriptDirectory("d:\\скрипты"_cp);
    settings.SetScriptDirectory("");
    EXPECT_EQ(directories, (std::vector<std::string>{"D:\\Скрипты"_cp, "d:\\скрипты"_cp, ""}));
}

// In each case Load throws a TSettingsError naming key\name. Fields read before the bad value keep
// what the store held, while the bad field and every later one in kReadOrder keep their defaults.
// For example, with MaxRowCount stored as text, RecentFilesCount 9 and CharWidth 80 are loaded,
// and everything from MaxRowCount on stays at its default.
TEST(SettingsTest, AValueOfTheWrongTypeEndsLoadAndLeavesTheFieldsNotYetReadUntouched) {
    const struct {
        const char* key;
        const char* name;
        TSettingsValue wrongValue;
    } cases[] = {
        {"Preferences\\General", "RecentFilesCount", "five"},
        {"Preferences\\Script", "MaxRowCount", "many"},
        {"Preferences\\Script", "BackupDirectory", 7},
        {"Preferences\\Log", "LogFormat", 1},
        {"Preferences\\Security", "AlertObjectChanged", "yes"},
    };
    const auto saved = Fields(ChangedSettings());
    for (const auto& c : cases) {
        TMemorySettingsStore store;
        ChangedSettings().Save(store);
        store.WriteValue(c.key, c.name, c.wrongValue);

        TSettings settings(kBackup);
        try {
            settings.Load(store);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const TSettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string(c.key) + "\\" + c.name),
                      std::string::npos)
                << error.what();
        }
        const auto fields = Fields(settings);
        bool reached = false;
        for (const char* field : kReadOrder) {
            // reached turns true at the bad field itself, so that field is expected at its default
            // too.
            reached = reached || std::string(field) == c.name;
            EXPECT_EQ(fields.at(field), reached ? kDefaults.at(field) : saved.at(field))
                << c.name << " stored wrongly, field " << field;
        }
    }
}

// With Script denied, Load reports it in SkippedKeys and leaves its four fields at their defaults,
// yet still loads General, Log and Security.
TEST(SettingsTest, AKeyThatCannotBeOpenedIsSkippedAndTheNextOneTried) {
    TMemorySettingsStore store;
    ChangedSettings().Save(store);
    store.DenyKey(registry::ScriptKey);

    TSettings loaded(kBackup);
    loaded.Load(store);
    auto expected = Fields(ChangedSettings());
    for (const char* field : {"CharWidth", "MaxRowCount", "ScriptDirectory", "BackupDirectory"}) {
        expected[field] = kDefaults.at(field);
    }
    EXPECT_EQ(Fields(loaded), expected);
    EXPECT_EQ(loaded.SkippedKeys(), std::vector<std::string>{"Preferences\\Script"});

    // Saving to a store that refuses Log records the skip and never creates that key, yet still
    // writes Security afterwards.
    TMemorySettingsStore target;
    target.DenyKey(registry::LogKey);
    TSettings saved = ChangedSettings();
    saved.Save(target);
    EXPECT_EQ(saved.SkippedKeys(), std::vector<std::string>{"Preferences\\Log"});
    EXPECT_FALSE(target.KeyExists(registry::LogKey));
    EXPECT_EQ(target.ReadValue(registry::SecurityKey, "CriticalObjects"),
              TSettingsValue("HR.*\r\nSCOTT.EMP\r\n"));
}

}  // namespace
}  // namespace quillmark
