// Pictures of the real window for the README: the main window after a run of
// the bundled example (script and output pages), the logon dialog, the
// password dialog, the critical-objects warning, and the object pages
// (changed, dependent, a sorted grid, invalid objects with their errors).
// Usage:
//   qm_gui_screenshots OUTDIR
// Run under a display (scripts/screenshots.sh starts Xvfb).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <exception>

#include "app/gui/CommandListView.h"
#include "app/gui/DataSetGrid.h"
#include "app/gui/InvalidPage.h"
#include "app/gui/LogonDialog.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/PasswordDialog.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/WarningDialog.h"
#include "base/Cp1251.h"
#include "tests/gui/FormFixture.h"

namespace {

using namespace quillmark;
using namespace quillmark::gui;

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
    std::printf("%s\n", qPrintable(path));
}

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
    form.OutputPage().moveCursor(QTextCursor::End);
    error.clearSelection();
    form.OutputPage().setTextCursor(error);
    form.OutputPage().centerCursor();
    Save(form, folder, QStringLiteral("main-output.png"));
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

void ObjectPagePictures(const QDir& folder) {
    test::TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.resize(1280, 720);
    form.show();
    form.Editor().setText(QString::fromUtf8(kSchema));
    form.Actions().actRun->trigger();
    form.Actions().actClearOutput->trigger();

    const QString change = fixture.WriteFile(QStringLiteral("v2_email.sql"), Utf8ToCp1251(kChange));
    fixture.Chooser().Answers.push_back(change);
    fixture.Boxes().SaveAnswer = TSaveAnswer::Discard;
    form.Actions().actFileOpen->trigger();
    form.Pages().setCurrentIndex(2);
    Save(form, folder, QStringLiteral("changed.png"));
    form.Pages().setCurrentIndex(3);
    Save(form, folder, QStringLiteral("dependent.png"));

    TDataSetGrid& grid = form.DependentGrid();
    QHeaderView& header = *grid.horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(1) + 5, header.height() / 2));
    Save(form, folder, QStringLiteral("sorted.png"));

    form.Editor().setText(QString::fromUtf8(kBroken));
    form.Actions().actRun->trigger();
    // The run lists the invalid objects; their errors come with a refresh.
    form.Actions().actInvalidRefresh->trigger();
    form.Pages().setCurrentIndex(4);
    form.InvalidPage().Grid().selectRow(0);
    Save(form, folder, QStringLiteral("invalid.png"));
}

void DialogPictures(const QDir& folder) {
    TLogonDialog logon(
        {QStringLiteral("quillmark"), {}, QStringLiteral("SANDBOX"), QStringLiteral("NORMAL")},
        {QStringLiteral("SANDBOX"), QStringLiteral("SANDBOX:MEMORY")});
    Save(logon, folder, QStringLiteral("logon.png"));

    test::TRecordingBoxes boxes;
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

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_gui_screenshots OUTDIR\n");
        return 2;
    }
    try {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        if (!folder.exists() && !QDir().mkpath(folder.path())) {
            throw std::runtime_error("cannot make the folder " + folder.path().toStdString());
        }
        MainWindowPictures(folder);
        ObjectPagePictures(folder);
        DialogPictures(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm_gui_screenshots: %s\n", error.what());
        return 1;
    }
    return 0;
}
