// The object grids: the model over a dataset, the pages "Изменяемые",
// "Зависимые" and "Инвалидные" on a sandbox database, sorting by a title
// click, compiling from the window, the critical-objects warning, the backup
// and the two toggles.
#include "tests/gui/GridsTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/DataModuleSql.h"
#include "app/Recompilation.h"
#include "app/gui/CommandListView.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/InvalidPage.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/WarningDialog.h"
#include "oracle/OracleDataSet.h"
#include "settings/MemorySettingsStore.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/ScriptedWindow.h"

namespace quillmark::gui::test {
namespace {

// A table with a view and a package body that use it, in the logon schema.
constexpr const char* kObjects =
    "CREATE TABLE t_base (id NUMBER PRIMARY KEY, name VARCHAR2(30));\n"
    "CREATE OR REPLACE VIEW v_base AS SELECT id, name FROM t_base;\n"
    "CREATE OR REPLACE PACKAGE p_base AS\n"
    "  FUNCTION cnt RETURN NUMBER;\n"
    "END p_base;\n"
    "/\n"
    "CREATE OR REPLACE PACKAGE BODY p_base AS\n"
    "  FUNCTION cnt RETURN NUMBER IS\n"
    "    n NUMBER;\n"
    "  BEGIN\n"
    "    SELECT COUNT(name) INTO n FROM t_base;\n"
    "    RETURN n;\n"
    "  END;\n"
    "END p_base;\n"
    "/\n";

// Adds a column without touching the one the view and the package body use. A later "select note"
// failing with ORA-00904 therefore shows this statement never ran.
constexpr const char* kAlterTable = "ALTER TABLE quillmark.t_base ADD (note VARCHAR2(10));\n";
// A change of the column both dependants use: it makes them invalid.
constexpr const char* kWidenName = "ALTER TABLE quillmark.t_base MODIFY (name VARCHAR2(%1));\n";

// Replaces the editor text and runs it through the Run action, the same path a user click takes.
void RunText(TMainForm& form, const QString& text) {
    form.Editor().setText(text);
    form.Actions().actRun->trigger();
}

// The texts of one column, row by row.
QStringList ColumnTexts(QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts.append(model.index(row, column).data().toString());
    }
    return texts;
}

// For each command-list row, returns the text after its first colon with the leading space kept,
// which the tests compare with " Ок" or " ". A row with no colon gives indexOf -1, so the whole
// text is returned.
QStringList RowEndings(TMainForm& form) {
    QStringList endings;
    QAbstractItemModel& rows = *form.CommandList().model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString text = rows.index(row, 0).data().toString();
        endings.append(text.mid(text.indexOf(QLatin1Char(':')) + 1));
    }
    return endings;
}

// Clicks 5 pixels into the section, halfway down the header. The click goes to the header's
// viewport, which is the widget that receives its mouse events.
void ClickTitle(TDataSetGrid& grid, int column) {
    QHeaderView& header = *grid.horizontalHeader();
    const QPoint at(header.sectionViewportPosition(column) + 5, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
}

// Creates the table, view and package through the logged-on window, then clears the recorded box
// calls so each test sees only its own.
std::unique_ptr<TFormFixture> SandboxWithObjects() {
    auto fixture = std::make_unique<TFormFixture>();
    RunText(fixture->Form(), QString::fromUtf8(kObjects));
    fixture->Boxes().Calls.clear();
    return fixture;
}

}  // namespace

