// The journal page's logic over temporary files and the scripted session.
#include "app/JournalViewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "settings/MemorySettingsStore.h"
#include "settings/RegistryLayout.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

// The columns the scripted journal table answers with; the numbers are the field sizes, with 0 for
// the date.
const std::vector<TColumnInfo> kJournalColumns = {
    {"TIMESTAMP", ftDate, 0},  {"OWNER", ftString, 30},    {"OBJECT_NAME", ftString, 128},
    {"COMMAND", ftString, 61}, {"USERNAME", ftString, 30}, {"FILENAME", ftString, 150},
};

// A day after which the update time reads the same in every run.
TVlDateTime FixedNow() {
    using namespace std::chrono;
    // Shown in the update caption as "14.12.2026 10:20:30".
    return local_days{2026y / 12 / 14} + hours(10) + minutes(20) + seconds(30);
}

class JournalViewerTest : public DataModuleTest {
protected:
    // The viewer works on the data module's journal dataset and filter, the in-memory settings
    // store and the recording UI. store_ is declared before viewer_, so the store exists when its
    // reference is taken. Replacing Now fixes the update time.
    JournalViewerTest() : viewer_(Dm().odsLog(), Dm().sqlfLog(), store_, ui_) {
        viewer_.Now = FixedNow;
    }

    // OpenLog reads the format and name from the viewer's fields, so both are set before it is
    // called.
    void Open(const std::string& format, const std::string& name) {
        viewer_.OpenedLogFormat = format;
        viewer_.OpenedLogName = name;
        viewer_.OpenLog();
    }

    // Binary mode writes the bytes unchanged, so CRLF and LF cases reach the viewer as given. The
    // temporary stream is flushed and closed before the path is returned.
    std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
        const auto path = folder_.Path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The table QM.JOURNAL answers with Count rows, and its count with Count.
    void JournalTable(int count) {
        // The count query is matched by its "SELECT COUNT(*) FROM (\n ... \n)" wrapper around a
        // statement on QM.JOURNAL.
        Session()
            .OnMatching("SELECT COUNT\\(\\*\\) FROM \\(\n[\\s\\S]*FROM QM\\.JOURNAL[\\s\\S]*\n\\)")
            .Columns({{"COUNT(*)", ftInteger, 0}})
            .Row({static_cast<int64_t>(count)});
        // Any other statement on QM.JOURNAL gets count rows, whose timestamps differ by their
        // seconds, 0 to count-1.
        TScriptedReply& reply =
            Session().OnMatching("[\\s\\S]*FROM QM\\.JOURNAL[\\s\\S]*").Columns(kJournalColumns);
        for (int i = 0; i < count; ++i) {
            reply.Row({TOracleDate{2026, 12, 14, 9, 0, i}, "SCOTT", "EMP", "ALTER TABLE emp",
                       "SCOTT", "a.sql"});
        }
    }

    void StoreActiveTimeFilter() {
        // An active time condition on TIMESTAMP under the journal filter's key, for the viewer to
        // load when it opens a table journal.
        const std::string key = std::string(registry::LogFilterKey) + "\\TimeCondition";
        store_.OpenKey(key);
        store_.WriteValue(key, "FieldName", std::string("TIMESTAMP"));
        store_.WriteValue(key, "Active", 1);
    }

    std::vector<std::string> JournalStatements() const {
        std::vector<std::string> found;
        // Keeps only statements that mention JOURNAL, leaving out anything else the session ran.
        for (const std::string& sql : StatementsRun()) {
            if (sql.find("JOURNAL") != std::string::npos) {
                found.push_back(sql);
            }
        }
        return found;
    }

    // The page's captions are Windows-1251, so they are converted before being compared with UTF-8
    // literals.
    std::string Text(const std::string& bytes) const { return Cp1251ToUtf8(bytes); }

    TMemorySettingsStore store_;
    TJournalViewer viewer_;
};

