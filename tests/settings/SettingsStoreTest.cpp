// What every settings store does: the in-memory one and the one on QSettings
// with an INI file (reopened from the file where a test reads back).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "TempDirectory.h"
#include "base/Cp1251.h"
#include "settings/MemorySettingsStore.h"
#include "settings/qt/QtSettingsStore.h"

namespace quillmark {
namespace {

using testing::UnorderedElementsAre;

enum class TStoreKind { Memory, IniFile };

// Lets gtest print the parameter by name in failure messages.
void PrintTo(TStoreKind kind, std::ostream* out) {
    *out << (kind == TStoreKind::Memory ? "memory" : "INI file");
}

class SettingsStoreTest : public testing::TestWithParam<TStoreKind> {
protected:
    // Calling Reopen in the constructor makes the store before any test body runs.
    SettingsStoreTest() { Reopen(); }

    TSettingsStore& Store() { return *store_; }

    // The INI store is dropped (which writes nothing more) and made again from
    // a copy of its file under a new name, which QSettings has not seen and so
    // must parse; the memory store stays as it is.
    TSettingsStore& Reopen() {
        // Traced: the first call finds no settings0.ini, copies nothing and opens settings1.ini,
        // which does not exist yet. The next call copies settings1.ini to settings2.ini and opens
        // that copy. The old store is reset first, so it is gone before its file is duplicated.
        if (GetParam() == TStoreKind::IniFile) {
            store_.reset();
            const auto previous =
                directory_.Path() / ("settings" + std::to_string(fileCount_) + ".ini");
            const auto next =
                directory_.Path() / ("settings" + std::to_string(++fileCount_) + ".ini");
            if (std::filesystem::exists(previous)) {
                std::filesystem::copy_file(previous, next);
            }
            store_ = std::make_unique<TQtSettingsStore>(next);
        } else if (!store_) {
            store_ = std::make_unique<TMemorySettingsStore>();
        }
        return *store_;
    }

