/*
 * Checks TSettingsKey over a memory store. Booleans are stored as dwords: they read true for any
 * non-zero number and are written as 1 or 0. A missing value gives the caller's default or the
 * layout default, and a value of the other type throws TSettingsError. A layout entry that belongs
 * to another key throws std::logic_error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "settings/MemorySettingsStore.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsKey.h"

namespace quillmark {
namespace {

TEST(SettingsKeyTest, BooleansAreDwordsAndAnyNonZeroOneIsTrue) {
    TMemorySettingsStore store;
    auto key = TSettingsKey::Open(store, "Preferences\\Log");
    ASSERT_TRUE(key);
    const struct {
        int32_t stored;
        bool value;
    } cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}, {65536, true}};
    for (const auto& c : cases) {
        key->WriteInteger("LogEnable", c.stored);
        // The opposite of the expected result is passed as the default, so a read that fell back
        // to it would fail.
        EXPECT_EQ(key->ReadBool("LogEnable", !c.value), c.value) << c.stored;
    }
    key->WriteBool("SaveError", true);
    key->WriteBool("LogEnable", false);
    EXPECT_EQ(store.ReadValue("Preferences\\Log", "SaveError"), TSettingsValue(1));
    EXPECT_EQ(store.ReadValue("Preferences\\Log", "LogEnable"), TSettingsValue(0));
}

TEST(SettingsKeyTest, MissingValuesGiveTheDefaultAndOtherTypesAnError) {
    TMemorySettingsStore store;
    auto key = TSettingsKey::Open(store, "Preferences\\Script");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadInteger("CharWidth", 7), 7);
    EXPECT_TRUE(key->ReadBool("AutoCompile", true));
    EXPECT_EQ(key->ReadString("ScriptDirectory", "dir"), "dir");
    EXPECT_EQ(key->Read(registry::MaxRowCount), 50000);
    // Reads that fall back to a default write nothing, so the key still holds no values.
    EXPECT_TRUE(store.ValueNames("Preferences\\Script").empty());

    key->WriteString("CharWidth", "1000");
    key->WriteInteger("ScriptDirectory", 0);
    EXPECT_THROW(key->ReadInteger("CharWidth", 0), TSettingsError);
    EXPECT_THROW(key->ReadBool("CharWidth", false), TSettingsError);
    EXPECT_THROW(key->ReadString("ScriptDirectory", ""), TSettingsError);
}

TEST(SettingsKeyTest, ALayoutValueMustBelongToTheOpenKey) {
    TMemorySettingsStore store;
    // The key is opened in other letter case, yet CharWidth from the Script layout is accepted, so
    // layout keys match regardless of case.
    auto key = TSettingsKey::Open(store, "preferences\\SCRIPT");
    ASSERT_TRUE(key);
    key->Write(registry::CharWidth, 80);
    EXPECT_EQ(key->Read(registry::CharWidth), 80);
    EXPECT_THROW(key->Read(registry::LogName), std::logic_error);
    EXPECT_THROW(key->Write(registry::RecentFilesCount, 1), std::logic_error);
}

}  // namespace
}  // namespace quillmark
