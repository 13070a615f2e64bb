// Pictures of the real window for the README: the main window after a run of
// the bundled example (script and output pages), the logon dialog, the
// password dialog and the critical-objects warning. Usage:
//   qm_gui_screenshots OUTDIR
// Run under a display (scripts/screenshots.sh starts Xvfb).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <exception>

#include "app/gui/CommandListView.h"
#include "app/gui/LogonDialog.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/PasswordDialog.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/WarningDialog.h"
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
        DialogPictures(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qm_gui_screenshots: %s\n", error.what());
        return 1;
    }
    return 0;
}