    // Opens and closes around the write, as Settings does. ASSERT_TRUE in this helper returns from
    // the helper only, so the test goes on after a failed open.
    void Write(std::string_view key, std::string_view name, const TSettingsValue& value) {
        ASSERT_TRUE(Store().OpenKey(key));
        Store().WriteValue(key, name, value);
        Store().CloseKey(key);
    }

private:
    TTempDirectory directory_;
    int fileCount_ = 0;
    std::unique_ptr<TSettingsStore> store_;
};

// Text that looks like a number, or like the dword: form, must come back as text, so the INI form
// has to tell them apart. The root key "" and blanks, quotes, =, ; and # must also survive.
TEST_P(SettingsStoreTest, ValuesKeepTheirTypeAndText) {
    const struct {
        const char* key;
        const char* name;
        TSettingsValue value;
    } cases[] = {
        {"Preferences\\Script", "CharWidth", 1000},
        {"Preferences\\Script", "MaxRowCount", std::numeric_limits<int32_t>::max()},
        {"Preferences\\Script", "Lowest", std::numeric_limits<int32_t>::min()},
        {"Preferences\\Script", "Zero", 0},
        {"Preferences\\Script", "Digits", "1000"},
        {"Preferences\\Script", "DwordText", "dword:5"},
        {"Preferences\\Script", "Empty", ""},
        {"Preferences\\Script", "ScriptDirectory", "C:\\Скрипты\\Релиз 5\\"_cp},
        {"Preferences\\Security", "CriticalObjects", "HR.*\r\nSCOTT.EMP\r\n"},
        {"Preferences\\Log", "LogName", "  \"журнал\" = ;x\t#\x01 "_cp},
        {"Last Logon", "UserName", "ЁЖИК_ёжик"_cp},
        {"", "AtTheRoot", "root"},
    };
    for (const auto& c : cases) {
        Write(c.key, c.name, c.value);
    }
    Reopen();
    for (const auto& c : cases) {
        EXPECT_EQ(Store().ReadValue(c.key, c.name), c.value) << c.key << '\\' << c.name;
    }
    // Writing text over an integer value changes its type to text.
    Write("Preferences\\Script", "CharWidth", "wide");
    EXPECT_EQ(Reopen().ReadValue("Preferences\\Script", "CharWidth"), TSettingsValue("wide"));
}

// No Reopen here: these reads go to the live store.
TEST_P(SettingsStoreTest, MissingKeysAndValuesReadAsNothing) {
    Write("Preferences\\Log", "LogEnable", 1);
    EXPECT_EQ(Store().ReadValue("Preferences\\Log", "LogName"), std::nullopt);
    EXPECT_EQ(Store().ReadValue("Preferences\\Script", "CharWidth"), std::nullopt);
    EXPECT_TRUE(Store().ValueNames("Preferences\\Script").empty());
    EXPECT_TRUE(Store().SubKeys("Preferences\\Log").empty());
}

// Only direct children are listed: General shows User Interface but not AnimEffects, and the root
// lists AtTheRoot as a value name, not as a key.
TEST_P(SettingsStoreTest, SubKeysAndValueNamesAreTheDirectChildren) {
    Write("Preferences\\General", "RecentFilesCount", 5);
    Write("Preferences\\General\\User Interface\\AnimEffects", "Minimizing", 0);
    Write("Preferences\\Script", "CharWidth", 80);
    Write("Preferences\\Script", "ScriptDirectory", "D:\\");
    Write("Main Form", "Left", 50);
    Write("", "AtTheRoot", 1);
    Reopen();
    EXPECT_THAT(Store().SubKeys(""), UnorderedElementsAre("Preferences", "Main Form"));
    EXPECT_THAT(Store().SubKeys("Preferences"), UnorderedElementsAre("General", "Script"));
    EXPECT_THAT(Store().SubKeys("Preferences\\General"), UnorderedElementsAre("User Interface"));
    EXPECT_THAT(Store().ValueNames("Preferences\\Script"),
                UnorderedElementsAre("CharWidth", "ScriptDirectory"));
    EXPECT_THAT(Store().ValueNames(""), UnorderedElementsAre("AtTheRoot"));
}

// Recent Files 2 and Recent share a prefix with Recent Files and must survive its deletion.
// Deleting a key that does not exist raises nothing. Deleting Main Form\dbgLog leaves Main Form's
// own value but no sub keys.
TEST_P(SettingsStoreTest, DeleteKeyRemovesItsValuesAndSubKeysButNoNeighbour) {
    Write("Recent Files", "Item0", "a.sql");
    Write("Recent Files\\Old", "Item0", "b.sql");
    Write("Recent Files 2", "Item0", "c.sql");
    Write("Recent", "Item0", "d.sql");
    Write("Main Form", "Left", 10);
    Write("Main Form\\dbgLog\\Filter", "Active", 1);

    Store().DeleteKey("Recent Files");
    Store().DeleteKey("Main Form\\dbgLog");
    Store().DeleteKey("No Such Key");
    Reopen();
    EXPECT_THAT(Store().SubKeys(""), UnorderedElementsAre("Recent Files 2", "Recent", "Main Form"));
    EXPECT_EQ(Store().ReadValue("Recent Files", "Item0"), std::nullopt);
    EXPECT_EQ(Store().ReadValue("Recent Files\\Old", "Item0"), std::nullopt);
    EXPECT_EQ(Store().ReadValue("Recent Files 2", "Item0"), TSettingsValue("c.sql"));
    EXPECT_EQ(Store().ReadValue("Recent", "Item0"), TSettingsValue("d.sql"));
    EXPECT_EQ(Store().ReadValue("Main Form", "Left"), TSettingsValue(10));
    EXPECT_TRUE(Store().SubKeys("Main Form").empty());
}

// The name lambda gives the test names Memory and IniFile.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest,
                         testing::Values(TStoreKind::Memory, TStoreKind::IniFile),
                         [](const testing::TestParamInfo<TStoreKind>& info) {
                             return info.param == TStoreKind::Memory ? "Memory" : "IniFile";
                         });

}  // namespace
}  // namespace quillmark
