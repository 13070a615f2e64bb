// The journal page in the window: a file journal in the list, its errors,
// and a table journal in the grid behind its filter.
#include "tests/gui/JournalPageTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/JournalViewer.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/FilterDialogs.h"
#include "app/gui/JournalPage.h"
#include "app/gui/ScriptEditor.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleQuery.h"
#include "settings/Settings.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {
namespace {

// Creates the table a table-format journal is read from. Its fourth column, command (index 3), is
// the one GridRowOf matches and the simple filter dialog shows as "Команда".
const char* const kJournalTable =
    "CREATE TABLE qm_journal (timestamp DATE, owner VARCHAR2(30), object_name VARCHAR2(128),\n"
    "  command VARCHAR2(61), username VARCHAR2(30), filename VARCHAR2(150));\n";

// Runs the script through the Run action, the same path as the user's command. Callers check
// results straight after, so they rely on the run having finished when trigger returns.
void RunScript(TMainForm& form, const QString& script) {
    form.Editor().setText(script);
    form.Actions().actRun->trigger();
}

// Opens the simple filter dialog with F7's action; Choose sets its controls
// before "Применить".
void ApplySimpleFilterDialog(TJournalPage& page,
                             const std::function<void(TSimpleFilterDialog&)>& choose) {
    // The dialog is modal, so the trigger at the end blocks in the dialog's event loop. This
    // zero-delay timer fires inside that loop, finds the dialog as the active modal widget, lets
    // Choose set its controls and accepts it.
    QTimer::singleShot(0, [&choose] {
        auto* dialog = qobject_cast<TSimpleFilterDialog*>(QApplication::activeModalWidget());
        // Null when no modal widget is active or it is not a simple filter dialog; then nothing is
        // chosen or accepted.
        if (dialog == nullptr) {
            return;
        }
        choose(*dialog);
        dialog->accept();
    });
    page.Actions().actLogSimpleFilter->trigger();
}

// The grid's row whose "Команда" reads Command; -1 when none does.
int GridRowOf(TJournalPage& page, const QString& command) {
    const QAbstractItemModel& model = *page.Grid().model();
    for (int row = 0; row < model.rowCount(); ++row) {
        // Column 3 holds the full command text, e.g. "ROLLBACK;", so only an exact match counts.
        if (model.index(row, 3).data().toString() == command) {
            return row;
        }
    }
    return -1;
}

// Runs on the form's own session, so it also sees that session's uncommitted changes. It returns
// the first column as text, e.g. "0" for a COUNT(*) over an empty table.
QString ScalarOf(TMainForm& form, const std::string& sql) {
    TOracleQuery query(&form.Dm().Session());
    query.SetSQL(sql);
    query.Execute();
    return QString::fromStdString(query.Field(0).AsText());
}

}  // namespace

void TJournalPageTest::TextJournalListsItsLinesAndSelectsTheLast() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TJournalPage& page = form.JournalPage();
    const TJournalPageActions& actions = page.Actions();
    // Before any journal is open, only opening is possible; refresh has nothing to reread.
    QVERIFY(actions.actOpenLog->isEnabled());
    QVERIFY(!actions.actLogRefresh->isEnabled());

    // Windows-1251 bytes in the file, shown as read.
    const QString path = fixture.WriteFile(QStringLiteral("run.log"),
                                           "first\r\n\xc2\xf2\xee\xf0\xe0\xff\r\nthird\r\n");
    // A text journal fills the list view and leaves the grid hidden.
    form.OpenJournal(path, QStringLiteral("txt"));
    QVERIFY(fixture.Boxes().Calls.isEmpty());
    QVERIFY(page.List().isVisibleTo(&page));
    QVERIFY(!page.Grid().isVisibleTo(&page));
    QCOMPARE(
        page.Lines().stringList(),
        (QStringList{QStringLiteral("first"), QStringLiteral("Вторая"), QStringLiteral("third")}));
    // The last line is selected: row 2 of three.
    QCOMPARE(page.List().currentIndex().row(), 2);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 3"));
    QCOMPARE(page.Name().text(), QStringLiteral("Журнал: ") + path);
    // The time itself varies, so only the label's prefix is checked.
    QVERIFY(page.UpdateTime().text().startsWith(QStringLiteral("Обновлено: ")));
    QVERIFY(actions.actLogRefresh->isEnabled());
    // None of the filters applies to a text journal.
    QVERIFY(!actions.actLogTimeFilter->isEnabled());
    QVERIFY(!actions.actLogSimpleFilter->isEnabled());
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());

    // A line written since is there after a refresh, and selected.
    fixture.WriteFile(QStringLiteral("run.log"), "first\r\nsecond\r\nthird\r\nfourth\r\n");
    // Refresh rereads the same path: four lines now, and the selection moves to the new last row,
    // 3.
    actions.actLogRefresh->trigger();
    QCOMPARE(page.Lines().rowCount(), 4);
    QCOMPARE(page.List().currentIndex().row(), 3);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 4"));
}

