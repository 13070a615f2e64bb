// Pictures of the real window for the README: the main window after a run of
// the bundled example (script and output pages), the logon dialog, the
// password dialog, the critical-objects warning, and the object pages
// (changed, dependent, a sorted grid, invalid objects with their errors),
// the journal page on a text and a table journal, its two filter dialogs
// and the object picker, every page of the preferences, the critical-objects
// list, the help window and the About box.
// Usage:
//   qm_gui_screenshots OUTDIR
// Run under a display (scripts/screenshots.sh starts Xvfb).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <cstdio>
#include <exception>

#include "app/MainFormState.h"
#include "app/ObjectPicker.h"
#include "app/Preferences.h"
#include "app/gui/AddObjectDialog.h"
#include "app/gui/CommandListView.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/FilterDialogs.h"
#include "app/gui/GuiText.h"
#include "app/gui/InvalidPage.h"
#include "app/gui/JournalPage.h"
#include "app/gui/LogonDialog.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/PasswordDialog.h"
#include "app/gui/PreferencesDialog.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/SelectObjectDialog.h"
#include "app/gui/WarningDialog.h"
#include "base/Cp1251.h"
#include "journal/VlSQLFilter.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"
#include "shell/AboutBox.h"
#include "shell/HelpWindow.h"
#include "tests/gui/FormFixture.h"

namespace {

using namespace quillmark;
using namespace quillmark::gui;

// Shows the widget and waits until it is exposed, then lets pending events run and pauses 100 ms
// before grabbing it into an image file under the folder. After that it prints the path. A widget
// that never appears, or a file that cannot be written, throws, and main turns that into exit code
// 1.
void Save(QWidget& widget, const QDir& folder, const QString& name) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        throw std::runtime_error("the window was not shown: " + name.toStdString());
    }
    QApplication::processEvents();
    QTest::qWait(100);
    const QString path = folder.filePath(name);
    if (!widget.grab().save(path)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    // Each written path is printed on its own line on stdout.
    std::printf("%s\n", qPrintable(path));
}

// Opens and runs the bundled example in a 1280x720 window. It saves the script page, then the
// output page centred on the error, then the window after a double-click on that error line.
void MainWindowPictures(const QDir& folder) {
    test::TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.resize(1280, 720);
    form.show();
    fixture.Chooser().Answers.push_back(
        test::TFormFixture::ExamplePath(QStringLiteral("deploy_demo.sql")));
    form.Actions().actFileOpen->trigger();
    form.Actions().actRun->trigger();
    form.ShowScriptPage();
    // The failed command in the middle of the list.
    const QModelIndex failed = form.CommandList().model()->index(8, 0);
    form.CommandList().scrollTo(failed, QAbstractItemView::PositionAtCenter);
    Save(form, folder, QStringLiteral("main-script.png"));

    form.Pages().setCurrentIndex(1);
    QTextCursor error = form.OutputPage().document()->find(QStringLiteral("PLS-00113"));
    // The view is scrolled to the end first and then back to the error, which centerCursor then
    // puts in the middle of the picture.
    form.OutputPage().moveCursor(QTextCursor::End);
    // find returns the match selected; clearing the selection keeps the highlight out of the
    // picture.
    error.clearSelection();
    form.OutputPage().setTextCursor(error);
    form.OutputPage().centerCursor();
    Save(form, folder, QStringLiteral("main-output.png"));

    // A double-click on the listing row leads to the faulty line, beside the
    // failed command's marker.
    const QTextBlock row = error.block();
    // No page is set before this picture, so it shows whatever page the double-click leaves open.
    QTest::mouseDClick(form.OutputPage().viewport(), Qt::LeftButton, {},
                       form.OutputPage().cursorRect(QTextCursor(row)).center());
    Save(form, folder, QStringLiteral("error-marker.png"));
}

// The deployed state the object pages show: two tables, a view and a
// package on them.
constexpr const char* kSchema =
    "CREATE TABLE departments (department_id NUMBER(4) PRIMARY KEY,\n"
    "  department_name VARCHAR2(30) NOT NULL);\n"
    "CREATE TABLE employees (employee_id NUMBER(6) PRIMARY KEY,\n"
    "  last_name VARCHAR2(40) NOT NULL, department_id NUMBER(4), salary NUMBER(8,2));\n"
    "CREATE OR REPLACE VIEW staff_view AS\n"
    "  SELECT e.employee_id, e.last_name, d.department_name, e.salary\n"
    "    FROM employees e JOIN departments d ON d.department_id = e.department_id;\n"
    "CREATE OR REPLACE VIEW payroll_view AS SELECT employee_id, salary FROM employees;\n"
    "CREATE OR REPLACE PACKAGE staff_api AS\n"
    "  FUNCTION department_total(p_department_id NUMBER) RETURN NUMBER;\n"
    "END staff_api;\n"
    "/\n"
    "CREATE OR REPLACE PACKAGE BODY staff_api AS\n"
    "  FUNCTION department_total(p_department_id NUMBER) RETURN NUMBER IS\n"
    "    v_total NUMBER;\n"
    "  BEGIN\n"
    "    SELECT NVL(SUM(salary), 0) INTO v_total FROM employees\n"
    "     WHERE department_id = p_department_id;\n"
    "    RETURN v_total;\n"
    "  END department_total;\n"
    "END staff_api;\n"
    "/\n";

