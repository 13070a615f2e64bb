// The preferences dialog over the preferences' rules: enable rules, the
// journal format and its name button, Apply / OK / Cancel, the paths shown,
// the critical-objects list and the tabs.
#include "tests/gui/PreferencesDialogTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/MainFormState.h"
#include "app/Preferences.h"
#include "app/gui/AddObjectDialog.h"
#include "app/gui/GuiText.h"
#include "app/gui/MainForm.h"
#include "app/gui/PreferencesDialog.h"
#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"
#include "settings/Settings.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/GuiFakes.h"
#include "tests/settings/RecordingSettingsStore.h"

namespace quillmark::gui::test {

namespace {

// Runs the optional prepare callback on the settings and hands them back, so a test's overrides
// land before TPreferences is built from them in the member initializer.
TSettings& Prepared(TSettings& settings, const std::function<void(TSettings&)>& prepare) {
    if (prepare) {
        prepare(settings);
    }
    return settings;
}

// The dialog on its own settings, skin options and recording store; the
// browse buttons answer as told and note what they were asked.
struct TPreferencesFixture {
    // Members are initialized in declaration order, so Settings, Skin and Store must stay declared
    // before Preferences, which is built from them.
    TSettings Settings{"/tmp/qm-backup/"};
    TMainFormState Skin;
    TRecordingSettingsStore Store;
    TRecordingBoxes Boxes;
    TPreferences Preferences;
    // Every LogFile browse request is recorded with its dialog settings, while Table browses are
    // only counted. Both answer with Answer, where nullopt acts as a cancelled dialog.
    QList<TLogFileDialog> LogFileAsks;
    int TableAsks = 0;
    std::optional<QString> Answer;
    // Held by pointer so a test can destroy the dialog and build another on the same Preferences.
    std::unique_ptr<TPreferencesDialog> Dialog;

    // The browse callbacks capture this, so the fixture has to stay at its address for as long as
    // the dialog can call them.
    explicit TPreferencesFixture(const std::function<void(TSettings&)>& prepare = {})
        : Preferences(Prepared(Settings, prepare), Skin, Store) {
        TPreferencesBrowse browse;
        browse.LogFile = [this](QWidget*, const TLogFileDialog& dialog) {
            LogFileAsks.append(dialog);
            return Answer;
        };
        browse.Table = [this](QWidget*) {
            ++TableAsks;
            return Answer;
        };
        Dialog = std::make_unique<TPreferencesDialog>(Preferences, browse, Boxes);
    }