// Each row gives a journal name, its format and the start of the one error box expected.
void TJournalPageTest::FileJournalErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("box");
    // Only spaces, so the name is blank once trimmed.
    QTest::newRow("blank name") << "  "
                                << "txt"
                                << "Не задано имя журнала";
    QTest::newRow("missing text file") << "missing.log"
                                       << "txt"
                                       << "Файл журнала не найден";
    QTest::newRow("missing XML file") << "missing.xml"
                                      << "xml"
                                      << "Файл журнала не найден";
    // The quote and comment marker make this unacceptable as a table name.
    QTest::newRow("table name with a quote") << "qm_log' --"
                                             << "db"
                                             << "Недопустимое имя таблицы журнала";
}

void TJournalPageTest::FileJournalErrors() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, box);
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    // A blank name is passed unchanged so the blank check is what fires. Other names become paths
    // under the fixture, where no such file has been written.
    const QString full = name.trimmed().isEmpty() ? name : fixture.Path(name);
    // A table name is passed bare, since it names a table, not a file.
    form.OpenJournal(format == QStringLiteral("db") ? name : full, format);
    QCOMPARE(fixture.Boxes().Calls.size(), 1);
    // startsWith lets the box text go on past the expected message; the full text is printed if it
    // doesn't match.
    QVERIFY2(fixture.Boxes().Calls[0].Text.startsWith(box),
             qPrintable(fixture.Boxes().Calls[0].Text));
    // A failed open leaves the list empty.
    QCOMPARE(form.JournalPage().Lines().rowCount(), 0);
}

void TJournalPageTest::TableJournalShowsTheGridWithItsFilter() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // Two journal rows: SCOTT stamped now and HR stamped 30 days back.
    form.Editor().setText(QStringLiteral(
        "CREATE TABLE qm_journal (timestamp DATE, owner VARCHAR2(30), object_name "
        "VARCHAR2(30),\n  command VARCHAR2(200), username VARCHAR2(30), filename "
        "VARCHAR2(200));\n"
        "INSERT INTO qm_journal VALUES (SYSDATE, 'SCOTT', 'EMP', 'ALTER TABLE emp', 'SCOTT', "
        "'a.sql');\n"
        "INSERT INTO qm_journal VALUES (SYSDATE - 30, 'HR', 'DEPT', 'DROP TABLE dept', 'HR', "
        "'b.sql');\n"
        "COMMIT;\n"));
    form.Actions().actRun->trigger();
    // Boxes from the script run are dropped so that only those from opening the journal are
    // checked.
    fixture.Boxes().Calls.clear();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The time condition on today only.
    TVlSQLFilter& filter = form.Dm().sqlfLog();
    // With the time condition active, the SCOTT row at SYSDATE passes and the HR row at SYSDATE -
    // 30 doesn't. That leaves one row, with SCOTT in column 1.
    filter.TimeCondition().SetFieldName(JournalTimeField);
    filter.TimeCondition().SetActive(true);
    form.OpenJournal(QStringLiteral("quillmark.qm_journal"), QStringLiteral("db"));
    QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
    TJournalPage& page = form.JournalPage();
    QVERIFY(page.Grid().isVisibleTo(&page));
    QVERIFY(!page.List().isVisibleTo(&page));
    QCOMPARE(page.Grid().model()->rowCount(), 1);
    QCOMPARE(page.Grid().model()->index(0, 1).data().toString(), QStringLiteral("SCOTT"));
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 1"));
    // The label reads "Вкл." while any condition is active.
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
    QCOMPARE(page.Name().text(), QStringLiteral("Журнал: quillmark.qm_journal"));
    const TJournalPageActions& actions = page.Actions();
    QVERIFY(actions.actLogRefresh->isEnabled());
    QVERIFY(actions.actLogTimeFilter->isEnabled());
    QVERIFY(actions.actLogSimpleFilter->isEnabled());
    // The disable action is enabled only while the simple condition is active.
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());

    // The time condition off: both rows after a refresh.
    filter.TimeCondition().SetActive(false);
    actions.actLogRefresh->trigger();
    // No condition active, so both rows come back and the label reads "Выкл.".
    QCOMPARE(page.Grid().model()->rowCount(), 2);
    QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 2"));
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Выкл."));

    // A simple condition on; F8 in the grid switches it off and rereads.
    filter.SimpleCondition().SetFieldName("OWNER");
    filter.SimpleCondition().SetValue("HR");
    filter.SimpleCondition().SetActive(true);
    actions.actLogRefresh->trigger();
    // OWNER = HR keeps only the HR row.
    QCOMPARE(page.Grid().model()->rowCount(), 1);
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
    QVERIFY(actions.actLogDisableSimpleFilter->isEnabled());
    // Page 5 is made current and the grid focused, so F8 reaches the grid.
    form.Pages().setCurrentWidget(form.Pages().widget(5));
    page.Grid().setFocus();
    QTest::keyClick(&page.Grid(), Qt::Key_F8);
    // F8 both clears the simple condition and rereads. With the time condition also off, both rows
    // return and the label reads "Выкл.".
    QVERIFY(!filter.SimpleCondition().Active());
    QCOMPARE(page.Grid().model()->rowCount(), 2);
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Выкл."));
    QVERIFY(!actions.actLogDisableSimpleFilter->isEnabled());
}

