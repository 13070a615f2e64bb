// The preferences dialog's values and apply, and the critical-objects list.
#include "app/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CriticalObjectList.h"
#include "app/MainFormState.h"
#include "tests/app/DataModuleFixture.h"
#include "tests/settings/RecordingSettingsStore.h"

namespace quillmark {
namespace {

// The fixture supplies settings_, folder_ and Dm(). Writes keeps only the store events that begin
// with "write " (rfind at position 0 tests for the prefix) and strips those six characters,
// leaving just the key path.
class PreferencesTest : public DataModuleTest {
protected:
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& event : store_.Events) {
            if (event.rfind("write ", 0) == 0) {
                writes.push_back(event.substr(6));
            }
        }
        return writes;
    }

    // Records each store call as a text event, which the tests use to check what was written and
    // in which order.
    TRecordingSettingsStore store_;
    TMainFormState form_;
};

// LogFormat "DB" maps to LogFormatIndex 2. The constructor only reads the settings and the form
// state into Values: the store sees no call, and Apply stays disabled until Changed is called.
TEST_F(PreferencesTest, TheDialogOpensOnTheSettingsAndSkinOptions) {
    settings_.SetCharWidth(80);
    settings_.LogFormat = "DB";
    settings_.LogName = "QM.JOURNAL";
    settings_.CriticalObjects = "SCOTT.*\r\n";
    form_.Minimizing = true;
    const TPreferences preferences(settings_, form_, store_);
    EXPECT_EQ(preferences.Values.CharWidth, 80);
    EXPECT_EQ(preferences.Values.LogFormatIndex, 2);
    EXPECT_EQ(preferences.Values.LogName, "QM.JOURNAL");
    EXPECT_EQ(preferences.Values.CriticalObjects, "SCOTT.*\r\n");
    EXPECT_TRUE(preferences.Values.Minimizing);
    EXPECT_FALSE(preferences.Values.ExtendedBorders);
    EXPECT_FALSE(preferences.ApplyEnabled());
    EXPECT_TRUE(store_.Events.empty());
}

// Ok without a prior Changed does not apply anything, so the store sees no call.
TEST_F(PreferencesTest, OkOnAnUntouchedDialogWritesNothing) {
    TPreferences preferences(settings_, form_, store_);
    preferences.Ok();
    EXPECT_TRUE(store_.Events.empty());
}

// Each wrapped setter records how many store events had happened when it ran. Both report 0, so
// the script limits are set before anything is saved. The last two writes are ExtendedBorders and
// then Minimizing, so the skin options come after the settings.
TEST_F(PreferencesTest, ApplySetsTheLimitsOfTheScriptThenSavesThenTheSkin) {
    TPreferences preferences(settings_, form_, store_);
    std::vector<std::string> setters;
    const auto charWidthSet = settings_.OnCharWidthSet;
    // The previous handler is saved and then called from the wrapper, so the real effect still
    // takes place, which is why Dm().Script().CharWidth becomes 120.
    settings_.OnCharWidthSet = [&](int32_t value) {
        setters.push_back("CharWidth, " + std::to_string(store_.Events.size()) + " store calls");
        charWidthSet(value);
    };
    const auto maxRowCountSet = settings_.OnMaxRowCountSet;
    settings_.OnMaxRowCountSet = [&](int32_t value) {
        setters.push_back("MaxRowCount, " + std::to_string(store_.Events.size()) + " store calls");
        maxRowCountSet(value);
    };
    TPreferencesValues& values = preferences.Values;
    values.CharWidth = 120;
    values.MaxRowCount = 300;
    values.BackupDirectory = "/srv/backup/";
    values.LogEnable = false;  // format and name are saved all the same
    // Format index 1 is saved as LogFormat "xml", as the checks below show.
    values.LogFormatIndex = 1;
    values.LogName = "deploy.xml";
    values.ExtendedBorders = true;
    preferences.Changed();
    preferences.Ok();

    EXPECT_EQ(setters,
              (std::vector<std::string>{"CharWidth, 0 store calls", "MaxRowCount, 0 store calls"}));
    EXPECT_EQ(Dm().Script().CharWidth, 120);
    EXPECT_EQ(Dm().Script().MaxRowCount, 300);
    EXPECT_EQ(settings_.BackupDirectory, "/srv/backup/");
    EXPECT_EQ(settings_.LogFormat, "xml");
    EXPECT_EQ(settings_.LogName, "deploy.xml");
    EXPECT_TRUE(form_.ExtendedBorders);
    EXPECT_FALSE(preferences.ApplyEnabled());

    const std::vector<std::string> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2], "Preferences\\General\\User Interface\\ExtendedBorders");
    EXPECT_EQ(writes.back(), "Preferences\\General\\User Interface\\AnimEffects\\Minimizing");
    for (const char* saved :
         {"Preferences\\Script\\BackupDirectory", "Preferences\\Log\\LogName"}) {
        EXPECT_NE(std::find(writes.begin(), writes.end(), saved), writes.end()) << saved;
    }
    // A second TSettings with another path, loaded from the same store, shows that the values
    // reached the store and not just the in-memory settings_.
    TSettings reread((folder_.Path() / "other").string());
    reread.Load(store_);
    EXPECT_EQ(reread.BackupDirectory, "/srv/backup/");
    EXPECT_EQ(reread.LogFormat, "xml");
    EXPECT_FALSE(reread.LogEnable);

    // Applied once: a second OK with nothing changed writes nothing more.
    const std::size_t calls = store_.Events.size();
    preferences.Ok();
    EXPECT_EQ(store_.Events.size(), calls);
}