    // Blocks until the window is exposed. If that never happens, qFatal ends the whole test run
    // rather than leaving later checks to fail against a hidden dialog.
    TPreferencesDialog& Shown() {
        Dialog->show();
        if (!QTest::qWaitForWindowExposed(Dialog.get())) {
            qFatal("the preferences dialog was not shown");
        }
        return *Dialog;
    }
};

// setCurrentIndex does not emit activated, which QComboBox raises only for a user's choice. The
// signal is therefore emitted by hand to run the dialog's handling the way a real pick would.
void ChooseFormat(TPreferencesDialog& dialog, int index) {
    dialog.LogFormat().setCurrentIndex(index);
    emit dialog.LogFormat().activated(index);
}

// How many dark pixels the caption of tab Index has in Picture of the bar.
int Ink(const QImage& picture, const QRect& tab) {
    int ink = 0;
    for (int y = tab.top() + 3; y < tab.bottom() - 3; ++y) {
        for (int x = tab.left() + 3; x < tab.right() - 3; ++x) {
            if (QColor(picture.pixel(x, y)).lightness() < 110) {
                ++ink;
            }
        }
    }
    return ink;
}

}  // namespace

// All four combinations of the journal switch and the error-file switch.
void TPreferencesDialogTest::EnableRules_data() {
    QTest::addColumn<bool>("logEnable");
    QTest::addColumn<bool>("saveError");
    QTest::newRow("both off") << false << false;
    QTest::newRow("journal on") << true << false;
    QTest::newRow("error file on") << false << true;
    QTest::newRow("both on") << true << true;
}

// The journal's format, name and name button follow LogEnable, and the error-file name and button
// follow SaveError. Apply starts disabled, and the XML format shows as index 1 even while its
// controls are disabled.
void TPreferencesDialogTest::EnableRules() {
    QFETCH(bool, logEnable);
    QFETCH(bool, saveError);
    TPreferencesFixture fixture([&](TSettings& settings) {
        settings.LogEnable = logEnable;
        settings.SaveError = saveError;
        settings.LogFormat = "XML";
        settings.LogName = "deploy.xml";
    });
    TPreferencesDialog& dialog = fixture.Shown();
    const auto check = [&](bool log, bool errors) {
        QCOMPARE(dialog.LogFormat().isEnabled(), log);
        QCOMPARE(dialog.LogName().isEnabled(), log);
        QCOMPARE(dialog.LogNameButton().isEnabled(), log);
        QCOMPARE(dialog.ErrorFileName().isEnabled(), errors);
        QCOMPARE(dialog.ErrorFileButton().isEnabled(), errors);
    };
    check(logEnable, saveError);
    QCOMPARE(dialog.ApplyButton().isEnabled(), false);
    // Disabled controls keep their values.
    QCOMPARE(dialog.LogFormat().currentIndex(), 1);
    QCOMPARE(dialog.LogName().text(), QStringLiteral("deploy.xml"));

    // Each click flips only its own group: LogEnable leaves the error-file controls as they were,
    // and the first change enables Apply.
    dialog.LogEnable().click();
    check(!logEnable, saveError);
    QCOMPARE(dialog.ApplyButton().isEnabled(), true);
    dialog.SaveError().click();
    check(!logEnable, !saveError);
}

// Index 0 is the text format, 1 is XML and 2 is the table. The filters and suffix are what the
// file browse must be given; the table row has none because it uses the table browse.
void TPreferencesDialogTest::FormatChoicePreparesTheNameButton_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("text") << 0
                          << QStringList{QStringLiteral("Текстовые файлы (*.log)"),
                                         QStringLiteral("Все файлы (*)")}
                          << QStringLiteral("log");
    QTest::newRow("xml") << 1
                         << QStringList{QStringLiteral("XML файлы (*.xml)"),
                                        QStringLiteral("Все файлы (*)")}
                         << QStringLiteral("xml");
    QTest::newRow("table") << 2 << QStringList() << QString();
}

void TPreferencesDialogTest::FormatChoicePreparesTheNameButton() {
    QFETCH(int, format);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);
    // Starting from a "db" format with a table name, every row expects the format pick to clear
    // the name and enable Apply.
    TPreferencesFixture fixture([](TSettings& settings) {
        settings.LogEnable = true;
        settings.LogFormat = "db";
        settings.LogName = "OPS.JOURNAL";
    });
    TPreferencesDialog& dialog = fixture.Shown();
    ChooseFormat(dialog, format);
    QCOMPARE(dialog.LogName().text(), QString());
    QCOMPARE(dialog.ApplyButton().isEnabled(), true);

    // The table row answers with a schema-qualified name and the file rows with a path ending in
    // the row's suffix, so the name field shows the answer was taken.
    const QString chosen = format == 2 ? QStringLiteral("QUILLMARK.QM_JOURNAL")
                                       : QStringLiteral("/var/log/quillmark/deploy.") + suffix;
    fixture.Answer = chosen;
    dialog.LogNameButton().click();
    QCOMPARE(dialog.LogName().text(), chosen);
    // For the table, only the table browse runs. File formats ask the LogFile browse once, with
    // the row's filters, the first filter selected, the row's suffix and an empty file name, since
    // the format pick cleared the name.
    if (format == 2) {
        QCOMPARE(fixture.TableAsks, 1);
        QVERIFY(fixture.LogFileAsks.isEmpty());
        return;
    }
    QCOMPARE(fixture.TableAsks, 0);
    QCOMPARE(fixture.LogFileAsks.size(), 1);
    const TLogFileDialog& asked = fixture.LogFileAsks.front();
    QCOMPARE(asked.Filters, filters);
    QCOMPARE(asked.SelectedFilter, 0);
    QCOMPARE(asked.DefaultSuffix, suffix);
    QCOMPARE(asked.FileName, QString());
    // Cancelled: the name stays.
    fixture.Answer.reset();
    dialog.LogNameButton().click();
    QCOMPARE(dialog.LogName().text(), chosen);
}

