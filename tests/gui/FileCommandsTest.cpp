// The file commands with a queued file chooser: Windows-1251 files read and
// written byte for byte, the title, the recent list, the question about
// unsaved text and the refusal of text the code page cannot hold.
#include "tests/gui/FileCommandsTest.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/gui/CommandListView.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "tests/gui/FormFixture.h"

namespace quillmark::gui::test {
namespace {

// "-- Привет, мир №1\r\nselect 'ё' from dual;\r\n" in Windows-1251.
const std::string kCyrillicScript =
    "-- \xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0 \xb9"
    "1\r\nselect '\xb8' from dual;\r\n";

QStringList MenuTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        texts.append(action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()));
    }
    return texts;
}

}  // namespace

void TFileCommandsTest::OpenLoadsWindows1251AndTitlesTheWindow() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString path = fixture.WriteFile(QStringLiteral("demo.sql"), kCyrillicScript);
    fixture.Chooser().Answers.push_back(path);
    form.Pages().setCurrentIndex(1);
    form.Actions().actFileOpen->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    QCOMPARE(form.Editor().text(),
             QStringLiteral("-- Привет, мир №1\r\nselect 'ё' from dual;\r\n"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillmark for Oracle - demo.sql"));
    QCOMPARE(form.windowIconText(),
             QStringLiteral("Quillmark for Oracle - demo.sql - QUILLMARK@SANDBOX:") +
                 fixture.Path(QStringLiteral("db")).toUpper());
    QCOMPARE(form.CurrentFileName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(form.Pages().currentIndex(), 0);
    QVERIFY(!form.Editor().TextModified());
    QVERIFY(!form.Actions().actFileSave->isEnabled());
    // Opening runs the analysis: one row per command.
    QCOMPARE(form.CommandList().model()->rowCount(), 1);
}

void TFileCommandsTest::SaveAsWritesTheSameBytesBack() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    fixture.Chooser().Answers.push_back(
        fixture.WriteFile(QStringLiteral("in.sql"), kCyrillicScript));
    form.Actions().actFileOpen->trigger();
    const QString copy = fixture.Path(QStringLiteral("copy.sql"));
    fixture.Chooser().Answers.push_back(copy);
    form.Actions().actFileSaveAs->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    QCOMPARE(fixture.Chooser().SaveAsPrefills, QStringList{fixture.Path("in.sql")});
    QCOMPARE(TFormFixture::ReadBytes(copy), kCyrillicScript);
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillmark for Oracle - copy.sql"));
    // Save As leaves the recent list alone.
    QCOMPARE(MenuTexts(form.ReopenMenu()), QStringList{"1. " + fixture.Path("in.sql") + " *"});

    // A new text gets CR LF line ends.
    form.Actions().actFileNew->trigger();
    QTest::keyClicks(&form.Editor(), QStringLiteral("select 1"));
    QTest::keyClick(&form.Editor(), Qt::Key_Return);
    QTest::keyClicks(&form.Editor(), QStringLiteral("from dual;"));
    const QString fresh = fixture.Path(QStringLiteral("fresh.sql"));
    fixture.Chooser().Answers.push_back(fresh);
    QVERIFY(form.Actions().actFileSave->isEnabled());
    form.Actions().actFileSave->trigger();
    QCOMPARE(TFormFixture::ReadBytes(fresh), std::string("select 1\r\nfrom dual;"));
    QVERIFY(!form.Actions().actFileSave->isEnabled());
}

void TFileCommandsTest::NewGivesAnUntitledText() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    fixture.Chooser().Answers.push_back(
        fixture.WriteFile(QStringLiteral("a.sql"), "select 1 from dual;\r\n"));
    form.Actions().actFileOpen->trigger();
    const QString commands = form.CountLabel(0).text();
    form.Pages().setCurrentIndex(1);
    form.Actions().actFileNew->trigger();
    QCOMPARE(form.Editor().text(), QString());
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillmark for Oracle - Untitled.sql "));
    QCOMPARE(form.CurrentFileName(), QString());
    QCOMPARE(form.CommandList().model()->rowCount(), 0);
    QCOMPARE(form.Pages().currentIndex(), 0);
    // The counts stay as they were.
    QCOMPARE(form.CountLabel(0).text(), commands);
    QVERIFY(!form.Actions().actFileSave->isEnabled());
}

