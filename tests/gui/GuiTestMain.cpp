// Runs every Qt test class of the desktop program (offscreen unless the
// platform is given); the exit status counts the failed classes.
#include <QApplication>
#include <QTest>

#include "tests/gui/DialogsTest.h"
#include "tests/gui/EditorToolsTest.h"
#include "tests/gui/FileCommandsTest.h"
#include "tests/gui/FilterDialogsTest.h"
#include "tests/gui/GridsTest.h"
#include "tests/gui/JournalPageTest.h"
#include "tests/gui/MainWindowTest.h"
#include "tests/gui/PreferencesDialogTest.h"
#include "tests/gui/SandboxRunTest.h"
#include "tests/gui/SelectLogDialogTest.h"
#include "tests/gui/SelectObjectDialogTest.h"
#include "tests/gui/ShellTest.h"

int main(int argc, char* argv[]) {
    // The offscreen platform lets every widget be created and shown without a display. A platform
    // already set in the environment is kept. This has to come before the QApplication is built,
    // because that is when the platform is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // One application object serves every test class below, and each class is constructed only
    // after it exists.
    QApplication application(argc, argv);
    using namespace quillmark::gui::test;
    int failed = 0;
    TMainWindowTest window;
    // qExec returns nonzero when any test function of the class fails, so a class with several
    // failures still adds only one. Every class gets the same arguments.
    failed += QTest::qExec(&window, argc, argv) != 0 ? 1 : 0;
    TFileCommandsTest files;
    failed += QTest::qExec(&files, argc, argv) != 0 ? 1 : 0;
    TDialogsTest dialogs;
    failed += QTest::qExec(&dialogs, argc, argv) != 0 ? 1 : 0;
    TFilterDialogsTest filters;
    failed += QTest::qExec(&filters, argc, argv) != 0 ? 1 : 0;
    TGridsTest grids;
    failed += QTest::qExec(&grids, argc, argv) != 0 ? 1 : 0;
    TJournalPageTest journal;
    failed += QTest::qExec(&journal, argc, argv) != 0 ? 1 : 0;
    TSelectLogDialogTest selectLog;
    failed += QTest::qExec(&selectLog, argc, argv) != 0 ? 1 : 0;
    TSelectObjectDialogTest selectObject;
    failed += QTest::qExec(&selectObject, argc, argv) != 0 ? 1 : 0;
    TEditorToolsTest editorTools;
    failed += QTest::qExec(&editorTools, argc, argv) != 0 ? 1 : 0;
    TPreferencesDialogTest preferences;
    failed += QTest::qExec(&preferences, argc, argv) != 0 ? 1 : 0;
    TShellTest shell;
    failed += QTest::qExec(&shell, argc, argv) != 0 ? 1 : 0;
    TSandboxRunTest run;
    failed += QTest::qExec(&run, argc, argv) != 0 ? 1 : 0;
    // Zero means every class passed. For example, two failing classes give exit status 2.
    return failed;
}
