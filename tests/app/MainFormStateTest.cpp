/*
 * Exercises TMainFormState against a recording settings store that logs every key opening, read,
 * write and close. Load reads fixed keys in a fixed order and falls back to defaults for anything
 * missing. Save writes most of the same values back and adds the recent files. Keys the store
 * refuses are skipped and remembered in SkippedKeys. The tests pin the defaults, the exact key
 * order, which placement survives a close, the skin options that are read but not written, the
 * trimming of recent files and the handling of denied keys.
 */
#include "app/MainFormState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/settings/RecordingSettingsStore.h"

namespace quillmark {
namespace {

using TTexts = std::vector<std::string>;

// Fields set before Load are overwritten, so an empty store resets every value to its default
// rather than leaving what was there.
TEST(MainFormStateTest, EmptyStoreGivesTheDefaults) {
    TRecordingSettingsStore store;
    TMainFormState state;
    state.Left = 1;
    state.WindowState = "wsMaximized";
    state.SkinName = "Other";
    state.Load(store);
    const TMainFormState defaults;
    EXPECT_EQ(state.Left, 50);
    EXPECT_EQ(state.Top, 50);
    EXPECT_EQ(state.Width, 800);
    EXPECT_EQ(state.Height, 600);
    EXPECT_EQ(state.WindowState, "wsNormal");
    EXPECT_EQ(state.SkinName, "Web");
    EXPECT_FALSE(state.ShowLog || state.ExtendedBorders || state.Minimizing || state.AutoCompile ||
                 state.BackupObject);
    EXPECT_EQ(state.FilterIndex, 0);
    EXPECT_EQ(state.LastLogonUserName, "");
    EXPECT_EQ(state.LastLogonDataBase, "");
    EXPECT_TRUE(state.SkippedKeys().empty());
}

// Only the opening and closing of keys and the values, in order.
TEST(MainFormStateTest, CreationAndCloseOrders) {
    TRecordingSettingsStore store;
    TMainFormState state;
    state.Load(store);
    EXPECT_EQ(store.Events,
              (TTexts{"open Last Logon",
                      "read Last Logon\\UserName",
                      "read Last Logon\\DataBase",
                      "close Last Logon",
                      "open Main Form",
                      "read Main Form\\Left",
                      "read Main Form\\Top",
                      "read Main Form\\Height",
                      "read Main Form\\Width",
                      "read Main Form\\WindowState",
                      "read Main Form\\ShowLog",
                      "close Main Form",
                      "open Preferences\\General",
                      "read Preferences\\General\\FilterIndex",
                      "close Preferences\\General",
                      "open Preferences\\General\\User Interface",
                      "read Preferences\\General\\User Interface\\SkinName",
                      "read Preferences\\General\\User Interface\\ExtendedBorders",
                      "close Preferences\\General\\User Interface",
                      "open Preferences\\General\\User Interface\\AnimEffects",
                      "read Preferences\\General\\User Interface\\AnimEffects\\Minimizing",
                      "close Preferences\\General\\User Interface\\AnimEffects",
                      "open Preferences\\Script",
                      "read Preferences\\Script\\AutoCompile",
                      "read Preferences\\Script\\BackupObject",
                      "close Preferences\\Script"}));
    // Clearing the log isolates the Save events. One recent file gives a single Item0 under a
    // Recent Files key that Load never opened.
    store.Events.clear();
    state.RecentFiles.Add("/s/a.sql", 5);
    state.Save(store);
    // Save writes neither ExtendedBorders nor anything under AnimEffects, and Recent Files comes
    // last.
    EXPECT_EQ(store.Events, (TTexts{"open Last Logon",
                                    "write Last Logon\\UserName",
                                    "write Last Logon\\DataBase",
                                    "close Last Logon",
                                    "open Main Form",
                                    "write Main Form\\Left",
                                    "write Main Form\\Top",
                                    "write Main Form\\Height",
                                    "write Main Form\\Width",
                                    "write Main Form\\WindowState",
                                    "write Main Form\\ShowLog",
                                    "close Main Form",
                                    "open Preferences\\General",
                                    "write Preferences\\General\\FilterIndex",
                                    "close Preferences\\General",
                                    "open Preferences\\General\\User Interface",
                                    "write Preferences\\General\\User Interface\\SkinName",
                                    "close Preferences\\General\\User Interface",
                                    "open Preferences\\Script",
                                    "write Preferences\\Script\\AutoCompile",
                                    "write Preferences\\Script\\BackupObject",
                                    "close Preferences\\Script",
                                    "open Recent Files",
                                    "write Recent Files\\Item0",
                                    "close Recent Files"}));
}

// StoredLeft is written before the close; ReadLeft and ReadWidth are what the next Load must find.
struct TRoundTripCase {
    std::string Name;
    std::string WindowState;
    // Placement in the store before the close, and the one read back.
    int32_t StoredLeft;
    int32_t ReadLeft;
    int32_t ReadWidth;
};

// Placement is written only for wsNormal. After a maximized or minimized close the stored Left of
// 5 stays, and Width, never stored, reads back as the default 800. Window state, flags, filter,
// skin and last logon always round-trip, with the logon upper-cased.
TEST(MainFormStateTest, RoundTripKeepsTheLastNormalPlacement) {
    const std::vector<TRoundTripCase> cases = {
        {"normal writes its placement", "wsNormal", 5, 120, 1024},
        {"maximized keeps the stored one", "wsMaximized", 5, 5, 800},
        {"minimized keeps the stored one", "wsMinimized", 5, 5, 800},
    };
    for (const TRoundTripCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSettingsStore store;
        store.OpenKey("Main Form");
        store.WriteValue("Main Form", "Left", c.StoredLeft);
        store.CloseKey("Main Form");

        TMainFormState closing;
        closing.Left = 120;
        closing.Top = 130;
        closing.Width = 1024;
        closing.Height = 700;
        closing.WindowState = c.WindowState;
        closing.ShowLog = true;
        closing.FilterIndex = 2;
        closing.SkinName = "Lilian";
        closing.AutoCompile = true;
        closing.BackupObject = true;
        closing.LastLogonUserName = "scott";
        closing.LastLogonDataBase = "orcl";
        closing.Save(store);

        TMainFormState opening;
        opening.Load(store);
        EXPECT_EQ(opening.Left, c.ReadLeft);
        EXPECT_EQ(opening.Width, c.ReadWidth);
        EXPECT_EQ(opening.WindowState, c.WindowState);
        EXPECT_TRUE(opening.ShowLog && opening.AutoCompile && opening.BackupObject);
        EXPECT_EQ(opening.FilterIndex, 2);
        EXPECT_EQ(opening.SkinName, "Lilian");
        EXPECT_EQ(opening.LastLogonUserName, "SCOTT");
        EXPECT_EQ(opening.LastLogonDataBase, "ORCL");
    }
}

// The two skin options are picked up from the store, but Save leaves them alone, so values cleared
// in memory come back as stored. An unknown WindowState such as wsHidden reads as wsNormal.
TEST(MainFormStateTest, SkinOptionsAreReadButNotWritten) {
    TRecordingSettingsStore store;
    store.OpenKey("Preferences\\General\\User Interface\\AnimEffects");
    store.OpenKey("Main Form");
    store.WriteValue("Preferences\\General\\User Interface", "ExtendedBorders", 1);
    store.WriteValue("Preferences\\General\\User Interface\\AnimEffects", "Minimizing", 1);
    store.WriteValue("Main Form", "WindowState", std::string("wsHidden"));
    TMainFormState state;
    state.Load(store);
    EXPECT_TRUE(state.ExtendedBorders);
    EXPECT_TRUE(state.Minimizing);
    EXPECT_EQ(state.WindowState, "wsNormal");
    state.ExtendedBorders = false;
    state.Minimizing = false;
    state.Save(store);
    TMainFormState reread;
    reread.Load(store);
    EXPECT_TRUE(reread.ExtendedBorders);
    EXPECT_TRUE(reread.Minimizing);
}

// LoadRecentFiles with a limit of 2 keeps the first two of five entries, and the next Save leaves
// only Item0 and Item1 in the store.
TEST(MainFormStateTest, LoweredCountDropsRecentEntries) {
    TRecordingSettingsStore store;
    store.OpenKey("Recent Files");
    for (int i = 0; i < 5; ++i) {
        store.WriteValue("Recent Files", "Item" + std::to_string(i),
                         "/s/" + std::to_string(i) + ".sql");
    }
    TMainFormState state;
    state.Load(store);
    state.LoadRecentFiles(store, 2);
    EXPECT_EQ(state.RecentFiles.Files(), (TTexts{"/s/0.sql", "/s/1.sql"}));
    state.Save(store);
    EXPECT_EQ(store.ValueNames("Recent Files"), (TTexts{"Item0", "Item1"}));
}

// A denied key keeps its defaults even when it holds values, here Left 300, and is named once in
// SkippedKeys. Save adds Recent Files when that key is refused too, and does not list Main Form a
// second time.
TEST(MainFormStateTest, KeysThatCannotBeOpenedAreSkipped) {
    TRecordingSettingsStore store;
    store.OpenKey("Main Form");
    store.WriteValue("Main Form", "Left", 300);
    store.DenyKey("Main Form");
    store.DenyKey("Recent Files");
    TMainFormState state;
    state.Load(store);
    EXPECT_EQ(state.Left, 50);
    EXPECT_EQ(state.SkippedKeys(), (TTexts{"Main Form"}));
    state.Save(store);
    EXPECT_EQ(state.SkippedKeys(), (TTexts{"Main Form", "Recent Files"}));
}

}  // namespace
}  // namespace quillmark