void TJournalPageTest::RunsJournalledShownFilteredAndRefreshedAfterASecondRun_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    // records() counts the page lines containing recordMark. The table form counts grid rows
    // instead, so its mark is empty.
    QTest::addColumn<QString>("recordMark");
    QTest::newRow("text") << "txt"
                          << "run.log"
                          << "QUILLMARK";
    QTest::newRow("XML") << "xml"
                         << "run.xml"
                         << "<row>";
    QTest::newRow("table") << "db"
                           << "qm_journal"
                           << "";
}

// A run journalled in each form, shown on the page, filtered where the form
// allows it (a table journal), and refreshed after a second run. The first
// run rolls back: its own rows go, its journal rows stay.
void TJournalPageTest::RunsJournalledShownFilteredAndRefreshedAfterASecondRun() {
    QFETCH(QString, format);
    QFETCH(QString, name);
    QFETCH(QString, recordMark);
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // The tables are created before logging is switched on, so this run leaves no journal entries.
    RunScript(form, QString::fromUtf8(kJournalTable) +
                        QStringLiteral("CREATE TABLE work_rows (n NUMBER);\n"));
    const bool table = format == QStringLiteral("db");
    // File formats need a full path under the fixture; a table is named bare.
    const QString logName = table ? name : fixture.Path(name);
    TSettings& settings = fixture.Settings();
    settings.LogEnable = true;
    settings.LogFormat = format.toStdString();
    settings.LogName = logName.toStdString();
    // The first run that is journalled. The insert is rolled back, so work_rows stays at 0 rows.
    RunScript(form, QStringLiteral("INSERT INTO work_rows VALUES (1);\nROLLBACK;\n"));
    QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
    QCOMPARE(ScalarOf(form, "SELECT COUNT(*) FROM work_rows"), QStringLiteral("0"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Pages().setCurrentWidget(form.Pages().widget(5));
    form.OpenJournal(logName, format);
    QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
    TJournalPage& page = form.JournalPage();
    const TJournalPageActions& actions = page.Actions();
    const auto records = [&page, &recordMark] {
        return static_cast<int>(page.Lines().stringList().filter(recordMark).size());
    };
    if (!table) {
        // Two records, one per statement (INSERT and ROLLBACK), even though the run rolled back.
        QCOMPARE(records(), 2);
        // The selection follows the last line, as after any refresh.
        QCOMPARE(page.List().currentIndex().row(), page.Lines().rowCount() - 1);
        QVERIFY(!actions.actLogTimeFilter->isEnabled());
        QVERIFY(!actions.actLogSimpleFilter->isEnabled());
    } else {
        // Two grid rows, one per statement of the first run.
        QCOMPARE(page.Grid().model()->rowCount(), 2);
        QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 2"));
        // Filtered by time: from today on, no end.
        TVlTimeCondition& time = form.Dm().sqlfLog().TimeCondition();
        time.SetFieldName(JournalTimeField);
        // Both rows are stamped today, so beginning today with no end still keeps both.
        time.SetBeginTime(LocalToday());
        time.SetNotEndTime(true);
        time.SetActive(true);
        actions.actLogRefresh->trigger();
        QCOMPARE(page.Grid().model()->rowCount(), 2);
        QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
        // And by the simple condition the dialog takes from the current cell.
        const int rollback = GridRowOf(page, QStringLiteral("ROLLBACK;"));
        QVERIFY(rollback >= 0);
        page.Grid().setCurrentIndex(page.Grid().model()->index(rollback, 3));
        ApplySimpleFilterDialog(page, [](TSimpleFilterDialog& dialog) {
            QCOMPARE(dialog.Field().currentText(), QStringLiteral("Команда"));
            QCOMPARE(dialog.Value().currentText(), QStringLiteral("ROLLBACK;"));
        });
        QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
        // Only the ROLLBACK row matches command = "ROLLBACK;".
        QCOMPARE(page.Grid().model()->rowCount(), 1);
        QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 1"));
    }

    form.Pages().setCurrentIndex(0);
    // The second run journals two more statements and commits its insert.
    RunScript(form, QStringLiteral("INSERT INTO work_rows VALUES (2);\nCOMMIT;\n"));
    // Only the committed second insert remains: 1 row.
    QCOMPARE(ScalarOf(form, "SELECT COUNT(*) FROM work_rows"), QStringLiteral("1"));
    form.Pages().setCurrentWidget(form.Pages().widget(5));
    actions.actLogRefresh->trigger();
    QVERIFY2(fixture.Boxes().Calls.isEmpty(), qPrintable(fixture.Boxes().Calls.value(0).Text));
    if (!table) {
        // Four records, two from each run.
        QCOMPARE(records(), 4);
        QCOMPARE(page.List().currentIndex().row(), page.Lines().rowCount() - 1);
    } else {
        // Still only the ROLLBACK; without the simple condition, all four.
        QCOMPARE(page.Grid().model()->rowCount(), 1);
        QVERIFY(actions.actLogDisableSimpleFilter->isEnabled());
        // Disabling clears only the simple condition. The time condition stays on, so the label
        // still reads "Вкл.", and all four rows, stamped today, pass it.
        actions.actLogDisableSimpleFilter->trigger();
        QCOMPARE(page.Grid().model()->rowCount(), 4);
        QCOMPARE(page.RowCount().text(), QStringLiteral("Строк: 4"));
        QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Вкл."));
    }
}

void TJournalPageTest::SimpleFilterWithoutAFieldIsRefused() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    RunScript(form, QString::fromUtf8(kJournalTable) +
                        QStringLiteral("INSERT INTO qm_journal VALUES (SYSDATE, 'SCOTT', 'EMP', "
                                       "'ALTER TABLE emp', 'SCOTT', 'a.sql');\nCOMMIT;\n"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenJournal(QStringLiteral("qm_journal"), QStringLiteral("db"));
    fixture.Boxes().Calls.clear();
    TJournalPage& page = form.JournalPage();
    ApplySimpleFilterDialog(page, [](TSimpleFilterDialog& dialog) {
        // Index -1 leaves no field chosen while a value is still given.
        dialog.Field().setCurrentIndex(-1);
        dialog.Value().setCurrentText(QStringLiteral("SCOTT"));
    });
    // The dialog is refused with a single error box. The condition stays off and the grid keeps
    // its one row, unfiltered.
    QCOMPARE(fixture.Boxes().Calls.size(), 1);
    QCOMPARE(fixture.Boxes().Calls[0].Kind, QStringLiteral("error"));
    QCOMPARE(fixture.Boxes().Calls[0].Text, QStringLiteral("Не задано поле для простого фильтра"));
    QVERIFY(!form.Dm().sqlfLog().SimpleCondition().Active());
    QCOMPARE(page.Grid().model()->rowCount(), 1);
    QCOMPARE(page.Filter().text(), QStringLiteral("Фильтр: Выкл."));
}

}  // namespace quillmark::gui::test
