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
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {

void TSandboxRunTest::TheBundledExampleRunsInTheWindow() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    fixture.Chooser().Answers.push_back(
        TFormFixture::ExamplePath(QStringLiteral("deploy_demo.sql")));
    form.Actions().actFileOpen->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    form.Actions().actRun->trigger();

    // The one failing command is reported once the run is over.
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"message"});
    QCOMPARE(fixture.Boxes().Calls[0].Text,
             QStringLiteral("Внимание !!! Ошибка выполнения скрипта"));
    QAbstractItemModel& rows = *form.CommandList().model();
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
    QLabel& errors = form.CountLabel(4);
    QCOMPARE(errors.text(), QStringLiteral("Ошибок: 1"));
    QCOMPARE(errors.palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Скрипт выполнен с ошибками"));
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("PLS-00113")));
    QVERIFY(!form.Actions().actRunBreak->isEnabled());
    QVERIFY(form.Actions().actRun->isEnabled());
}

void TSandboxRunTest::ClearOutputEmptiesThePage() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // The logon printed its line.
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("Подключение: QUILLMARK@")));
    form.Actions().actClearOutput->trigger();
    QCOMPARE(form.OutputPage().toPlainText(), QString());
    QVERIFY(form.Dm().Script().Output().OutputLines().empty());
}

}  // namespace quillmark::gui::test