// The change: the table gets a column, the view on it is replaced.
constexpr const char* kChange =
    "-- Version 2: e-mail addresses of the staff\n"
    "ALTER TABLE quillmark.employees ADD (email VARCHAR2(60));\n"
    "\n"
    "COMMENT ON COLUMN quillmark.employees.email IS 'Адрес электронной почты';\n"
    "\n"
    "CREATE OR REPLACE VIEW quillmark.payroll_view AS\n"
    "  SELECT employee_id, salary, email FROM quillmark.employees;\n";

// Two routines that do not compile: their names after END are misspelt.
constexpr const char* kBroken =
    "CREATE OR REPLACE PROCEDURE quillmark.close_department(p_id NUMBER) IS\n"
    "BEGIN\n"
    "  DELETE FROM employees WHERE department_id = p_id;\n"
    "END close_dept;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION quillmark.staff_count RETURN NUMBER IS\n"
    "  n NUMBER;\n"
    "BEGIN\n"
    "  SELECT COUNT(*) INTO n FROM employees;\n"
    "  RETURN n;\n"
    "END staff_total;\n"
    "/\n";

// Deploys kSchema and clears its output. It then opens, without running, the change script and
// photographs the changed and dependent pages. A header click sorts the dependent grid, and a run
// of kBroken followed by a refresh fills the invalid page.
void ObjectPagePictures(const QDir& folder) {
    test::TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.resize(1280, 720);
    form.show();
    // The schema is put straight into the editor rather than opened from a file, so no chooser
    // answer is needed for it.
    form.Editor().setText(QString::fromUtf8(kSchema));
    form.Actions().actRun->trigger();
    form.Actions().actClearOutput->trigger();

    // The file is written as CP1251 bytes converted from the UTF-8 literal, so its Cyrillic
    // comment is stored in that code page.
    const QString change = fixture.WriteFile(QStringLiteral("v2_email.sql"), Utf8ToCp1251(kChange));
    fixture.Chooser().Answers.push_back(change);
    // Discard answers any save prompt for the edited schema text, so opening goes ahead without
    // writing a file.
    fixture.Boxes().SaveAnswer = TSaveAnswer::Discard;
    form.Actions().actFileOpen->trigger();
    form.Pages().setCurrentIndex(2);
    Save(form, folder, QStringLiteral("changed.png"));
    form.Pages().setCurrentIndex(3);
    Save(form, folder, QStringLiteral("dependent.png"));

    TDataSetGrid& grid = form.DependentGrid();
    QHeaderView& header = *grid.horizontalHeader();
    // The click lands 5 px inside section 1, half-way down the header, which sorts the grid by its
    // second column.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(1) + 5, header.height() / 2));
    Save(form, folder, QStringLiteral("sorted.png"));

    form.Editor().setText(QString::fromUtf8(kBroken));
    form.Actions().actRun->trigger();
    // The run lists the invalid objects; their errors come with a refresh.
    form.Actions().actInvalidRefresh->trigger();
    form.Pages().setCurrentIndex(4);
    // Row 0 is selected so the picture shows a highlighted invalid object.
    form.InvalidPage().Grid().selectRow(0);
    Save(form, folder, QStringLiteral("invalid.png"));
}

// The journal table and a second change, run with the journal written as
// text and then to the table.
constexpr const char* kJournalTable =
    "CREATE TABLE qm_journal (timestamp DATE, owner VARCHAR2(30), object_name VARCHAR2(30),\n"
    "  command VARCHAR2(2000), username VARCHAR2(30), filename VARCHAR2(260));\n";

// Four statements for the second run, written to the table journal: an update, a new column, a
// replaced view and a table comment.
constexpr const char* kRaise =
    "UPDATE quillmark.employees SET salary = salary * 1.05 WHERE department_id = 10;\n"
    "ALTER TABLE quillmark.departments ADD (location VARCHAR2(40));\n"
    "CREATE OR REPLACE VIEW quillmark.staff_view AS\n"
    "  SELECT e.employee_id, e.last_name, d.department_name, d.location, e.salary\n"
    "    FROM quillmark.employees e JOIN quillmark.departments d\n"
    "      ON d.department_id = e.department_id;\n"
    "COMMENT ON TABLE quillmark.departments IS 'Отделы';\n";

