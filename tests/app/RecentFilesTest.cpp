/*
 * Checks the recent-files list: where Add places an opened file, which entry ends up checked, and
 * how the list is trimmed to the count. It also checks the numbered captions and how PathOfCaption
 * turns them back into paths. Through a settings store it checks that Load reads the Item values
 * in order up to the count, that Save rewrites the whole "Recent Files" key, and that a value of
 * the wrong type throws TSettingsError.
 */
#include "app/RecentFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "settings/MemorySettingsStore.h"
#include "tests/settings/RecordingSettingsStore.h"

namespace quillmark {
namespace {

using TFiles = std::vector<std::string>;

// Files are added last to first because a new file goes to the front, so the list ends up in the
// given order. The count of 100 keeps any Before list from being trimmed.
TRecentFiles ListOf(const TFiles& files) {
    TRecentFiles recent;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        recent.Add(*file, 100);
    }
    return recent;
}

struct TAddCase {
    std::string Name;
    TFiles Before;
    int32_t Count;
    std::string Opened;
    TFiles After;
    // Checked is the expected index of the opened file after Add.
    int Checked;
};

TEST(RecentFilesTest, OpeningAFile) {
    const std::vector<TAddCase> cases = {
        {"first file", {}, 5, "/s/a.sql", {"/s/a.sql"}, 0},
        {"new file goes first",
         {"/s/a.sql", "/s/b.sql"},
         5,
         "/s/c.sql",
         {"/s/c.sql", "/s/a.sql", "/s/b.sql"},
         0},
        {"known file keeps its place",
         {"/s/a.sql", "/s/b.sql", "/s/c.sql"},
         5,
         "/s/b.sql",
         {"/s/a.sql", "/s/b.sql", "/s/c.sql"},
         1},
        {"known in another case keeps its spelling",
         {"C:\\S\\a.sql", "C:\\S\\b.sql"},
         5,
         "c:\\s\\B.SQL",
         {"C:\\S\\a.sql", "C:\\S\\b.sql"},
         1},
        {"Cyrillic letters compare without case",
         {"/s/a.sql", "/Скрипты/Ёлка.sql"_cp},
         5,
         "/СКРИПТЫ/ёЛКА.SQL"_cp,
         {"/s/a.sql", "/Скрипты/Ёлка.sql"_cp},
         1},
        {"full list drops the last",
         {"/1", "/2", "/3", "/4", "/5"},
         5,
         "/6",
         {"/6", "/1", "/2", "/3", "/4"},
         0},
        {"full list, last entry opened",
         {"/1", "/2", "/3", "/4", "/5"},
         5,
         "/5",
         {"/1", "/2", "/3", "/4", "/5"},
         4},
        {"count 1 keeps the last new file", {"/1"}, 1, "/2", {"/2"}, 0},
        {"count 1, same file", {"/1"}, 1, "/1", {"/1"}, 0},
        {"lowered count: an entry past it is new again",
         {"/1", "/2", "/3"},
         2,
         "/3",
         {"/3", "/1"},
         0},
    };
    for (const TAddCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecentFiles recent = ListOf(c.Before);
        recent.Add(c.Opened, c.Count);
        EXPECT_EQ(recent.Files(), c.After);
        EXPECT_EQ(recent.Checked(), c.Checked);
    }
}

// Captions are numbered from 1 as "N. path". PathOfCaption removes only that leading number, so
// "1. " inside a path survives, a two-digit "12. " is removed, and text without a number comes
// back unchanged.
TEST(RecentFilesTest, CaptionsAndTheirPaths) {
    const TRecentFiles recent = ListOf({"/s/a.sql", "/s/1. b.sql"});
    EXPECT_EQ(recent.Captions(), (TFiles{"1. /s/a.sql", "2. /s/1. b.sql"}));
    const TFiles captions = recent.Captions();
    for (size_t i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(TRecentFiles::PathOfCaption(captions[i]), recent.Files()[i]);
    }
    EXPECT_EQ(TRecentFiles::PathOfCaption("2. /s/1. b.sql"), "/s/1. b.sql");
    EXPECT_EQ(TRecentFiles::PathOfCaption("12. C:\\x.sql"), "C:\\x.sql");
    EXPECT_EQ(TRecentFiles::PathOfCaption("plain"), "plain");
}

struct TLoadCase {
    std::string Name;
    int Stored;
    int32_t Count;
    size_t Loaded;
};

// Load reads Item0, Item1 and so on in the order written, stopping at the count. With 12 stored
// and count 100 all 12 are read, so names past Item9 are found too. Checked is -1 after a load.
TEST(RecentFilesTest, LoadReadsInWrittenOrderUpToTheCount) {
    const std::vector<TLoadCase> cases = {
        {"none stored", 0, 5, 0},
        {"fewer than the count", 3, 5, 3},
        {"more than the count", 12, 5, 5},
        {"more than ten, all read", 12, 100, 12},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemorySettingsStore store;
        store.OpenKey("Recent Files");
        TFiles expected;
        for (int i = 0; i < c.Stored; ++i) {
            const std::string path = "/s/" + std::to_string(i) + ".sql";
            store.WriteValue("Recent Files", "Item" + std::to_string(i), path);
            // expected collects only the first Loaded paths, the ones Load should return.
            if (static_cast<size_t>(i) < c.Loaded) {
                expected.push_back(path);
            }
        }
        store.CloseKey("Recent Files");
        TRecentFiles recent;
        recent.Load(store, c.Count);
        EXPECT_EQ(recent.Files(), expected);
        EXPECT_EQ(recent.Checked(), -1);
    }
}

// The key starts out with Item0 to Item3 and a "Stray" value. Save writes only Item0 and Item1
// between one open and one close. ValueNames proves that the old Item2, Item3 and Stray are gone,
// and a reload gives back the same files.
TEST(RecentFilesTest, SaveRewritesTheWholeKey) {
    TRecordingSettingsStore store;
    store.OpenKey("Recent Files");
    for (int i = 0; i < 4; ++i) {
        store.WriteValue("Recent Files", "Item" + std::to_string(i), "/old" + std::to_string(i));
    }
    store.WriteValue("Recent Files", "Stray", "x");
    store.CloseKey("Recent Files");
    // The setup's events are cleared, so only Save's own calls are compared.
    store.Events.clear();

    const TRecentFiles recent = ListOf({"/new/a.sql", "/new/b.sql"});
    EXPECT_TRUE(recent.Save(store));
    EXPECT_EQ(store.Events, (TFiles{"open Recent Files", "write Recent Files\\Item0",
                                    "write Recent Files\\Item1", "close Recent Files"}));
    EXPECT_EQ(store.ValueNames("Recent Files"), (TFiles{"Item0", "Item1"}));
    TRecentFiles loaded;
    loaded.Load(store, 5);
    EXPECT_EQ(loaded.Files(), recent.Files());
}

// An integer stored under Item0 makes Load throw TSettingsError instead of reading it as a path.
TEST(RecentFilesTest, WrongValueTypeIsAnError) {
    TMemorySettingsStore store;
    store.OpenKey("Recent Files");
    store.WriteValue("Recent Files", "Item0", int32_t{7});
    store.CloseKey("Recent Files");
    TRecentFiles recent;
    EXPECT_THROW(recent.Load(store, 5), TSettingsError);
}

}  // namespace
}  // namespace quillmark