// A relative log name is resolved against DataDirectory, while an absolute error file name is
// returned as it is. Format index 2 yields an empty name. Every refusal message starts with
// "Нельзя записать файл " followed by the quoted name and ends with the problem text.
TEST_F(PreferencesTest, FileNamesAreShownAsFullPathsAndCheckedBeforeAnythingIsApplied) {
    TPreferences preferences(settings_, form_, store_);
    preferences.DataDirectory = folder_.Path();
    preferences.Values.LogName = "deploy.log";
    preferences.Values.LogFormatIndex = 0;
    preferences.Values.ErrorFileName = "/tmp/errors.err";
    EXPECT_EQ(preferences.ResolvedLogName(), (folder_.Path() / "deploy.log").string());
    EXPECT_EQ(preferences.ResolvedErrorFileName(), "/tmp/errors.err");
    preferences.Values.LogFormatIndex = 2;
    EXPECT_EQ(preferences.ResolvedLogName(), "") << "a table has no path";

    const std::string missing = (folder_.Path() / "missing").string();
    const struct {
        bool logEnable;
        int format;
        std::string logName;
        bool saveError;
        std::string errorFile;
        std::string problem;  // empty: applied
    } cases[] = {
        {true, 0, "missing/deploy.log", false, "", "нет каталога \"" + missing + "\""},
        {true, 1, "", true, ".", "это каталог"},
        {false, 1, "", true, "", "имя не задано"},
        {false, 0, "missing/deploy.log", false, "missing/e.err", ""},
        {true, 2, "missing.deploy_log", true, "errors.err", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logName + " " + c.errorFile);
        preferences.Values.LogEnable = c.logEnable;
        preferences.Values.LogFormatIndex = c.format;
        preferences.Values.LogName = c.logName;
        preferences.Values.SaveError = c.saveError;
        preferences.Values.ErrorFileName = c.errorFile;
        preferences.Changed();
        // The events are cleared here, so a refused Ok can be shown to have written nothing at
        // all.
        store_.Events.clear();
        if (c.problem.empty()) {
            preferences.Ok();
            EXPECT_EQ(settings_.LogName, c.logName);
            EXPECT_FALSE(preferences.ApplyEnabled());
            continue;
        }
        const std::string before = settings_.LogName;
        try {
            preferences.Ok();
            ADD_FAILURE() << "applied";
        } catch (const std::runtime_error& error) {
            // what() holds CP1251 text and is converted before it is compared with the UTF-8
            // literals.
            const std::string text = Cp1251ToUtf8(error.what());
            EXPECT_EQ(text.substr(0, text.find('"')), "Нельзя записать файл ");
            EXPECT_EQ(text.substr(text.size() - c.problem.size()), c.problem) << text;
        }
        // A refused Ok leaves the store, settings_ and the pending Apply untouched.
        EXPECT_TRUE(store_.Events.empty());
        EXPECT_EQ(settings_.LogName, before);
        EXPECT_TRUE(preferences.ApplyEnabled()) << "still to be applied";
    }
}

// Entries are split on CRLF, and the trailing CRLF adds no empty entry. Lookup is
// case-insensitive, Cyrillic included, and compares whole entries, so "SCOTT.EM" finds nothing and
// an empty text returns -1. Add returns the index of an entry it finds, or appends the text as
// typed and returns the new index. Join ends every entry with CRLF and gives "" for an empty list.
TEST(CriticalObjectListTest, SplitFindAddAndJoin) {
    const std::vector<std::string> entries =
        SplitCriticalObjects("SCOTT.EMP\r\nhr.*\r\nСКОТТ.ТАБ\r\n"_cp);
    EXPECT_EQ(entries, (std::vector<std::string>{"SCOTT.EMP", "hr.*", "СКОТТ.ТАБ"_cp}));
    const struct {
        std::string text;
        int index;
    } lookups[] = {
        {"scott.emp", 0}, {"HR.*", 1}, {"скотт.таб"_cp, 2}, {"SCOTT.EM", -1}, {"", -1},
    };
    for (const auto& l : lookups) {
        EXPECT_EQ(FindCriticalObject(entries, l.text), l.index) << l.text;
    }

    std::vector<std::string> edited = entries;
    EXPECT_EQ(AddCriticalObject(edited, "HR.*"), 1) << "found, not added";
    EXPECT_EQ(AddCriticalObject(edited, "sys.obj$"), 3);
    EXPECT_EQ(edited.back(), "sys.obj$") << "added as typed";
    EXPECT_EQ(JoinCriticalObjects(edited), "SCOTT.EMP\r\nhr.*\r\nСКОТТ.ТАБ\r\nsys.obj$\r\n"_cp);
    EXPECT_EQ(JoinCriticalObjects({}), "");
    EXPECT_TRUE(SplitCriticalObjects("").empty());
}

}  // namespace
}  // namespace quillmark
