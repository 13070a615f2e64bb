// The dialog "Открыть журнал": the format clears the name, "Открыть" needs a
// format and a name, and "Использовать текущий журнал" puts in the journal
// being written and gives back what was there when unticked.
#include "tests/gui/SelectLogDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/gui/SelectLogDialog.h"

namespace quillmark::gui::test {
namespace {

// The journal being written: an enabled table journal whose format code is stored as upper-case
// DB. With false instead, the tick box is disabled, as OpensWithNothingChosen checks.
const TCurrentLog kTableLog{true, QStringLiteral("DB"), QStringLiteral("SCOTT.QM_LOG")};

// Chooses a format as the user does, by the keyboard on the closed list.
void ChooseFormat(TSelectLogDialog& dialog, int index) {
    QComboBox& format = dialog.Format();
    format.setFocus();
    // Steps one item per key press until the index is reached; -1 leaves a fresh dialog untouched,
    // since it already starts at -1.
    while (format.currentIndex() < index) {
        QTest::keyClick(&format, Qt::Key_Down);
    }
    while (format.currentIndex() > index) {
        QTest::keyClick(&format, Qt::Key_Up);
    }
}

}  // namespace

void TSelectLogDialogTest::OpensWithNothingChosen() {
    TSelectLogDialog dialog(kTableLog, {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Открыть журнал"));
    QCOMPARE(dialog.Format().currentIndex(), -1);
    QCOMPARE(dialog.Format().count(), 3);
    QCOMPARE(dialog.Format().itemText(2), QStringLiteral("Таблица Oracle"));
    QVERIFY(dialog.Name().text().isEmpty());
    QVERIFY(!dialog.CurrentLog().isChecked());
    QVERIFY(dialog.CurrentLog().isEnabled());
    QVERIFY(!dialog.Open().isEnabled());
    QVERIFY(dialog.Open().isDefault());
    QVERIFY(dialog.FormatCode().isEmpty());

    // A current journal that is not enabled leaves the tick box unusable.
    TSelectLogDialog off({false, QStringLiteral("txt"), QStringLiteral("x.log")}, {});
    QVERIFY(!off.CurrentLog().isEnabled());
}

// Each row gives the format index, the name typed, whether Open ends up enabled, and the expected
// code; indexes 0, 1 and 2 give txt, xml and db.
void TSelectLogDialogTest::OpenNeedsAFormatAndAName_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("code");
    QTest::newRow("text file") << 0 << "quillmark.log" << true << "txt";
    QTest::newRow("xml file") << 1 << "c:\\logs\\q.xml" << true << "xml";
    QTest::newRow("table") << 2 << "scott.qm_log" << true << "db";
    // A name of spaces counts as no name, so Open stays off.
    QTest::newRow("blank name") << 2 << "   " << false << "db";
    QTest::newRow("no name") << 0 << "" << false << "txt";
    // Index -1 leaves the format unchosen, so the code stays empty.
    QTest::newRow("name without format") << -1 << "quillmark.log" << false << "";
}

void TSelectLogDialogTest::OpenNeedsAFormatAndAName() {
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(QString, code);
    TSelectLogDialog dialog(kTableLog, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ChooseFormat(dialog, format);
    dialog.Name().setFocus();
    // The name is typed key by key, so the dialog reacts to each edit as it would for a user.
    QTest::keyClicks(&dialog.Name(), name);
    QCOMPARE(dialog.Open().isEnabled(), enabled);
    QCOMPARE(dialog.FormatCode(), code);
    // LogName returns the text as typed, spaces included, as the blank row shows.
    QCOMPARE(dialog.LogName(), name);
    // Return in the name field accepts the dialog only when Open is enabled.
    QTest::keyClick(&dialog.Name(), Qt::Key_Return);
    QCOMPARE(dialog.result() == QDialog::Accepted, enabled);
}

void TSelectLogDialogTest::ChoosingAFormatClearsTheName() {
    TSelectLogDialog dialog(kTableLog, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A format is chosen first, so that the name alone turns Open on.
    ChooseFormat(dialog, 0);
    dialog.Name().setText(QStringLiteral("quillmark.log"));
    QVERIFY(dialog.Open().isEnabled());
    ChooseFormat(dialog, 2);
    QVERIFY(dialog.Name().text().isEmpty());
    QVERIFY(!dialog.Open().isEnabled());
}

// Two starting states for the untick to restore: nothing chosen, and the text format with a name.
void TSelectLogDialogTest::CurrentLogIsPutInAndTakenBack_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing chosen") << -1 << "";
    QTest::newRow("a text file") << 0 << "old.log";
}

void TSelectLogDialogTest::CurrentLogIsPutInAndTakenBack() {
    QFETCH(int, format);
    QFETCH(QString, name);
    TSelectLogDialog dialog(kTableLog, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ChooseFormat(dialog, format);
    dialog.Name().setText(name);

    // The click lands near the left edge, on the box itself, half-way down.
    QTest::mouseClick(&dialog.CurrentLog(), Qt::LeftButton, {},
                      QPoint(4, dialog.CurrentLog().height() / 2));
    QVERIFY(dialog.CurrentLog().isChecked());
    // The stored code is matched whatever its letter case.
    QCOMPARE(dialog.FormatCode(), QStringLiteral("db"));
    QCOMPARE(dialog.LogName(), QStringLiteral("SCOTT.QM_LOG"));
    QVERIFY(!dialog.Format().isEnabled());
    QVERIFY(!dialog.Name().isEnabled());
    QVERIFY(!dialog.BrowseButton().isEnabled());
    QVERIFY(dialog.Open().isEnabled());

    QTest::mouseClick(&dialog.CurrentLog(), Qt::LeftButton, {},
                      QPoint(4, dialog.CurrentLog().height() / 2));
    QVERIFY(!dialog.CurrentLog().isChecked());
    // Unticking brings back the format index and name held before the tick, not those of the
    // current journal.
    QCOMPARE(dialog.Format().currentIndex(), format);
    QCOMPARE(dialog.LogName(), name);
    QVERIFY(dialog.Format().isEnabled());
    QVERIFY(dialog.Name().isEnabled());
    QVERIFY(dialog.BrowseButton().isEnabled());
    // Open follows the restored state: on for the text row, off when nothing was chosen.
    QCOMPARE(dialog.Open().isEnabled(), format >= 0 && !name.isEmpty());
}

void TSelectLogDialogTest::BrowseAsksForTheSelectedFormat() {
    QList<int> asked;
    std::optional<QString> answer;
    // The browse callback records each format index it is asked with and returns the current
    // answer; an empty optional acts as a cancel.
    TSelectLogDialog dialog(kTableLog, [&](QWidget*, int formatIndex) {
        asked.append(formatIndex);
        return answer;
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Without a format there is nothing to browse for.
    QTest::mouseClick(&dialog.BrowseButton(), Qt::LeftButton);
    QVERIFY(asked.isEmpty());

    ChooseFormat(dialog, 2);
    answer = QStringLiteral("SCOTT.QM_LOG");
    QTest::mouseClick(&dialog.BrowseButton(), Qt::LeftButton);
    QCOMPARE(dialog.LogName(), QStringLiteral("SCOTT.QM_LOG"));
    // A cancelled choice keeps the name.
    answer.reset();
    QTest::mouseClick(&dialog.BrowseButton(), Qt::LeftButton);
    QCOMPARE(dialog.LogName(), QStringLiteral("SCOTT.QM_LOG"));
    // There are two asks, both at index 2, because the first click, made with no format, never
    // reached the callback.
    QCOMPARE(asked, (QList<int>{2, 2}));
}

}  // namespace quillmark::gui::test
