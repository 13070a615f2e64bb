// The editor's tools in the main window: find and replace with wrap, go to
// line with the caret's place in the status bar, the comment toggle, find on
// the output page.
#include "tests/gui/EditorToolsTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/gui/FindBar.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {
namespace {

const QString kScript =
    QStringLiteral("select a from t;\r\nSELECT b from t1;\r\nselect c from t;\r\n");

// The editor's selection as text.
QString Selected(TMainForm& form) {
    return form.Editor().selectedText();
}

int SelectedLine(TMainForm& form) {
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    form.Editor().getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return lineFrom;
}

void OpenFind(TMainForm& form, const QString& text, bool replace = false) {
    (replace ? form.EditorActions().actEditReplace : form.EditorActions().actEditFind)->trigger();
    form.FindBar().FindField().setText(text);
}

}  // namespace

void TEditorToolsTest::Actions_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    const auto row = [](const char* name, const char* caption, const char* shortcut) {
        QTest::newRow(name) << QString::fromUtf8(caption) << QString::fromUtf8(shortcut);
    };
    row("actEditFind", "Найти...", "Ctrl+F");
    row("actEditFindNext", "Найти далее", "F3");
    row("actEditFindPrevious", "Найти назад", "Shift+F3");
    row("actEditReplace", "Заменить...", "Ctrl+H");
    row("actEditGoToLine", "Перейти к строке...", "Ctrl+G");
    row("actEditToggleComment", "Закомментировать/раскомментировать", "Ctrl+/");
}

void TEditorToolsTest::Actions() {
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    TFormFixture fixture(false);
    QAction* found = nullptr;
    for (QAction* action : fixture.Form().EditorActions().All()) {
        if (action->objectName() == QString::fromUtf8(QTest::currentDataTag())) {
            found = action;
        }
    }
    QVERIFY(found != nullptr);
    QCOMPARE(found->text(), caption);
    QCOMPARE(found->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(found->property("category").toString(), QStringLiteral("Правка"));
    QVERIFY(!found->statusTip().isEmpty());
    QVERIFY(fixture.Form().actions().contains(found));
}

void TEditorToolsTest::FindCyclesAndWraps() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.Editor().LoadText(kScript);
    OpenFind(form, QStringLiteral("select"));
    QVERIFY(form.FindBar().isVisibleTo(&form));
    QVERIFY(!form.FindBar().ReplaceShown());

    // Forward through the three lines (case ignored), then round to the first.
    QAction* next = form.EditorActions().actEditFindNext;
    for (int line : {0, 1, 2}) {
        next->trigger();
        QCOMPARE(SelectedLine(form), line);
        QCOMPARE(Selected(form).toLower(), QStringLiteral("select"));
        QVERIFY(form.StatusPanel(0).text().isEmpty());
    }
    form.EditorActions().actEditFindNext->trigger();
    QCOMPARE(SelectedLine(form), 0);
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Поиск продолжен с начала текста"));

    // Backward from the first goes round to the last.
    form.EditorActions().actEditFindPrevious->trigger();
    QCOMPARE(SelectedLine(form), 2);
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Поиск продолжен с конца текста"));

    // Case and whole word narrow it down.
    form.FindBar().MatchCaseBox().setChecked(true);
    form.FindBar().FindField().setText(QStringLiteral("SELECT"));
    QVERIFY(form.FindBar().FindNext());
    QCOMPARE(SelectedLine(form), 1);
    form.FindBar().MatchCaseBox().setChecked(false);
    form.FindBar().WholeWordBox().setChecked(true);
    form.FindBar().FindField().setText(QStringLiteral("t"));
    QVERIFY(form.FindBar().FindNext());
    QCOMPARE(SelectedLine(form), 2);
    QCOMPARE(Selected(form), QStringLiteral("t"));

    form.FindBar().FindField().setText(QStringLiteral("missing"));
    QVERIFY(!form.FindBar().FindNext());
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Не найдено: missing"));
}

void TEditorToolsTest::FindKeepsPlacesAfterCharactersTheCodePageLacks() {
    // "✓" has no Windows-1251 byte and the emoji is two UTF-16 units: the
    // selection must still land on the match, not beside it.
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.Editor().LoadText(QStringLiteral("-- ✓ 😀 Таблица\r\nдругая таблица\r\n"));
    OpenFind(form, QStringLiteral("таблица"));
    QVERIFY(form.FindBar().FindNext());
    QCOMPARE(Selected(form), QStringLiteral("Таблица"));
    QVERIFY(form.FindBar().FindNext());
    QCOMPARE(Selected(form), QStringLiteral("таблица"));
    QCOMPARE(SelectedLine(form), 1);
}