void TPreferencesDialogTest::UntouchedOkWritesNothing() {
    TPreferencesFixture fixture;
    TPreferencesDialog& dialog = fixture.Shown();
    // Turning a page is no change.
    dialog.Pages().setCurrentIndex(4);
    // OK on an otherwise unchanged dialog still accepts it, while the recording store logs no
    // write.
    dialog.OkButton().click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(fixture.Store.Events.empty());
}

// Apply writes into the settings, the skin options and the store at once, then disables itself. A
// later change followed by Cancel is dropped: CharWidth stays at its prior 1000, the applied
// backup directory stays in place, and the store sees no further events.
void TPreferencesDialogTest::ApplyThenCancelKeepsTheAppliedValues() {
    TPreferencesFixture fixture;
    TPreferencesDialog& dialog = fixture.Shown();
    dialog.BackupDirectory().setText(QStringLiteral("/srv/backup"));
    dialog.ExtendedBorders().setChecked(true);
    dialog.ApplyButton().click();
    QCOMPARE(dialog.ApplyButton().isEnabled(), false);
    QCOMPARE(fixture.Settings.BackupDirectory, std::string("/srv/backup"));
    QCOMPARE(fixture.Skin.ExtendedBorders, true);
    QVERIFY(!fixture.Store.Events.empty());

    fixture.Store.Events.clear();
    dialog.CharWidth().setValue(42);
    dialog.CancelButton().click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fixture.Settings.CharWidth(), 1000);
    QCOMPARE(fixture.Settings.BackupDirectory, std::string("/srv/backup"));
    QVERIFY(fixture.Store.Events.empty());
}

// actPreferences->trigger() runs the dialog modally, so the zero-delay timer fires inside that
// modal loop and finds the dialog as the active modal widget; seen shows that it did. After OK,
// the new width and row limit reach the script in Dm and the settings, and no message box appears.
void TPreferencesDialogTest::OkFromTheMainWindowReachesTheScript() {
    TFormFixture fixture(false);
    TMainForm& form = fixture.Form();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool seen = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<TPreferencesDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        seen = true;
        dialog->CharWidth().setValue(80);
        dialog->MaxRowCount().setValue(7);
        dialog->OkButton().click();
    });
    form.Actions().actPreferences->trigger();
    QVERIFY(seen);
    QCOMPARE(form.Dm().Script().CharWidth, 80);
    QCOMPARE(form.Dm().Script().MaxRowCount, 7);
    QCOMPARE(fixture.Settings().CharWidth(), 80);
    QVERIFY(fixture.Boxes().Calls.isEmpty());
}