// Before any open, the captions carry no values and the name caption ends in two blanks. The grid
// is visible, every action is off, and the data module holds the stock journal statement with
// TIMESTAMP as the time field.
TEST_F(JournalViewerTest, StartsWithTheDesignCaptionsAndNothingEnabled) {
    const TJournalPageState& state = viewer_.State();
    EXPECT_EQ(Text(state.RowCountText), "Строк:");
    EXPECT_EQ(Text(state.UpdateTimeText), "Обновлено:");
    EXPECT_EQ(Text(state.FilterText), "Фильтр:");
    EXPECT_EQ(Text(state.NameText), "Журнал:  ");
    EXPECT_TRUE(state.GridVisible);
    EXPECT_FALSE(state.RefreshEnabled || state.TimeFilterEnabled || state.SimpleFilterEnabled ||
                 viewer_.DisableSimpleFilterEnabled());
    EXPECT_EQ(Dm().odsLog().SQLLines(), JournalLogSql());
    EXPECT_EQ(Dm().sqlfLog().TimeCondition().FieldName(), "TIMESTAMP");
}

// A name of only blanks and a tab is refused with an error box, and the page keeps its starting
// state.
TEST_F(JournalViewerTest, ABlankNameIsRefusedAndChangesNothing) {
    Open("txt", "  \t");
    EXPECT_EQ(ui_.Errors(),
              (std::vector<std::string>{"Quillmark for Oracle | Не задано имя журнала"}));
    EXPECT_EQ(Text(viewer_.State().NameText), "Журнал:  ");
    EXPECT_TRUE(viewer_.State().GridVisible);
    EXPECT_FALSE(viewer_.State().RefreshEnabled);
}