// Writes Text as a CP1251 file in the fixture's folder and queues its path for the file chooser.
// It then opens and runs the file, discarding any unsaved editor text.
void RunFile(test::TFormFixture& fixture, const QString& name, const char* text) {
    const QString path = fixture.WriteFile(name, Utf8ToCp1251(text));
    fixture.Chooser().Answers.push_back(path);
    fixture.Boxes().SaveAnswer = TSaveAnswer::Discard;
    fixture.Form().Actions().actFileOpen->trigger();
    fixture.Form().Actions().actRun->trigger();
}

// Deploys the schema together with the journal table. It runs one change with a text journal and
// one with the table journal, then photographs the journal page for each, the two filter dialogs
// and the object picker set on QM_JOURNAL.
void JournalPictures(const QDir& folder) {
    test::TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.resize(1280, 720);
    form.show();
    form.Editor().setText(QString::fromUtf8(kSchema) + QString::fromUtf8(kJournalTable));
    form.Actions().actRun->trigger();

    // The settings are edited in place between the two runs: first a text file in the fixture
    // folder, then the table created above.
    TSettings& settings = fixture.Settings();
    settings.LogEnable = true;
    settings.LogFormat = "txt";
    const QString textLog = fixture.Path(QStringLiteral("quillmark.log"));
    settings.LogName = ToCore(textLog);
    RunFile(fixture, QStringLiteral("v2_email.sql"), kChange);
    settings.LogFormat = "db";
    // This is the table that kJournalTable created, named with its schema.
    settings.LogName = "QUILLMARK.QM_JOURNAL";
    RunFile(fixture, QStringLiteral("v3_location.sql"), kRaise);
    // The journal action is a toggle; triggering it only when unchecked leaves it on whatever its
    // starting state.
    if (!form.Actions().actLog->isChecked()) {
        form.Actions().actLog->trigger();
    }

    form.OpenJournal(textLog, QStringLiteral("txt"));
    Save(form, folder, QStringLiteral("journal-text.png"));

    // The time condition is made active on TIMESTAMP before the table journal opens, and the
    // time-filter dialog below is read from this same filter.
    TVlSQLFilter& filter = form.Dm().sqlfLog();
    filter.TimeCondition().SetFieldName("TIMESTAMP");
    filter.TimeCondition().SetActive(true);
    form.OpenJournal(QStringLiteral("QUILLMARK.QM_JOURNAL"), QStringLiteral("db"));
    // Row 1 is selected so the picture shows a highlighted entry.
    form.JournalPage().Grid().selectRow(1);
    Save(form, folder, QStringLiteral("journal-table.png"));

    // Each entry pairs a caption with a field name and a flag; in both lists the flag is true only
    // for TIMESTAMP.
    const TFilterColumns columns = {{ToCore(QStringLiteral("Время")), "TIMESTAMP", true}};
    // The dialog gets today's local date, cut to whole days, besides the filter read for the
    // single time column.
    TTimeFilterDialog time(
        ReadTimeFilter(filter, columns),
        std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(LocalToday())), &form);
    Save(time, folder, QStringLiteral("time-filter.png"));

    const TFilterColumns all = {{ToCore(QStringLiteral("Время")), "TIMESTAMP", true},
                                {ToCore(QStringLiteral("Владелец")), "OWNER", false},
                                {ToCore(QStringLiteral("Объект")), "OBJECT_NAME", false},
                                {ToCore(QStringLiteral("Команда")), "COMMAND", false},
                                {ToCore(QStringLiteral("Администратор")), "USERNAME", false},
                                {ToCore(QStringLiteral("Файл")), "FILENAME", false}};
    // Index 2 picks the third entry, OBJECT_NAME, which is read together with the value EMPLOYEES.
    TSimpleFilterDialog simple(ReadSimpleFilter(all, 2, std::string("EMPLOYEES")), &form);
    Save(simple, folder, QStringLiteral("simple-filter.png"));

    // The picker lists the logged-on user's tables and is loaded before the dialog is built from
    // it.
    TObjectPicker picker(&form.Dm().Session(), form.Dm().GetUserName(), "TABLE", form);
    picker.Load();
    TSelectObjectDialog select(picker, fixture.Boxes(), &form);
    const QList<QTreeWidgetItem*> journal =
        select.Objects().findItems(QStringLiteral("QM_JOURNAL"), Qt::MatchExactly, 0);
    // If QM_JOURNAL is not listed, the picture is still taken with nothing chosen.
    if (!journal.isEmpty()) {
        select.Objects().setCurrentItem(journal.front());
        select.Name().setText(journal.front()->text(0));
    }
    Save(select, folder, QStringLiteral("picker.png"));
}