// Five scripted rows with a null third object name, a read-ahead of 2, and a model column STATUS
// that the query does not return.
void TGridsTest::ModelFetchesNullsAndResets() {
    TScriptedSession session;
    session.LogOn();
    TScriptedReply& reply = session.On("SELECT owner, object_name FROM t")
                                .Columns({{"OWNER", ftString, 30}, {"OBJECT_NAME", ftString, 30}})
                                .FunctionCode(4);
    for (int n = 1; n <= 5; ++n) {
        reply.Row({"SCOTT", n == 3 ? NullValue : TOracleValue("T" + std::to_string(n))});
    }
    TOracleDataSet dataSet(&session);
    dataSet.SetSQL("SELECT owner, object_name FROM t");
    dataSet.SetReadAhead(2);
    TDataSetModel model(dataSet, {{QStringLiteral("OWNER"), QStringLiteral("Владелец"), 90},
                                  {QStringLiteral("OBJECT_NAME"), QStringLiteral("Объект"), 170},
                                  {QStringLiteral("STATUS"), QStringLiteral("Статус"), 64}});
    // A reset before Open gives no rows and nothing to fetch.
    model.Reset();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore({}));

    dataSet.Open();
    model.Reset();
    // After Open the model shows only what the dataset has read ahead: 2 of the 5 rows.
    QCOMPARE(model.rowCount(), 2);
    // Not while the session is busy elsewhere.
    model.SetFetchAllowed(false);
    QVERIFY(!model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 2);
    model.SetFetchAllowed(true);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Объект"));
    QVERIFY(model.canFetchMore({}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // One fetch for the view takes the rest (up to a thousand records).
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(inserted.count(), 1);
    // rowsInserted carries parent, first and last, so rows 2 to 4 arrive as one batch.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("T2"));
    QCOMPARE(model.index(1, 1).data(TDataSetModel::NullRole).toBool(), false);
    QCOMPARE(model.index(2, 1).data().toString(), QString());
    // The null cell reads as empty text; only NullRole tells it apart from a real empty string.
    QCOMPARE(model.index(2, 1).data(TDataSetModel::NullRole).toBool(), true);
    // A column the result lacks stays empty.
    QVERIFY(!model.index(0, 2).data().isValid());
    QVERIFY(!model.canFetchMore({}));

    // The core opens the dataset again: the window resets the model.
    session.On("SELECT owner, object_name FROM t")
        .Columns({{"OWNER", ftString, 30}, {"OBJECT_NAME", ftString, 30}})
        .Row({"HR", "EMPLOYEES"});
    dataSet.Close();
    // An index kept from before Close yields no data until the model is reset.
    const QModelIndex stale = model.index(4, 0);
    QVERIFY(!stale.data().isValid());
    dataSet.Open();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.Reset();
    // Reset emits modelReset once and reads the new scripted reply, HR.EMPLOYEES, in place of the
    // old five rows.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ColumnTexts(model, 0), QStringList{"HR"});
    QCOMPARE(ColumnTexts(model, 1), QStringList{"EMPLOYEES"});
    dataSet.Close();
    model.Reset();
    QCOMPARE(model.rowCount(), 0);
}

void TGridsTest::TheViewFetchesAsItScrolls() {
    TScriptedSession session;
    session.LogOn();
    TScriptedReply& reply = session.On("SELECT owner, object_name FROM t")
                                .Columns({{"OWNER", ftString, 30}, {"OBJECT_NAME", ftString, 30}})
                                .FunctionCode(4);
    for (int n = 1; n <= 2600; ++n) {
        reply.Row({"SCOTT", "T" + std::to_string(n)});
    }
    TOracleDataSet dataSet(&session);
    dataSet.SetSQL("SELECT owner, object_name FROM t");
    dataSet.Open();
    TDataSetGrid grid(QStringLiteral("dbgTest"), dataSet, ObjectGridColumns());
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.Reload();
    // The dataset's first read-ahead only, however many rows there are.
    QCOMPARE(grid.Model().rowCount(), 25);
    QSignalSpy fetched(&grid.Model(), &TDataSetModel::RowsFetched);
    // Each scroll to the bottom lets the view ask for more. 25 + 1000 + 1000 + 575 = 2600, so
    // three fetches complete the rows; the 20-step cap only keeps a broken fetch from looping
    // forever.
    for (int step = 0; step < 20 && grid.Model().rowCount() < 2600; ++step) {
        grid.scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(grid.Model().rowCount(), 2600);
    QCOMPARE(grid.Model().index(2599, 1).data().toString(), QStringLiteral("T2600"));
    // A thousand records a time.
    QCOMPARE(fetched.count(), 3);
}

void TGridsTest::ChangedAndDependentGridsAfterRefresh() {
    const auto fixture = SandboxWithObjects();
    TMainForm& form = fixture->Form();
    form.Editor().setText(QString::fromUtf8(kAlterTable));
    form.Actions().actRefresh->trigger();
    // Kinds() lists the message boxes shown; an empty list means the refresh showed none.
    QCOMPARE(fixture->Boxes().Kinds(), QStringList());
    // The wait cursor of the analysis is gone again.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    QAbstractItemModel& changed = form.ObjectsGrid().Model();
    QCOMPARE(changed.columnCount(), 6);
    QStringList titles;
    for (int column = 0; column < changed.columnCount(); ++column) {
        titles.append(changed.headerData(column, Qt::Horizontal).toString());
    }
    QCOMPARE(titles, (QStringList{"Владелец", "Объект", "Тип", "Создан", "Изменён", "Статус"}));
    QCOMPARE(ColumnTexts(changed, 1), QStringList{"T_BASE"});
    QCOMPARE(ColumnTexts(changed, 2), QStringList{"TABLE"});
    QCOMPARE(ColumnTexts(changed, 0), QStringList{"QUILLMARK"});
    // The creation date column comes from the database and is filled.
    QVERIFY(!changed.index(0, 3).data().toString().isEmpty());

    QAbstractItemModel& dependent = form.DependentGrid().Model();
    QCOMPARE(ColumnTexts(dependent, 1), (QStringList{"P_BASE", "V_BASE"}));
    QCOMPARE(ColumnTexts(dependent, 2), (QStringList{"PACKAGE BODY", "VIEW"}));
    QCOMPARE(form.CountLabel(0).text(), QStringLiteral("Команд: 1"));
    QCOMPARE(form.CountLabel(1).text(), QStringLiteral(" Изменяемые: 1"));
    QCOMPARE(form.CountLabel(2).text(), QStringLiteral(" Зависимые: 2"));
    QCOMPARE(form.CountLabel(3).text(), QStringLiteral(" Инвалидные: 0"));
    // With no invalid objects the counter is not drawn in red.
    QVERIFY(form.CountLabel(3).palette().color(QPalette::WindowText) != QColor(Qt::red));
    // Each column is as wide as its title or its widest value, at most 300.
    for (int column = 0; column < 6; ++column) {
        const int width = form.ObjectsGrid().columnWidth(column);
        QVERIFY2(width > 20 && width <= 300, qPrintable(QString::number(width)));
    }

    // New empties both grids.
    fixture->Boxes().SaveAnswer = TSaveAnswer::Discard;
    form.Actions().actFileNew->trigger();
    QCOMPARE(changed.rowCount(), 0);
    QCOMPARE(dependent.rowCount(), 0);
    // New empties the grids but leaves the counter label as it was.
    QCOMPARE(form.CountLabel(1).text(), QStringLiteral(" Изменяемые: 1"));
}

void TGridsTest::TitleClicksSortTheDataSet() {
    const auto fixture = SandboxWithObjects();
    TMainForm& form = fixture->Form();
    form.show();
    form.Editor().setText(QString::fromUtf8(kAlterTable));
    form.Actions().actRefresh->trigger();
    // Page 3 holds the dependent grid; it must be visible and exposed before its header can take
    // clicks.
    form.Pages().setCurrentIndex(3);
    TDataSetGrid& grid = form.DependentGrid();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView& header = *grid.horizontalHeader();

    const struct {
        Qt::SortOrder Marker;
        const char* OrderBy;
        QStringList Names;
    } clicks[] = {
        {Qt::DescendingOrder, "ORDER BY object_name DESC", {"V_BASE", "P_BASE"}},
        {Qt::AscendingOrder, "ORDER BY object_name ASC", {"P_BASE", "V_BASE"}},
        {Qt::DescendingOrder, "ORDER BY object_name DESC", {"V_BASE", "P_BASE"}},
    };
    // Each click on the same title flips the order, starting with descending. The dataset's last
    // SQL line must carry the matching ORDER BY, and the rows must come back in that order, with
    // no message box.
    for (const auto& click : clicks) {
        ClickTitle(grid, 1);
        QCOMPARE(fixture->Boxes().Kinds(), QStringList());
        QVERIFY(header.isSortIndicatorShown());
        QCOMPARE(header.sortIndicatorSection(), 1);
        QCOMPARE(header.sortIndicatorOrder(), click.Marker);
        QCOMPARE(form.Dm().odsDependent().SQLLines().back(), std::string(click.OrderBy));
        QCOMPARE(ColumnTexts(grid.Model(), 1), click.Names);
    }
    // Another column starts descending; the bind values stay, so the rows do.
    ClickTitle(grid, 2);
    QCOMPARE(header.sortIndicatorSection(), 2);
    QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(ColumnTexts(grid.Model(), 2), (QStringList{"VIEW", "PACKAGE BODY"}));
    QCOMPARE(form.CountLabel(2).text(), QStringLiteral(" Зависимые: 2"));
    // A later Refresh keeps the order.
    form.Actions().actRefresh->trigger();
    QCOMPARE(ColumnTexts(grid.Model(), 2), (QStringList{"VIEW", "PACKAGE BODY"}));
}

void TGridsTest::CompileKeepsTheSessionActionsOffUntilBroken() {
    auto scripted = std::make_unique<TScriptedSession>();
    TScriptedSession& session = *scripted;
    session.On(dmsql::kInvalidObjectsToCompile)
        .Columns({{"OWNER", ftString, 30},
                  {"OBJECT_NAME", ftString, 128},
                  {"OBJECT_TYPE", ftString, 23},
                  {"D", ftInteger, 0}})
        .Row({"SCOTT", "SLOW_A", "PACKAGE", 0})
        .Row({"SCOTT", "SLOW_B", "VIEW", 2})
        .FunctionCode(4);
    // Every ALTER statement blocks until a break. The compile therefore stays busy on the first
    // object until the watcher stops it.
    session.OnMatching("ALTER .*").WaitsForBreak();
    AnswerObjectQueries(session)
        .Row({"SCOTT", "SLOW_A", "PACKAGE", NullValue, NullValue, "INVALID"})
        .Row({"SCOTT", "SLOW_B", "VIEW", NullValue, NullValue, "INVALID"});
    // The window is shown on the scripted session.
    const auto fixture = ShownWindowOn(std::move(scripted));
    TMainForm& form = fixture->Form();
    form.Dm().actInvalidRefresh();
    QCOMPARE(form.InvalidPage().Grid().Model().rowCount(), 2);
    QCOMPARE(form.CountLabel(3).text(), QStringLiteral(" Инвалидные: 2"));
    QCOMPARE(form.CountLabel(3).palette().color(QPalette::WindowText), QColor(Qt::red));

    QComboBox& compileType = form.InvalidPage().CompileTypeBox();
    QCOMPARE(compileType.toolTip(), QStringLiteral("Вид компиляции"));
    QCOMPARE(compileType.count(), 3);
    QCOMPARE(compileType.currentText(), QStringLiteral("UTL_RECOMP.RECOMP_SERIAL"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the handler.
    compileType.setCurrentIndex(ctAlterCompile);
    emit compileType.activated(ctAlterCompile);
    QCOMPARE(form.Dm().CompileType(), static_cast<int>(ctAlterCompile));

    QStringList enabledDuring;
    QString statusDuring;
    bool sortableDuring = true;
    bool historyDuring = true;
    // Looks once the first object's status has come from the compile thread.
    QTimer watcher;
    watcher.setInterval(10);
    int ticks = 0;
    QObject::connect(&watcher, &QTimer::timeout, &form, [&] {
        if (!form.StatusPanel(0).text().startsWith(QStringLiteral("Компилируется")) &&
            ++ticks < 300) {
            return;
        }
        watcher.stop();
        for (QAction* action :
             {form.Actions().actRun, form.Actions().actRefresh, form.Actions().actLogon,
              form.Actions().actFileOpen, form.Actions().actCompileAll,
              form.Actions().actInvalidRefresh, form.Actions().actCompileBreak,
              form.Actions().actFileSaveAs, form.Actions().actEditCopy}) {
            if (action->isEnabled()) {
                enabledDuring.append(action->objectName());
            }
        }
        statusDuring = form.StatusPanel(0).text();
        // Both the clickable titles and further fetching must be off during the compile, so either
        // one being on fails the check.
        sortableDuring = form.ObjectsGrid().horizontalHeader()->sectionsClickable() ||
                         form.InvalidPage().Grid().Model().canFetchMore({});
        historyDuring = form.LogonHistoryBox().isEnabled();
        form.Actions().actCompileBreak->trigger();
    });
    watcher.start();
    form.Actions().actCompileAll->trigger();
    watcher.stop();

    // During the compile only Break, Save As and Copy stay enabled. Run, Refresh, logon, Open,
    // both compile actions and Invalid Refresh are off.
    QCOMPARE(enabledDuring, (QStringList{"actCompileBreak", "actFileSaveAs", "actEditCopy"}));
    QCOMPARE(statusDuring, QStringLiteral("Компилируется объект: PACKAGE SCOTT.SLOW_A ..."));
    QVERIFY(!sortableDuring);
    QVERIFY(!historyDuring);
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Компиляция прервана"));
    // Only one ALTER ran: the break stopped the compile on the first object, so the second was
    // never started.
    int alters = 0;
    for (const std::string& sql : session.ExecutedSql()) {
        alters += sql.starts_with("ALTER ") ? 1 : 0;
    }
    QCOMPARE(alters, 1);
    // After the break the session actions and the sortable titles come back, and Break is off
    // again.
    QVERIFY(form.Actions().actRun->isEnabled());
    QVERIFY(form.ObjectsGrid().horizontalHeader()->sectionsClickable());
    QVERIFY(!form.Actions().actCompileBreak->isEnabled());
}

void TGridsTest::CriticalObjectAbortRunsNothing() {
    const auto fixture = SandboxWithObjects();
    TMainForm& form = fixture->Form();
    // The critical-objects pattern covers the whole QUILLMARK schema. Only the changed-objects
    // alert is on, so the dialog lists the table and leaves the dependent list disabled.
    fixture->Settings().CriticalObjects = "QUILLMARK.*\r\n";
    fixture->Settings().AlertObjectChanged = true;
    fixture->Settings().AlertObjectDependent = false;
    bool changedEnabled = false;
    bool dependentEnabled = true;
    QStringList changedLines;
    // The run's refresh keeps the events going before the dialog is up.
    QTimer watcher;
    watcher.setInterval(20);
    // Polls every 20 ms for the warning dialog as the active modal window. It records the dialog's
    // lists, then presses Return, which the checks below show aborts the run.
    QObject::connect(&watcher, &QTimer::timeout, &form, [&] {
        auto* dialog = qobject_cast<TWarningDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        watcher.stop();
        changedEnabled = dialog->ChangedList().isEnabled();
        dependentEnabled = dialog->DependentList().isEnabled();
        for (int row = 0; row < dialog->ChangedList().count(); ++row) {
            changedLines.append(dialog->ChangedList().item(row)->text());
        }
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    watcher.start();
    RunText(form, QString::fromUtf8(kAlterTable));
    watcher.stop();
    QVERIFY(changedEnabled);
    QVERIFY(!dependentEnabled);
    QCOMPARE(changedLines, QStringList{"QUILLMARK.T_BASE"});
    // Nothing ran: no row is marked and the table has no new column.
    QCOMPARE(RowEndings(form), QStringList{" "});
    QVERIFY(form.StatusPanel(0).text().isEmpty());
    RunText(form, QStringLiteral("select note from t_base;\n"));
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("ORA-00904")));
}

void TGridsTest::BackupWritesTheStoredCode() {
    const auto fixture = SandboxWithObjects();
    TMainForm& form = fixture->Form();
    const QString folder = fixture->Path(QStringLiteral("backup"));
    // Backups go to a subfolder of the fixture's temporary folder.
    fixture->Settings().BackupDirectory = folder.toStdString();
    form.Actions().actBackupObject->setChecked(true);
    RunText(form, QStringLiteral("CREATE OR REPLACE PACKAGE BODY quillmark.p_base AS\n"
                                 "  FUNCTION cnt RETURN NUMBER IS BEGIN RETURN 0; END;\n"
                                 "END p_base;\n"
                                 "/\n"));
    QCOMPARE(RowEndings(form), QStringList{" Ок"});
    // Exactly one file named p_base_ followed by 14 digits and .sql must appear for the replaced
    // package body.
    const QStringList files = QDir(folder).entryList({QStringLiteral("p_base_*.sql")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^p_base_\\d{14}\\.sql$")).match(files[0]).hasMatch(),
        qPrintable(files[0]));
    // The file holds the stored code as it was before the replacement. Its lines end in CRLF, and
    // the body still has its SELECT COUNT line.
    const std::string text = TFormFixture::ReadBytes(folder + QStringLiteral("/") + files[0]);
    // The package and its body share the file, the body after a line "\".
    QVERIFY2(text.starts_with("CREATE OR REPLACE PACKAGE quillmark.p_base AS\r\n"
                              "  FUNCTION cnt RETURN NUMBER;\r\n"
                              "END p_base;\r\n"
                              "\\\r\n"
                              "CREATE OR REPLACE PACKAGE BODY quillmark.p_base AS\r\n"),
             text.c_str());
    QVERIFY2(text.find("    SELECT COUNT(name) INTO n FROM t_base;\r\n") != std::string::npos,
             text.c_str());
}

// One row per compile type, each passed as its index in the compile-type combo.
void TGridsTest::AutoCompileLeavesNoInvalidObject_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("ALTER ... COMPILE") << static_cast<int>(ctAlterCompile);
    QTest::newRow("DBMS_UTILITY.COMPILE_SCHEMA") << static_cast<int>(ctCompileSchema);
    QTest::newRow("UTL_RECOMP.RECOMP_SERIAL") << static_cast<int>(ctRecompSerial);
}

void TGridsTest::AutoCompileLeavesNoInvalidObject() {
    QFETCH(int, type);
    const auto fixture = SandboxWithObjects();
    TMainForm& form = fixture->Form();
    QComboBox& compileType = form.InvalidPage().CompileTypeBox();
    // As in the compile test, activated is emitted by hand so the data module takes the chosen
    // type.
    compileType.setCurrentIndex(type);
    emit compileType.activated(type);
    // Without the toggle the run leaves the dependants invalid.
    RunText(form, QString::fromUtf8(kWidenName).arg(60));
    QCOMPARE(ColumnTexts(form.InvalidPage().Grid().Model(), 1), (QStringList{"P_BASE", "V_BASE"}));
    QCOMPARE(form.CountLabel(3).text(), QStringLiteral(" Инвалидные: 2"));
    QCOMPARE(form.CountLabel(3).palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Скрипт выполнен"));

    form.Actions().actAutoCompile->setChecked(true);
    // A wider size than the first run, 80 after 60, so the second run is a change of its own. With
    // auto-compile on it ends with no invalid object, no message box and no compile errors.
    RunText(form, QString::fromUtf8(kWidenName).arg(80));
    QCOMPARE(fixture->Boxes().Kinds(), QStringList());
    QCOMPARE(form.InvalidPage().Grid().Model().rowCount(), 0);
    QCOMPARE(form.CountLabel(3).text(), QStringLiteral(" Инвалидные: 0"));
    QVERIFY(form.CountLabel(3).palette().color(QPalette::WindowText) != QColor(Qt::red));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Компиляция окончена"));
    QCOMPARE(form.InvalidPage().Errors().toPlainText(), QString());
}

void TGridsTest::TogglesAreKept() {
    TMemorySettingsStore store;
    // Both forms share the memory store: the first writes to it and Recreate hands it to the
    // second.
    TFormFixture fixture(true, &store);
    fixture.Form().Actions().actBackupObject->setChecked(true);
    fixture.Form().Actions().actAutoCompile->setChecked(false);
    QVERIFY(fixture.Form().Dm().BackupObject);
    // Closing the form lets it write its toggles to the store. Recreate then builds a form that
    // must read both toggles back into its actions and into the data module flags.
    QVERIFY(fixture.Form().close());
    fixture.Recreate(&store);
    QVERIFY(fixture.Form().Actions().actBackupObject->isChecked());
    QVERIFY(fixture.Form().Dm().BackupObject);
    QVERIFY(!fixture.Form().Actions().actAutoCompile->isChecked());
    QVERIFY(!fixture.Form().Dm().AutoCompile);
}

}  // namespace quillmark::gui::test