// A file journal hides the grid and shows its raw lines. CRLF and LF both split lines, and a
// trailing line end adds no empty line. The last line is selected: three lines give index 2. Only
// Refresh is enabled.
TEST_F(JournalViewerTest, AFileJournalIsShownAsItsRawLinesWithTheLastSelected) {
    const struct {
        std::string format;
        std::string bytes;
        TStringList lines;
    } cases[] = {
        {"txt",
         "14.12.2026 09:00:00 SCOTT\r\n  EMP\r\nlast\r\n",
         {"14.12.2026 09:00:00 SCOTT", "  EMP", "last"}},
        {"XML",
         "<?xml version=\"1.0\"?>\n<Log>\n  <Record Owner=\"SCOTT\"/>\n</Log>\n",
         {"<?xml version=\"1.0\"?>", "<Log>", "  <Record Owner=\"SCOTT\"/>", "</Log>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto path = WriteFile("journal." + c.format, c.bytes);
        Open(c.format, path.string());
        const TJournalPageState& state = viewer_.State();
        EXPECT_FALSE(state.GridVisible);
        EXPECT_EQ(state.Lines, c.lines);
        EXPECT_EQ(state.SelectedLine, static_cast<int>(c.lines.size()) - 1);
        EXPECT_EQ(Text(state.RowCountText), "Строк: " + std::to_string(c.lines.size()));
        EXPECT_EQ(Text(state.UpdateTimeText), "Обновлено: 14.12.2026 10:20:30");
        EXPECT_EQ(Text(state.NameText), "Журнал: " + path.string());
        EXPECT_TRUE(state.RefreshEnabled);
        EXPECT_FALSE(state.TimeFilterEnabled || state.SimpleFilterEnabled ||
                     state.DisableSimpleFilterEnabled);
    }
    EXPECT_TRUE(ui_.Errors().empty());
    // Two opens, one wait cursor each, and each is released, so the depth is back to 0.
    EXPECT_EQ(ui_.WaitCursorUses, 2);
    EXPECT_EQ(ui_.WaitCursorDepth, 0);
}

TEST_F(JournalViewerTest, RefreshRereadsTheFileAsItIsNow) {
    const auto path = WriteFile("journal.log", "one\n");
    Open("txt", path.string());
    // Appends to the file after it was opened, so only a reread from disk can show "two".
    std::ofstream(path, std::ios::binary | std::ios::app) << "two\n";
    viewer_.RefreshLog();
    EXPECT_EQ(viewer_.State().Lines, (TStringList{"one", "two"}));
    EXPECT_EQ(Text(viewer_.State().RowCountText), "Строк: 2");
}

TEST_F(JournalViewerTest, ARelativeFileNameIsReadFromTheDataDirectory) {
    WriteFile("deploy.log", "one\n");
    // A relative name is resolved against DataDirectory, yet the name caption shows it as typed.
    viewer_.DataDirectory = folder_.Path();
    Open("txt", "deploy.log");
    EXPECT_TRUE(ui_.Errors().empty());
    EXPECT_EQ(viewer_.State().Lines, (TStringList{"one"}));
    EXPECT_EQ(Text(viewer_.State().NameText), "Журнал: deploy.log");
}

// A missing file raises an error box, yet the name is kept and Refresh stays on, so the file can
// be read once it appears. No lines gives selection -1 and a bare count caption.
TEST_F(JournalViewerTest, AMissingFileIsReportedYetNamedAndRefreshable) {
    const auto path = folder_.Path() / "absent.log";
    Open("txt", path.string());
    EXPECT_EQ(ui_.Errors(),
              (std::vector<std::string>{"Quillmark for Oracle | Файл журнала не найден"}));
    const TJournalPageState& state = viewer_.State();
    EXPECT_TRUE(state.Lines.empty());
    EXPECT_EQ(state.SelectedLine, -1);
    EXPECT_EQ(Text(state.RowCountText), "Строк:");
    EXPECT_EQ(Text(state.NameText), "Журнал: " + path.string());
    EXPECT_TRUE(state.RefreshEnabled);
}

TEST_F(JournalViewerTest, ATableJournalOpensThroughTheStoredFilterAndCountsEveryRow) {
    StoreActiveTimeFilter();
    // With a read-ahead of 10 over 30 rows, the dataset fetches 10 while the caption shows 30, so
    // the count can only come from the server's COUNT(*).
    JournalTable(30);  // more than one fetch
    Dm().odsLog().SetReadAhead(10);
    int fits = 0;
    viewer_.AfterLogOpen = [&fits] { ++fits; };
    Open("db", "QM.JOURNAL");
    const TJournalPageState& state = viewer_.State();
    EXPECT_TRUE(ui_.Errors().empty());
    EXPECT_TRUE(state.GridVisible);
    EXPECT_TRUE(state.RefreshEnabled && state.TimeFilterEnabled && state.SimpleFilterEnabled);
    EXPECT_FALSE(viewer_.DisableSimpleFilterEnabled());
    EXPECT_EQ(Text(state.RowCountText), "Строк: 30");
    EXPECT_EQ(Text(state.FilterText), "Фильтр: Вкл.");
    EXPECT_EQ(Text(state.NameText), "Журнал: QM.JOURNAL");
    EXPECT_EQ(Text(state.UpdateTimeText), "Обновлено: 14.12.2026 10:20:30");
    EXPECT_EQ(fits, 1);
    // The rows are counted by the server, over the filtered statement with
    // its binds; the grid has fetched only its first rows.
    EXPECT_EQ(Dm().odsLog().RecordCount(), 10);
    const std::vector<std::string> run = JournalStatements();
    ASSERT_EQ(run.size(), 2u);
    // The table name appears on the statement's FROM line, and the stored time condition is in its
    // WHERE clause.
    EXPECT_NE(run[0].find("    FROM QM.JOURNAL\n"), std::string::npos) << run[0];
    EXPECT_NE(run[0].find("TIMESTAMP BETWEEN :begin_time AND :end_time"), std::string::npos)
        << run[0];
    // The count wraps the journal statement word for word.
    EXPECT_EQ(run[1], "SELECT COUNT(*) FROM (\n" + run[0] + "\n)");
    // The last statement run is the count and the one before it the journal query; both bind the
    // same begin_time.
    const TExecutedStatement& counted = Session().Executed().back();
    EXPECT_EQ(counted.Bind("begin_time"),
              Session().Executed()[Session().Executed().size() - 2].Bind("begin_time"));

    // Refresh runs the query and its count again, and calls AfterLogOpen once more.
    viewer_.RefreshLog();
    EXPECT_EQ(JournalStatements().size(), 4u);
    EXPECT_EQ(fits, 2);
}

TEST_F(JournalViewerTest, ReopeningATableJournalDoesNotAddTheStoredConditionsAgain) {
    {
        // Saves a filter holding one OWNER = SCOTT condition under the journal filter's key.
        TOracleDataSet dataSet;
        dataSet.SetSQLLines(JournalLogSql());
        TVlSQLFilter stored(ui_);
        stored.SetDataSet(&dataSet);
        stored.ComplexCondition().Conditions().Add().Predicates.push_back(
            {"OWNER", TVlFieldType(ftString), oEqually, "SCOTT"});
        stored.SetActive(true);
        stored.SaveToRegistry(store_, registry::LogFilterKey);
    }
    // A fixed condition is already on the live filter before the first open.
    Dm().sqlfLog().ComplexCondition().Conditions().Add().Fixed = true;
    JournalTable(1);
    Open("db", "QM.JOURNAL");
    // Opening twice must still leave two conditions: the fixed one and a single copy of the stored
    // one.
    Open("db", "QM.JOURNAL");
    const TVlConditions& conditions = Dm().sqlfLog().ComplexCondition().Conditions();
    ASSERT_EQ(conditions.Count(), 2);
    EXPECT_TRUE(conditions.Item(0).Fixed) << "a fixed condition stays";
    EXPECT_EQ(conditions.Item(1).Predicates.size(), 1u);
    EXPECT_EQ(Text(viewer_.State().FilterText), "Фильтр: Выкл.");
}

TEST_F(JournalViewerTest, ATableNameThatIsNotAnOracleNameNeverReachesTheSession) {
    // A WHERE clause, a semicolon, three parts and a leading digit are each refused with an error
    // that quotes the name. Refresh refuses the name again, and the name caption still shows it.
    // No journal statement runs and the dataset stays closed.
    for (const std::string name : {"QM.JOURNAL WHERE 1=1", "dual; drop table t", "a.b.c", "1LOG"}) {
        SCOPED_TRACE(name);
        // Events are cleared, so each name's errors are counted from zero.
        ui_.Events.clear();
        Open("db", name);
        ASSERT_EQ(ui_.Errors().size(), 1u);
        EXPECT_EQ(ui_.Errors()[0],
                  "Quillmark for Oracle | Недопустимое имя таблицы журнала: \"" + name + "\"");
        viewer_.RefreshLog();
        EXPECT_EQ(ui_.Errors().size(), 2u) << "refresh refuses it too";
        EXPECT_EQ(Text(viewer_.State().NameText), "Журнал: " + name);
    }
    EXPECT_TRUE(JournalStatements().empty());
    EXPECT_FALSE(Dm().odsLog().Active());
}

TEST_F(JournalViewerTest, AnOracleErrorLeavesTheRefreshActionAsItWas) {
    // Any statement on QM.MISSING fails with ORA-00942.
    Session()
        .OnMatching("[\\s\\S]*FROM QM\\.MISSING[\\s\\S]*")
        .Error("ORA-00942: table or view does not exist", 942);
    // Refresh keeps its earlier state: off if nothing was opened before, on after a table journal
    // opened. Either way the count caption is cleared, the new name is shown, the error box is
    // titled "Ошибка Oracle" and the dataset is closed.
    for (const bool openedBefore : {false, true}) {
        SCOPED_TRACE(openedBefore);
        if (openedBefore) {
            JournalTable(1);
            Open("db", "QM.JOURNAL");
            ASSERT_TRUE(viewer_.State().RefreshEnabled);
        }
        ui_.Events.clear();
        Open("db", "QM.MISSING");
        EXPECT_EQ(
            ui_.Errors(),
            (std::vector<std::string>{"Ошибка Oracle | ORA-00942: table or view does not exist"}));
        EXPECT_EQ(viewer_.State().RefreshEnabled, openedBefore);
        EXPECT_EQ(Text(viewer_.State().RowCountText), "Строк:");
        EXPECT_EQ(Text(viewer_.State().NameText), "Журнал: QM.MISSING");
        EXPECT_FALSE(Dm().odsLog().Active());
    }
}

TEST_F(JournalViewerTest, FormatCodesFollowTheDialogItems) {
    const struct {
        int index;
        std::string code;
    } cases[] = {{0, "txt"}, {1, "xml"}, {2, "db"}, {-1, ""}, {3, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(JournalFormatCode(c.index), c.code) << c.index;
    }
    // JournalFormatIndex ignores case and gives -1 for a code it does not know.
    EXPECT_EQ(JournalFormatIndex("DB"), 2);
    EXPECT_EQ(JournalFormatIndex("Xml"), 1);
    EXPECT_EQ(JournalFormatIndex("csv"), -1);
}

}  // namespace
}  // namespace quillmark