void TPreferencesDialogTest::RelativeNamesShowTheirFullPathsAndATableItsNote() {
    TPreferencesFixture fixture([](TSettings& settings) {
        settings.LogEnable = true;
        settings.LogFormat = "txt";
        settings.LogName = "deploy.log";
        settings.SaveError = true;
        settings.ErrorFileName = "/var/tmp/compile.err";
    });
    // The data directory is set after the fixture built its dialog, so the dialog is rebuilt.
    // Empty browse callbacks suffice because no browse button is clicked.
    fixture.Preferences.DataDirectory = "/opt/quillmark";
    // The paths are shown once the data directory is known: when the dialog opens.
    fixture.Dialog.reset();
    fixture.Dialog = std::make_unique<TPreferencesDialog>(fixture.Preferences, TPreferencesBrowse{},
                                                          fixture.Boxes);
    TPreferencesDialog& dialog = fixture.Shown();
    // A relative journal name is shown joined to the data directory and an absolute error-file
    // name as it is. Editing the name updates its path at once, and choosing the table format
    // replaces the path with a note.
    QVERIFY(dialog.LogNamePath().text().endsWith(QStringLiteral("/opt/quillmark/deploy.log")));
    QVERIFY(dialog.ErrorFilePath().text().endsWith(QStringLiteral("/var/tmp/compile.err")));
    dialog.LogName().setText(QStringLiteral("logs/deploy.log"));
    QVERIFY(dialog.LogNamePath().text().endsWith(QStringLiteral("/opt/quillmark/logs/deploy.log")));
    ChooseFormat(dialog, 2);
    QVERIFY(dialog.LogNamePath().text().contains(QStringLiteral("отдельный сеанс")));
}

// The unwritable journal path is refused before anything is applied: one error box names the
// folder, the dialog stays open, CharWidth and LogEnable keep their old values, and the store sees
// no write.
void TPreferencesDialogTest::AnUnwritableJournalIsRefusedAndNothingApplied() {
    TPreferencesFixture fixture;
    TPreferencesDialog& dialog = fixture.Shown();
    dialog.CharWidth().setValue(33);
    dialog.LogEnable().setChecked(true);
    ChooseFormat(dialog, 0);
    dialog.LogName().setText(QStringLiteral("/nonexistent-folder/deploy.log"));
    dialog.OkButton().click();
    QCOMPARE(fixture.Boxes.Kinds(), QStringList{QStringLiteral("error")});
    QVERIFY(fixture.Boxes.Calls.front().Text.contains(QStringLiteral("/nonexistent-folder")));
    QVERIFY(dialog.isVisible());
    QCOMPARE(fixture.Settings.CharWidth(), 1000);
    QCOMPARE(fixture.Settings.LogEnable, false);
    QVERIFY(fixture.Store.Events.empty());
}

// Critical objects are stored as CRLF-terminated lines. The trailing CRLF yields no empty item, so
// the list shows two entries.
void TPreferencesDialogTest::CriticalObjectsComeBackThroughTheCloseBox() {
    TPreferencesFixture fixture(
        [](TSettings& settings) { settings.CriticalObjects = "HR.EMPLOYEES\r\nSYS.*\r\n"; });
    TPreferencesDialog& dialog = fixture.Shown();
    dialog.Pages().setCurrentIndex(5);
    QStringList shown;
    // The zero-delay timer runs inside the modal list dialog opened by the click. It records the
    // entries, adds fin.Ledger and closes through close() rather than a button.
    QTimer::singleShot(0, &dialog, [&] {
        auto* list = qobject_cast<TAddObjectDialog*>(QApplication::activeModalWidget());
        if (list == nullptr) {
            return;
        }
        for (int row = 0; row < list->Objects().count(); ++row) {
            shown.append(list->Objects().item(row)->text());
        }
        list->ObjectName().setText(QStringLiteral("fin.Ledger"));
        list->AddButton().click();
        list->close();
    });
    dialog.CriticalObjects().click();
    QCOMPARE(shown, (QStringList{QStringLiteral("HR.EMPLOYEES"), QStringLiteral("SYS.*")}));
    // The added name reaches Preferences.Values and enables Apply before OK, and reaches Settings
    // after OK.
    QCOMPARE(fixture.Preferences.Values.CriticalObjects,
             std::string("HR.EMPLOYEES\r\nSYS.*\r\nfin.Ledger\r\n"));
    QCOMPARE(dialog.ApplyButton().isEnabled(), true);
    dialog.OkButton().click();
    QCOMPARE(fixture.Settings.CriticalObjects,
             std::string("HR.EMPLOYEES\r\nSYS.*\r\nfin.Ledger\r\n"));
}