// Builds the logon, password and critical-objects warning dialogs on fixed sample data, with no
// main window or session, and saves a picture of each.
void DialogPictures(const QDir& folder) {
    TLogonDialog logon(
        {QStringLiteral("quillmark"), {}, QStringLiteral("SANDBOX"), QStringLiteral("NORMAL")},
        {QStringLiteral("SANDBOX"), QStringLiteral("SANDBOX:MEMORY")});
    Save(logon, folder, QStringLiteral("logon.png"));

    test::TRecordingBoxes boxes;
    // Message boxes go to a recorder, so none opens modally while the picture is taken.
    TPasswordDialog password(QStringLiteral("QUILLMARK"), true, boxes);
    Save(password, folder, QStringLiteral("password.png"));

    TCriticalObjectsFound found;
    found.Changed = {"QUILLMARK.DEPT", "QUILLMARK.EMP"};
    found.Dependent = {"QUILLMARK.EMP_V", "QUILLMARK.HR_API"};
    found.ChangedChecked = true;
    found.DependentChecked = true;
    TWarningDialog warning(found);
    Save(warning, folder, QStringLiteral("warning.png"));
}

// Builds settings for a user dba with an in-memory store and fixed paths. It then saves each
// preferences page, the critical-objects list dialog, one help topic and the About box.
void ShellPictures(const QDir& folder) {
    TSettings settings(Utf8ToCp1251("/home/dba/quillmark/Backup/"));
    settings.SetScriptDirectory("/home/dba/deploy");
    settings.LogEnable = true;
    settings.LogFormat = "txt";
    settings.LogName = "quillmark.log";
    settings.SaveError = true;
    settings.ErrorFileName = "quillmark.err";
    settings.AlertObjectChanged = true;
    settings.AlertObjectDependent = true;
    // The entries are separated by CRLF; the list dialog below is built from this same string.
    settings.CriticalObjects = "HR.EMPLOYEES\r\nHR.DEPARTMENTS\r\nFIN.*\r\nSYS.*\r\n";
    TMainFormState skin;
    TMemorySettingsStore store;
    TPreferences preferences(settings, skin, store);
    // Where an installed program keeps its data for the user "dba".
    preferences.DataDirectory = "/home/dba/.local/share/quillmark";
    test::TRecordingBoxes boxes;
    TPreferencesDialog dialog(preferences, {}, boxes);
    // File-name suffixes for the pages, matched by index in the loop below.
    const char* pages[] = {"general", "interface", "script", "output", "journal", "security"};
    for (int page = 0; page < dialog.Pages().count(); ++page) {
        dialog.Pages().setCurrentIndex(page);
        Save(dialog, folder, QStringLiteral("preferences-%1.png").arg(QLatin1String(pages[page])));
    }

    TAddObjectDialog list(settings.CriticalObjects, &dialog);
    list.ObjectName().setText(QStringLiteral("HR.PAYROLL_API"));
    // With the entries in stored order, row 2 is FIN.*, the third entry.
    list.Objects().setCurrentRow(2);
    Save(list, folder, QStringLiteral("critical-objects.png"));

    shell::THelpWindow help(shell::HelpDirectory());
    // ShowTopic returning false means the help pages were not found, which aborts the whole run
    // with exit code 1.
    if (!help.ShowTopic(QStringLiteral("sqlplus.html#set"))) {
        throw std::runtime_error("no help pages beside the picture program");
    }
    Save(help, folder, QStringLiteral("help.png"));

    shell::TAboutBox about;
    Save(about, folder, QStringLiteral("about.png"));
}

}  // namespace

// Takes one argument, the output folder, and creates it when missing, then runs the five picture
// groups in turn. A usage error exits with 2. Any exception from a group is printed and exits with
// 1. Success exits with 0.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Fusion is set before any widget is made, so every picture has the same look whatever the
    // platform default is.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_gui_screenshots OUTDIR\n");
        return 2;
    }
    try {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        // mkpath is tried only when the folder is absent, and it also makes any missing parent
        // folders.
        if (!folder.exists() && !QDir().mkpath(folder.path())) {
            throw std::runtime_error("cannot make the folder " + folder.path().toStdString());
        }
        // The first exception stops the sequence, so later groups write no pictures.
        MainWindowPictures(folder);
        ObjectPagePictures(folder);
        DialogPictures(folder);
        JournalPictures(folder);
        ShellPictures(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm_gui_screenshots: %s\n", error.what());
        return 1;
    }
    return 0;
}