void TFileCommandsTest::ReopenMarksTheTextModified() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString first = fixture.WriteFile(QStringLiteral("first.sql"), "select 1 from dual;\r\n");
    const QString second = fixture.WriteFile(QStringLiteral("second.sql"), kCyrillicScript);
    fixture.Chooser().Answers = {first, second};
    form.Actions().actFileOpen->trigger();
    form.Actions().actFileOpen->trigger();
    QVERIFY(form.OpenButton().menu() != nullptr);
    form.Pages().setCurrentIndex(1);
    fixture.Boxes().SaveAnswer = TSaveAnswer::Discard;
    // The second entry of the menu is the first file.
    form.ReopenMenu().actions().at(1)->trigger();
    QCOMPARE(form.Editor().text(), QStringLiteral("select 1 from dual;\r\n"));
    QVERIFY(form.Editor().TextModified());
    QVERIFY(form.Actions().actFileSave->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillmark for Oracle - first.sql"));
    // The analysis that follows shows the script page.
    QCOMPARE(form.Pages().currentIndex(), 0);
    QCOMPARE(MenuTexts(form.ReopenMenu()), (QStringList{"1. " + second, "2. " + first + " *"}));
}

void TFileCommandsTest::AFailedReopenChangesNothing() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString gone = fixture.WriteFile(QStringLiteral("gone.sql"), "select 1 from dual;\r\n");
    const QString kept = fixture.WriteFile(QStringLiteral("kept.sql"), kCyrillicScript);
    fixture.Chooser().Answers = {gone, kept};
    form.Actions().actFileOpen->trigger();
    form.Actions().actFileOpen->trigger();
    QVERIFY(QFile::remove(gone));
    form.ReopenMenu().actions().at(1)->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"error"});
    QCOMPARE(fixture.Boxes().Calls[0].Title, QStringLiteral("Quillmark for Oracle"));
    QCOMPARE(form.CurrentFileName(), kept);
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillmark for Oracle - kept.sql"));
    QVERIFY(!form.Editor().TextModified());
    QCOMPARE(MenuTexts(form.ReopenMenu()), (QStringList{"1. " + kept + " *", "2. " + gone}));
}

void TFileCommandsTest::RecentList_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("new files go first")
        << 5 << QStringList{"a", "b", "c"} << QStringList{"1. c *", "2. b", "3. a"};
    QTest::newRow("a known file keeps its place")
        << 5 << QStringList{"a", "b", "c", "a"} << QStringList{"1. c", "2. b", "3. a *"};
    QTest::newRow("another letter case is the same file")
        << 5 << QStringList{"a", "b", "A"} << QStringList{"1. b", "2. a *"};
    QTest::newRow("a full list drops its last entry")
        << 2 << QStringList{"a", "b", "c"} << QStringList{"1. c *", "2. b"};
    QTest::newRow("one entry holds the last new file")
        << 1 << QStringList{"a", "b", "b"} << QStringList{"1. b *"};
}

void TFileCommandsTest::RecentList() {
    QFETCH(int, count);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, menu);
    TFormFixture fixture;
    fixture.Settings().RecentFilesCount = count;
    // On Linux "A.sql" is a file of its own; the list still takes it for "a.sql".
    for (const char* name : {"a", "b", "c", "A"}) {
        fixture.WriteFile(QString::fromUtf8(name) + QStringLiteral(".sql"),
                          "select 1 from dual;\r\n");
    }
    for (const QString& name : opened) {
        fixture.Chooser().Answers.push_back(fixture.Path(name + QStringLiteral(".sql")));
        fixture.Form().Actions().actFileOpen->trigger();
    }
    // "2. b" stands for "2. <folder>/b.sql".
    QStringList expected;
    for (QString entry : menu) {
        const qsizetype name = entry.indexOf(QStringLiteral(". ")) + 2;
        entry.insert(name + 1, QStringLiteral(".sql"));
        entry.insert(name, fixture.Path(QStringLiteral("x")).chopped(1));
        expected.append(entry);
    }
    QCOMPARE(MenuTexts(fixture.Form().ReopenMenu()), expected);
    QVERIFY(fixture.Form().ReopenMenu().isEnabled());
}