void TPreferencesDialogTest::CriticalObjectsListEditing() {
    // The list is built from CP1251 bytes, so the Cyrillic name passes through that encoding
    // before the case-insensitive match below.
    TAddObjectDialog dialog(Utf8ToCp1251("HR.EMPLOYEES\r\nSYS.*\r\nКАДРЫ.ОТДЕЛЫ\r\n"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавить объект"));
    QVERIFY(dialog.CloseButton().isDefault());
    // Found without regard to case (Cyrillic too): selected, not added again.
    dialog.ObjectName().setText(QStringLiteral("кадры.отделы"));
    dialog.AddButton().click();
    QCOMPARE(dialog.Objects().count(), 3);
    QCOMPARE(dialog.Objects().currentRow(), 2);
    // An empty field adds nothing.
    dialog.ObjectName().setText(QStringLiteral("  "));
    dialog.AddButton().click();
    QCOMPARE(dialog.Objects().count(), 3);
    dialog.ObjectName().setText(QStringLiteral("ops.*"));
    dialog.AddButton().click();
    QCOMPARE(dialog.Objects().currentRow(), 3);
    QCOMPARE(dialog.Objects().currentItem()->text(), QStringLiteral("ops.*"));

    // The rows are HR.EMPLOYEES, SYS.*, КАДРЫ.ОТДЕЛЫ and ops.*. Deleting selected rows 0 and 2
    // leaves SYS.* and ops.*, which Text() writes back as CRLF-terminated lines.
    dialog.Objects().clearSelection();
    dialog.Objects().item(0)->setSelected(true);
    dialog.Objects().item(2)->setSelected(true);
    dialog.DeleteButton().click();
    QCOMPARE(dialog.Text(), std::string("SYS.*\r\nops.*\r\n"));
    // Deleting all entries leaves Text() empty, with no stray CRLF, and Close still accepts the
    // dialog.
    dialog.DeleteAllButton().click();
    QCOMPARE(dialog.Objects().count(), 0);
    QCOMPARE(dialog.Text(), std::string());
    dialog.CloseButton().click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TPreferencesDialogTest::EveryTabFitsAndTheActiveOneIsBold() {
    TPreferencesFixture fixture;
    TPreferencesDialog& dialog = fixture.Shown();
    QTabWidget& pages = dialog.Pages();
    // The tabs sit on the west side in a fixed caption order.
    QCOMPARE(pages.tabPosition(), QTabWidget::West);
    QStringList captions;
    for (int i = 0; i < pages.count(); ++i) {
        captions.append(pages.tabText(i));
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("Общие"), QStringLiteral("Интерфейс"),
                                    QStringLiteral("Скрипт"), QStringLiteral("Вывод"),
                                    QStringLiteral("Журнал"), QStringLiteral("Безопасность")}));
    // At the dialog's smallest size all six tabs lie inside the bar.
    dialog.resize(dialog.minimumSizeHint());
    // processEvents lets the resize and its layout settle before the tab rectangles are measured.
    QApplication::processEvents();
    QTabBar& bar = *pages.tabBar();
    for (int i = 0; i < pages.count(); ++i) {
        QVERIFY2(bar.rect().contains(bar.tabRect(i)), qPrintable(pages.tabText(i)));
    }
    // The caption of the active tab is drawn heavier than when another tab is active.
    for (int i = 0; i < pages.count(); ++i) {
        // other is the next tab round the bar, wrapping from the last tab to 0, so every tab is
        // measured first while inactive and then while active.
        const int other = (i + 1) % pages.count();
        pages.setCurrentIndex(other);
        const int plain = Ink(bar.grab().toImage(), bar.tabRect(i));
        pages.setCurrentIndex(i);
        const int bold = Ink(bar.grab().toImage(), bar.tabRect(i));
        QVERIFY2(
            bold > plain,
            qPrintable(QStringLiteral("%1: %2 <= %3").arg(pages.tabText(i)).arg(bold).arg(plain)));
    }
}

}  // namespace quillmark::gui::test