void TEditorToolsTest::ReplaceCyclesAndReplaceAllUndoAsOneStep() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.Editor().LoadText(kScript);
    OpenFind(form, QStringLiteral("t"), true);
    QVERIFY(form.FindBar().ReplaceShown());
    form.FindBar().WholeWordBox().setChecked(true);
    form.FindBar().ReplaceField().setText(QStringLiteral("emp✓"));

    // The first Replace only finds; the next replaces it and finds the next.
    QVERIFY(form.FindBar().ReplaceNext());
    QCOMPARE(form.Editor().text(), kScript);
    QVERIFY(form.FindBar().ReplaceNext());
    QCOMPARE(form.Editor().text(),
             QStringLiteral("select a from emp✓;\r\nSELECT b from t1;\r\nselect c from t;\r\n"));
    QCOMPARE(SelectedLine(form), 2);

    // Characters the code page lacks, before and between the matches, stay.
    const QString script = QStringLiteral("-- ✓ 😀\r\n") + kScript;
    form.Editor().LoadText(script);
    form.FindBar().RegularExpressionBox().setChecked(true);
    form.FindBar().WholeWordBox().setChecked(false);
    form.FindBar().FindField().setText(QStringLiteral("from (t\\d?)"));
    form.FindBar().ReplaceField().setText(QStringLiteral("from app.$1"));
    QCOMPARE(form.FindBar().ReplaceAll(), 3);
    QCOMPARE(form.Editor().text(),
             QStringLiteral("-- ✓ 😀\r\nselect a from app.t;\r\nSELECT b from app.t1;\r\n"
                            "select c from app.t;\r\n"));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Заменено: 3"));
    form.Editor().undo();
    QCOMPARE(form.Editor().text(), script);
}

void TEditorToolsTest::BadExpressionIsNoted() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.Editor().LoadText(kScript);
    OpenFind(form, QStringLiteral("(select"));
    form.FindBar().RegularExpressionBox().setChecked(true);
    QTest::keyClick(&form.FindBar().FindField(), Qt::Key_Return);
    QVERIFY(form.StatusPanel(0).text().startsWith(QStringLiteral("Неверное регулярное выражение")));
    QCOMPARE(form.Editor().text(), kScript);
}

void TEditorToolsTest::GoToLineAndCaretPanel() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Editor().LoadText(kScript);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->setIntValue(3);
        dialog->accept();
    });
    form.EditorActions().actEditGoToLine->trigger();
    QCOMPARE(form.Editor().CaretLine(), 3);
    // The editor reports caret moves as it updates its view.
    QTRY_COMPARE(form.StatusPanel(1).text(), QStringLiteral("3 : 1"));

    // Past the end: the last line; the column counts characters, not bytes.
    form.Editor().LoadText(QStringLiteral("-- Ёлка\r\nend;"));
    form.Editor().GoToLine(100);
    QCOMPARE(form.Editor().CaretLine(), 2);
    form.Editor().setCursorPosition(0, 0);
    QTest::keyClick(&form.Editor(), Qt::Key_End);
    QTRY_COMPARE(form.StatusPanel(1).text(), QStringLiteral("1 : 8"));
}

void TEditorToolsTest::CommentToggleWithTheKey() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Editor().LoadText(kScript);
    form.Editor().setFocus();
    // Lines 1 and 2 selected, the selection ending at the start of line 3.
    form.Editor().setSelection(0, 3, 2, 0);
    QTest::keyClick(&form.Editor(), Qt::Key_Slash, Qt::ControlModifier);
    const QString commented =
        QStringLiteral("-- select a from t;\r\n-- SELECT b from t1;\r\nselect c from t;\r\n");
    QCOMPARE(form.Editor().text(), commented);
    QTest::keyClick(&form.Editor(), Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(form.Editor().text(), kScript);
    form.Editor().undo();
    QCOMPARE(form.Editor().text(), commented);
}

void TEditorToolsTest::FindOnTheOutputPage() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.OutputPage().AppendRun(QStringLiteral("Таблица создана."), {}, true);
    form.OutputPage().AppendRun(QStringLiteral("ORA-00942: таблица не существует"), {}, true);
    form.Pages().setCurrentIndex(1);
    OpenFind(form, QStringLiteral("таблица"), true);
    QVERIFY(!form.FindBar().ReplaceShown());
    QVERIFY(form.FindBar().FindNext());
    QVERIFY(form.FindBar().FindNext());
    QCOMPARE(form.OutputPage().textCursor().selectedText(), QStringLiteral("таблица"));
    QCOMPARE(form.OutputPage().textCursor().blockNumber(), 1);
    QCOMPARE(form.Pages().currentIndex(), 1);
}

}  // namespace quillmark::gui::test