void TFileCommandsTest::UnsavedTextIsAskedAbout_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancel keeps the text") << static_cast<int>(TSaveAnswer::Cancel) << false;
    QTest::newRow("discard drops it") << static_cast<int>(TSaveAnswer::Discard) << true;
}

void TFileCommandsTest::UnsavedTextIsAskedAbout() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.Editor().setText(QStringLiteral("select 2 from dual;"));
    QVERIFY(form.Editor().TextModified());
    fixture.Boxes().SaveAnswer = static_cast<TSaveAnswer>(answer);
    fixture.Chooser().Answers.push_back(
        fixture.WriteFile(QStringLiteral("other.sql"), "select 1 from dual;\r\n"));
    form.Actions().actFileOpen->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"save"});
    QCOMPARE(fixture.Boxes().Calls[0].Text,
             QStringLiteral("Сохранить изменения в файле Untitled.sql?"));
    QCOMPARE(form.Editor().text() == QStringLiteral("select 2 from dual;"), !opened);
}

void TFileCommandsTest::TextWindows1251LacksIsRefused() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.Editor().setText(QStringLiteral("select 1 from dual;\r\nselect '€ ✓' from dual;"));
    const QString path = fixture.Path(QStringLiteral("check.sql"));
    fixture.Chooser().Answers.push_back(path);
    form.Actions().actFileSaveAs->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"error"});
    QVERIFY2(fixture.Boxes().Calls[0].Text.contains(QStringLiteral("строке 2, столбце 11")),
             qPrintable(fixture.Boxes().Calls[0].Text));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(form.CurrentFileName(), QString());
    form.Actions().actRun->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), (QStringList{"error", "error"}));
    QVERIFY(fixture.Boxes().Calls[1].Text.contains(QStringLiteral("U+2713")));
}

void TFileCommandsTest::Utf8FileOpensConvertedAndIsSavedAsUtf8() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    // With a byte order mark and LF line ends: both stay on Save.
    const std::string bytes = "\xEF\xBB\xBFprompt Привет\nselect 'ё' from dual;\n";
    const QString path = fixture.WriteFile(QStringLiteral("utf8.sql"), bytes);
    fixture.Chooser().Answers.push_back(path);
    form.Actions().actFileOpen->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    QCOMPARE(form.Editor().text(), QStringLiteral("prompt Привет\nselect 'ё' from dual;\n"));
    QVERIFY(!form.Editor().isReadOnly());
    QCOMPARE(form.StatusPanel(0).text(),
             QStringLiteral("Файл в кодировке UTF-8 преобразован в Windows-1251"));
    // The BOM no longer reaches the first command: two commands, the run clean.
    QCOMPARE(form.CommandList().model()->rowCount(), 2);
    form.Actions().actRun->trigger();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("Привет")));

    form.Editor().insertAt(QStringLiteral("-- ✓\n"), 2, 0);
    QVERIFY(form.Save());
    QCOMPARE(TFormFixture::ReadBytes(path), bytes + "-- \xE2\x9C\x93\n");
}

void TFileCommandsTest::Utf8FileWithACharacterWindows1251LacksOpensForViewing() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString path =
        fixture.WriteFile(QStringLiteral("marks.sql"), "prompt €uro\r\nprompt ok ✓\r\n");
    fixture.Chooser().Answers.push_back(path);
    form.Actions().actFileOpen->trigger();
    // One message, no error box from the analysis behind it.
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"message"});
    const QString message = fixture.Boxes().Calls[0].Text;
    QVERIFY2(message.contains(QStringLiteral("«✓» (U+2713) в строке 2, столбце 11")),
             qPrintable(message));
    QCOMPARE(form.StatusPanel(0).text(), message);
    QVERIFY(form.Editor().isReadOnly());
    QCOMPARE(form.Editor().text(), QStringLiteral("prompt €uro\r\nprompt ok ✓\r\n"));
    QCOMPARE(form.CurrentFileName(), QFileInfo(path).absoluteFilePath());

    // The next file is editable again.
    fixture.Chooser().Answers.push_back(
        fixture.WriteFile(QStringLiteral("plain.sql"), kCyrillicScript));
    form.Actions().actFileOpen->trigger();
    QVERIFY(!form.Editor().isReadOnly());
}

