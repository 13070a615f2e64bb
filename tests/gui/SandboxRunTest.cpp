// The real window on a sandbox database: the bundled example opened and run.
#include "tests/gui/SandboxRunTest.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "app/gui/CommandListView.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {

// Opens the bundled example through the file chooser and runs it, then checks what the run left
// behind: one message box, 25 rows with only row 8 failed, the error counter, the status panel,
// the output and the run actions.
void TSandboxRunTest::TheBundledExampleRunsInTheWindow() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // The fake chooser answers the next open dialog with this path, so the answer must be queued
    // before actFileOpen fires.
    fixture.Chooser().Answers.push_back(
        TFormFixture::ExamplePath(QStringLiteral("deploy_demo.sql")));
    form.Actions().actFileOpen->trigger();
    // Opening must raise no box, so the comparison after the run counts only what the run raised.
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    form.Actions().actRun->trigger();

    // The one failing command is reported once the run is over.
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"message"});
    QCOMPARE(fixture.Boxes().Calls[0].Text,
             QStringLiteral("Внимание !!! Ошибка выполнения скрипта"));
    QAbstractItemModel& rows = *form.CommandList().model();
    // There is one row per command of the example, and row 8 is the only one expected to end in "
    // Ошибка".
    QCOMPARE(rows.rowCount(), 25);
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString text = rows.index(row, 0).data().toString();
        const QColor color = rows.index(row, 0).data(Qt::ForegroundRole).value<QColor>();
        const bool failed = row == 8;
        QVERIFY2(text.endsWith(failed ? QStringLiteral(" Ошибка") : QStringLiteral(" Ок")),
                 qPrintable(text));
        // Rows of commands without a schema stay red after " Ок".
        if (failed) {
            QCOMPARE(color, QColor(Qt::red));
        }
    }
    // The label at index 4 counts errors; with one failed command it reads 1 and its text is red.
    QLabel& errors = form.CountLabel(4);
    QCOMPARE(errors.text(), QStringLiteral("Ошибок: 1"));
    QCOMPARE(errors.palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Скрипт выполнен с ошибками"));
    // The failed command's error code must reach the output page.
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("PLS-00113")));
    // After the run the break action is off and Run is on again, which shows the run has fully
    // ended.
    QVERIFY(!form.Actions().actRunBreak->isEnabled());
    QVERIFY(form.Actions().actRun->isEnabled());
}

void TSandboxRunTest::ClearOutputEmptiesThePage() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // The logon printed its line.
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("Подключение: QUILLMARK@")));
    // Clearing must empty both the visible page and the output lines the script keeps.
    form.Actions().actClearOutput->trigger();
    QCOMPARE(form.OutputPage().toPlainText(), QString());
    QVERIFY(form.Dm().Script().Output().OutputLines().empty());
}

void TSandboxRunTest::DoubleClickOnAnErrorLineMovesTheCaret() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // The window is shown and exposed first, because the double-click needs real viewport
    // geometry.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The failing statement starts on the third line, and the marker list below holds 2 for it;
    // the unknown column nosuch sits on the fourth line.
    fixture.Chooser().Answers.push_back(fixture.WriteFile(QStringLiteral("fails.sql"),
                                                          "select 1 from dual;\r\n"
                                                          "\r\n"
                                                          "select 1,\r\n"
                                                          "       nosuch\r\n"
                                                          "  from dual;\r\n"));
    form.Actions().actFileOpen->trigger();
    form.Actions().actRun->trigger();
    TScriptEditor& editor = form.Editor();
    QCOMPARE(editor.ErrorMarkedLines(), std::vector<int>{2});

    TOutputView& output = form.OutputPage();
    // The output view may sit inside a wrapper widget, so the page to select is whichever of the
    // two is a direct child of the tab widget.
    form.Pages().setCurrentWidget(output.parentWidget() == &form.Pages() ? &output
                                                                         : output.parentWidget());
    // The first block containing this text is the error report line for the failed statement.
    const QTextBlock errorLine = output.document()->find(QStringLiteral("Ошибка в строке")).block();
    QVERIFY(errorLine.isValid());
    // A line without an error leads nowhere: the caret stays.
    editor.setCursorPosition(0, 0);
    const auto doubleClick = [&output](const QTextBlock& block) {
        QTextCursor at(block);
        output.setTextCursor(at);
        output.ensureCursorVisible();
        QTest::mouseDClick(output.viewport(), Qt::LeftButton, {},
                           output.cursorRect(at).center() + QPoint(2, 0));
    };
    // Two blocks above the error report is a line without an error.
    doubleClick(errorLine.previous().previous());
    QCOMPARE(editor.CaretLine(), 1);
    doubleClick(errorLine);
    // A double-click on an error line also switches the tabs back to index 0.
    QCOMPARE(form.Pages().currentIndex(), 0);
    QCOMPARE(editor.CaretLine(), 4);
    QCOMPARE(editor.CaretColumn(), 8);

    // The markers go with the first change of the text.
    QTest::keyClick(&editor, Qt::Key_Space);
    QCOMPARE(editor.ErrorMarkedLines(), std::vector<int>{});
}

}  // namespace quillmark::gui::test