void TFileCommandsTest::DroppedFilesOpenTheFirstAndListTheOthers_data() {
    QTest::addColumn<bool>("onEditor");
    QTest::newRow("on the window") << false;
    QTest::newRow("on the editor") << true;
}

void TFileCommandsTest::DroppedFilesOpenTheFirstAndListTheOthers() {
    QFETCH(bool, onEditor);
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString first = fixture.WriteFile(QStringLiteral("first.sql"), kCyrillicScript);
    const QString second =
        fixture.WriteFile(QStringLiteral("second.sql"), "select 2 from dual;\r\n");
    const QString third = fixture.WriteFile(QStringLiteral("third.sql"), "select 3 from dual;\r\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second),
                  QUrl::fromLocalFile(third), QUrl(QStringLiteral("https://example.org/x.sql"))});
    // Text beside the files: the editor must not insert it.
    data.setText(first);
    QWidget* target = onEditor ? form.Editor().viewport() : static_cast<QWidget*>(&form);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());

    QCOMPARE(fixture.Boxes().Kinds(), QStringList());
    QCOMPARE(form.CurrentFileName(), QFileInfo(first).absoluteFilePath());
    QCOMPARE(form.Editor().text(),
             QStringLiteral("-- Привет, мир №1\r\nselect 'ё' from dual;\r\n"));
    QVERIFY(!form.Editor().TextModified());
    QCOMPARE(MenuTexts(form.ReopenMenu()),
             (QStringList{"1. " + first + " *", "2. " + second, "3. " + third}));

    // A drag without local files is refused.
    QMimeData text;
    text.setText(QStringLiteral("select 1 from dual;"));
    QDragEnterEvent plain(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &plain);
    QVERIFY(!plain.isAccepted());
}

void TFileCommandsTest::FileChangedOnDiskIsReadAgainOrAskedAbout() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    const QString path =
        fixture.WriteFile(QStringLiteral("watched.sql"), "select 1 from dual;\r\n");
    fixture.Chooser().Answers.push_back(path);
    form.Actions().actFileOpen->trigger();

    // Unmodified: read again as soon as the file changes, with a note.
    fixture.WriteFile(QStringLiteral("watched.sql"), "select 22 from dual;\r\n");
    QTRY_COMPARE(form.Editor().text(), QStringLiteral("select 22 from dual;\r\n"));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Файл изменён на диске и загружен заново"));
    QVERIFY(!form.Editor().TextModified());
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());

    // Modified: asked; "No" keeps the text and does not ask again.
    form.Editor().insertAt(QStringLiteral("-- mine\r\n"), 0, 0);
    fixture.WriteFile(QStringLiteral("watched.sql"), "select 333 from dual;\r\n");
    fixture.Boxes().QuestionAnswer = false;
    form.CheckFileOnDisk();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"question"});
    QVERIFY(fixture.Boxes().Calls[0].Text.startsWith(
        QStringLiteral("Файл watched.sql изменён на диске.")));
    QCOMPARE(form.Editor().text(), QStringLiteral("-- mine\r\nselect 22 from dual;\r\n"));
    form.CheckFileOnDisk();
    QCOMPARE(fixture.Boxes().Kinds(), QStringList{"question"});

    // "Yes" reads the file again.
    fixture.WriteFile(QStringLiteral("watched.sql"), "select 4444 from dual;\r\n");
    fixture.Boxes().QuestionAnswer = true;
    form.CheckFileOnDisk();
    QCOMPARE(fixture.Boxes().Kinds(), (QStringList{"question", "question"}));
    QCOMPARE(form.Editor().text(), QStringLiteral("select 4444 from dual;\r\n"));
    QVERIFY(!form.Editor().TextModified());

    // The program's own Save is no change.
    form.Editor().insertAt(QStringLiteral("-- saved\r\n"), 0, 0);
    QVERIFY(form.Save());
    form.CheckFileOnDisk();
    QCoreApplication::processEvents();
    QCOMPARE(fixture.Boxes().Kinds(), (QStringList{"question", "question"}));
    QCOMPARE(form.Editor().text(), QStringLiteral("-- saved\r\nselect 4444 from dual;\r\n"));
}

}  // namespace quillmark::gui::test
