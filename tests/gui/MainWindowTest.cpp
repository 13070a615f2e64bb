// The main window's frame: every action against the table of actions
// (caption, hint, shortcut, menu, enabled at start), the toolbar's order, the
// pages, and the keys that reach the actions while the editor has the focus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/gui/CommandListView.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "settings/MemorySettingsStore.h"
#include "tests/gui/FormFixture.h"
#include "tests/gui/MainWindowTest.h"
#include "tests/gui/ScriptedWindow.h"

namespace quillmark::gui::test {
namespace {

// Looks an action up by its objectName among everything form.Actions().All() returns, and the
// first match wins. It yields nullptr when no action carries the name, which ActionInventory
// guards with QVERIFY before touching the action.
QAction* FindAction(TMainForm& form, const QString& name) {
    for (QAction* action : form.Actions().All()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

// The title of the main menu that holds Action; empty when none does.
QString MenuOf(TMainForm& form, QAction* action) {
    for (QAction* top : form.menuBar()->actions()) {
        // Only actions placed directly in a top-level menu count. A top entry without a submenu is
        // skipped, and an action reachable only through a nested submenu, such as the reopen list,
        // gives an empty title.
        if (top->menu() != nullptr && top->menu()->actions().contains(action)) {
            return top->text();
        }
    }
    return {};
}

// Renders every shortcut in PortableText and joins them with ", " in the action's own order. So
// actRun's three keys read "F5, Ctrl+Return, Ctrl+Enter", and an action without keys gives an
// empty string, matching the inventory's shortcut column.
QString Shortcuts(QAction* action) {
    QStringList texts;
    for (const QKeySequence& key : action->shortcuts()) {
        texts.append(key.toString(QKeySequence::PortableText));
    }
    return texts.join(QStringLiteral(", "));
}

// Turns a menu's actions into the strings the expected lists in MenusToolbarAndPages use: a
// separator becomes "|", a submenu becomes its title followed by " >", and anything else becomes
// its caption.
QStringList ItemTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            texts.append(QStringLiteral("|"));
        } else if (action->menu() != nullptr) {
            texts.append(action->menu()->title() + QStringLiteral(" >"));
        } else {
            texts.append(action->text());
        }
    }
    return texts;
}

}  // namespace

// One row per action. The row tag is the action's objectName, which ActionInventory reads back
// through currentDataTag to find the action, so a tag that differs from the name makes that row
// fail at the null check. Hint is the status tip, category is the dynamic "category" property, and
// menu is the top-level menu title, or empty when no main menu holds the action.
void TMainWindowTest::ActionInventory_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("shortcuts");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("enabled");
    // Converts the UTF-8 literals to QString and streams them in the order the columns were added,
    // so every row must give its values in that same order.
    const auto row = [](const char* name, const char* caption, const char* hint,
                        const char* category, const char* shortcuts, const char* menu,
                        bool enabled) {
        QTest::newRow(name) << QString::fromUtf8(caption) << QString::fromUtf8(hint)
                            << QString::fromUtf8(category) << QString::fromUtf8(shortcuts)
                            << QString::fromUtf8(menu) << enabled;
    };
    row("actLogon", "Подключиться...", "Подключиться к базе данных", "Файл", "", "Файл", true);
    row("actFileNew", "Создать", "Создать новый файл", "Файл", "", "Файл", true);
    row("actFileOpen", "Открыть ...", "Открыть файл", "Файл", "Ctrl+O", "Файл", true);
    // Save starts disabled while Save As does not; the row checks the state of a freshly built
    // form.
    row("actFileSave", "Сохранить ...", "Сохранить текущий файл", "Файл", "", "Файл", false);
    row("actFileSaveAs", "Сохранить как", "Сохранить текущий файл под другим именем", "Файл", "",
        "Файл", true);
    row("actExit", "Выход", "Выход", "Файл", "", "Файл", true);
    row("actEditUndo", "Отмена", "Отмена", "Правка", "Ctrl+Z", "Правка", true);
    row("actEditCut", "Вырезать", "Вырезать", "Правка", "Ctrl+X", "Правка", true);
    row("actEditCopy", "Копировать", "Копировать", "Правка", "Ctrl+C", "Правка", true);
    row("actEditPaste", "Вставить", "Вставить", "Правка", "Ctrl+V", "Правка", true);
    row("actEditSelectAll", "Выделить всё", "Выделить всё", "Правка", "Ctrl+A", "Правка", true);
    // Clear output has a shortcut but sits in no main menu, so its menu column is empty.
    row("actClearOutput", "Очистить вывод", "Очистить буфер вывода", "Правка", "Ctrl+E", "", true);
    row("actLog", "Журнал", "Показать журнал", "Вид", "", "Вид", true);
    row("actRun", "Выполнить", "Выполнить скрипт", "Скрипт", "F5, Ctrl+Return, Ctrl+Enter",
        "Скрипт", true);
    // Both break actions start disabled; CloseIsRefusedWhileCompiling and
    // LiveRunShowsOutputAndStopsOnBreak see them enabled while their work is running.
    row("actRunBreak", "Прервать выполнение", "Прервать выполнение скрипта", "Скрипт", "Ctrl+Pause",
        "Скрипт", false);
    row("actCompileAll", "Компилировать всё", "Компилировать все инвалидные объекты", "Скрипт", "",
        "Скрипт", true);
    row("actCompileBreak", "Прервать компиляцию", "Прервать компиляцию", "Скрипт", "", "Скрипт",
        false);
    row("actAutoCompile", "Автоматическая компиляция", "Автоматическая компиляция", "Скрипт", "",
        "Скрипт", true);
    row("actBackupObject", "Сохранять резервную копию объекта", "Сохранять резервную копию объекта",
        "Скрипт", "", "Скрипт", true);
    row("actRefresh", "Обновить", "Обновить информацию разбора скрипта", "Скрипт", "", "Скрипт",
        true);
    // Like actClearOutput, this action is in no main menu, and the Script menu list in
    // MenusToolbarAndPages has no entry for it.
    row("actInvalidRefresh", "Обновить список инвалидных объектов",
        "Обновить список инвалидных объектов", "Скрипт", "", "", true);
    // The preferences, the help and the web site come with their own pages.
    row("actPreferences", "Настройка...", "", "Сервис", "", "", true);
    // The window entries carry no status tip, which the row expects as an empty hint.
    row("actWindow800x600", "800x600", "", "Окно", "", "Окно", true);
    row("actWindow640x480", "640x480", "", "Окно", "", "Окно", true);
    row("actWindowCold", "Золотое сечение", "", "Окно", "", "Окно", true);
    row("actContents", "Содержание", "", "Помощь", "F1", "Помощь", true);
    row("actSite", "Сайт программы...", "", "Помощь", "", "Помощь", true);
    row("actAbout", "О программе", "", "Помощь", "", "Помощь", true);
}

// Builds a new fixture per row, so the enabled column is compared against the form's state right
// after construction, before any action has run.
void TMainWindowTest::ActionInventory() {
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, category);
    QFETCH(QString, shortcuts);
    QFETCH(QString, menu);
    QFETCH(bool, enabled);
    TFormFixture fixture;
    QAction* action = FindAction(fixture.Form(), QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->statusTip(), hint);
    QCOMPARE(action->property("category").toString(), category);
    QCOMPARE(Shortcuts(action), shortcuts);
    QCOMPARE(MenuOf(fixture.Form(), action), menu);
    QCOMPARE(action->isEnabled(), enabled);
}

// Walks the menu bar in order, recording each top title and the flattened items of its submenu.
// Only the menus at indexes 0, 1, 3, 4 and 6 have their items compared, so «Вид» and «Окно» are
// checked here just by title.
void TMainWindowTest::MenusToolbarAndPages() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    QStringList menus;
    QList<QStringList> items;
    for (QAction* top : form.menuBar()->actions()) {
        menus.append(top->text());
        items.append(ItemTexts(top->menu()->actions()));
    }
    QCOMPARE(menus,
             (QStringList{"Файл", "Правка", "Вид", "Скрипт", "Инструменты", "Окно", "Помощь"}));
    // "Открыть повторно >" is the reopen submenu as ItemTexts marks it; its own entries are not
    // listed here.
    QCOMPARE(items[0],
             (QStringList{"Подключиться...", "|", "Создать", "Открыть ...", "Открыть повторно >",
                          "|", "Сохранить ...", "Сохранить как", "|", "Выход"}));
    QCOMPARE(items[1],
             (QStringList{"Отмена", "|", "Вырезать", "Копировать", "Вставить", "|", "Выделить всё",
                          "|", "Найти...", "Найти далее", "Найти назад", "Заменить...",
                          "Перейти к строке...", "Закомментировать/раскомментировать"}));
    QCOMPARE(items[3], (QStringList{"Выполнить", "Прервать выполнение", "|", "Компилировать всё",
                                    "Прервать компиляцию", "Автоматическая компиляция", "|",
                                    "Сохранять резервную копию объекта", "|", "Обновить"}));
    QCOMPARE(items[4], (QStringList{"Настройки"}));
    QCOMPARE(items[6], (QStringList{"Содержание", "|", "Сайт программы...", "|", "О программе"}));

    // The toolbar is found by its objectName, so renaming it breaks the lookup and the test fails
    // at the null check.
    auto* toolbar = form.findChild<QToolBar*>(QStringLiteral("tbMain"));
    QVERIFY(toolbar != nullptr);
    QStringList tools;
    for (QAction* action : toolbar->actions()) {
        QWidget* widget = toolbar->widgetForAction(action);
        if (action->isSeparator()) {
            tools.append(QStringLiteral("|"));
        } else if (auto* button = qobject_cast<QToolButton*>(widget);
                   button != nullptr && button->defaultAction() != action) {
            tools.append(button->defaultAction()->text());
        } else if (qobject_cast<QComboBox*>(widget) != nullptr) {
            tools.append(widget->objectName());
        } else {
            tools.append(action->text());
        }
    }
    QCOMPARE(tools, (QStringList{"Создать", "Открыть ...", "Сохранить ...", "|", "Вырезать",
                                 "Копировать", "Вставить", "|", "cmbLogonHistory", "|",
                                 "Сохранять резервную копию объекта", "Автоматическая компиляция",
                                 "|", "Выполнить", "Прервать выполнение", "Обновить"}));
    // The logon history combo is held to a fixed 180-pixel width and carries a tooltip naming the
    // current connection.
    QCOMPARE(form.LogonHistoryBox().width(), 180);
    QCOMPARE(form.LogonHistoryBox().toolTip(), QStringLiteral("Текущее подключение"));

    QStringList pages;
    for (int i = 0; i < form.Pages().count(); ++i) {
        pages.append(form.Pages().tabText(i));
    }
    QCOMPARE(pages,
             (QStringList{"Скрипт", "Вывод", "Изменяемые", "Зависимые", "Инвалидные", "Журнал"}));
    // Index 5 is the journal page, present in the tab widget but hidden until actLog is toggled
    // on.
    QCOMPARE(form.Pages().isTabVisible(5), false);
    // The three status panels keep widths of 350, 100 and 50 pixels, and the window may not shrink
    // below 640×480.
    QCOMPARE(form.StatusPanel(0).width(), 350);
    QCOMPARE(form.StatusPanel(1).width(), 100);
    QCOMPARE(form.StatusPanel(2).width(), 50);
    QCOMPARE(form.minimumSize(), QSize(640, 480));
}

// actLog toggles the journal tab. The first trigger makes the tab visible and current, and while
// it is current the counts panel is hidden. Moving to page 1 brings the panel back, and a second
// trigger hides the tab again.
void TMainWindowTest::JournalToggleShowsThePageAndHidesTheCounts() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.show();
    form.Actions().actLog->trigger();
    QVERIFY(form.Pages().isTabVisible(5));
    QCOMPARE(form.Pages().currentIndex(), 5);
    QVERIFY(form.CountsPanel().isHidden());
    form.Pages().setCurrentIndex(1);
    QVERIFY(!form.CountsPanel().isHidden());
    form.Actions().actLog->trigger();
    QVERIFY(!form.Pages().isTabVisible(5));
}

void TMainWindowTest::KeysWithTheEditorFocused_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");
    // Key and modifiers are stored as int and cast back in the test; each row names the action
    // that the key must trigger exactly once.
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "actRun";
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "actRun";
    // The keypad Enter carries KeypadModifier, as a real keypad press does, and must still reach
    // actRun through its Ctrl+Enter shortcut.
    QTest::newRow("Ctrl+Enter keypad")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << "actRun";
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << "actClearOutput";
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "actFileOpen";
}

// The window is activated and waited for because window-context shortcuts fire only in the active
// window. The key is then sent to the focused editor, and the spy requires exactly one trigger, so
// a key swallowed by the editor or handled twice both fail.
void TMainWindowTest::KeysWithTheEditorFocused() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Editor().setFocus();
    QSignalSpy triggered(FindAction(form, action), &QAction::triggered);
    QTest::keyClick(&form.Editor(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(triggered.count(), 1);
}

// With the editor focused, Ctrl+C must be handled by the editor itself. actEditCopy's triggered
// signal stays silent, yet the selected text, Cyrillic included, reaches the clipboard.
void TMainWindowTest::CopyStaysInTheEditor() {
    TFormFixture fixture;
    TMainForm& form = fixture.Form();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Editor().setText(QStringLiteral("select 'Привет' from dual;"));
    form.Editor().setFocus();
    form.Editor().selectAll();
    // Clearing the clipboard first means the final comparison can only pass if this key click did
    // the copying.
    QApplication::clipboard()->clear();
    QSignalSpy copy(form.Actions().actEditCopy, &QAction::triggered);
    QTest::keyClick(&form.Editor(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copy.count(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("select 'Привет' from dual;"));
}

// The recompile statement blocks until a break arrives, so actCompileAll->trigger() does not
// return until the break queued below ends the compile.
void TMainWindowTest::CloseIsRefusedWhileCompiling() {
    auto scripted = std::make_unique<TScriptedSession>();
    TScriptedSession& session = *scripted;
    session.On("BEGIN sys.utl_recomp.recomp_serial(NULL); END;").WaitsForBreak();
    // The invalid objects afterwards: none.
    AnswerObjectQueries(session);
    const auto fixture = ShownWindowOn(std::move(scripted));
    TMainForm& form = fixture->Form();
    // Each flag starts at the opposite of what the test expects, so if the queued lambda never
    // runs, the checks below fail instead of passing by default.
    bool closed = true;
    bool runEnabled = true;
    bool breakEnabled = false;
    // While the compile statement waits, the window's events go on.
    QTimer::singleShot(0, &form, [&] {
        closed = form.close();
        runEnabled = form.Actions().actRun->isEnabled();
        breakEnabled = form.Actions().actCompileBreak->isEnabled();
        form.Actions().actCompileBreak->trigger();
    });
    form.Actions().actCompileAll->trigger();
    QVERIFY(!closed);
    QVERIFY(!runEnabled);
    QVERIFY(breakEnabled);
    // The refused close shows exactly one box, a warning with the program title asking the user to
    // finish running processes. After the break, the status panel reports the compile as broken,
    // Run and Compile-break swap back, and the same close now succeeds.
    QCOMPARE(fixture->Boxes().Kinds(), QStringList{"warning"});
    QCOMPARE(fixture->Boxes().Calls[0].Title, QStringLiteral("Quillmark for Oracle"));
    QCOMPARE(fixture->Boxes().Calls[0].Text,
             QStringLiteral("Перед закрытием формы завершите все выполняемые процессы!"));
    QCOMPARE(form.StatusPanel(0).text(), QStringLiteral("Компиляция прервана"));
    QVERIFY(form.Actions().actRun->isEnabled());
    QVERIFY(!form.Actions().actCompileBreak->isEnabled());
    QVERIFY(form.close());
}

// Three statements: the first reports 14 rows processed, the second blocks until a break, and the
// third must never be sent.
void TMainWindowTest::LiveRunShowsOutputAndStopsOnBreak() {
    auto scripted = std::make_unique<TScriptedSession>();
    TScriptedSession& session = *scripted;
    session.On("update scott.emp set sal = sal").RowsProcessed(14).FunctionCode(5);
    session.On("select count(*) from big").WaitsForBreak();
    AnswerObjectQueries(session);
    const auto fixture = ShownWindowOn(std::move(scripted));
    TMainForm& form = fixture->Form();
    form.Editor().setText(
        QStringLiteral("update scott.emp set sal = sal;\n"
                       "select count(*) from big;\n"
                       "delete from scott.emp;\n"));
    QString outputDuringRun;
    bool runEnabled = true;
    bool refreshEnabled = true;
    bool breakEnabled = false;
    // ticks counts watcher timeouts. At the 10 ms interval, the 500-tick limit stops waiting after
    // about 5 seconds and snapshots whatever output is shown.
    int ticks = 0;
    // Looks at the window while the second statement waits; then breaks it.
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, &form, [&] {
        const QString shown = form.OutputPage().toPlainText();
        // Once a non-empty snapshot exists, later ticks return at once, so the state is captured
        // and the break triggered a single time. Before that, a tick waits until the second
        // statement appears in the output or the tick limit is reached.
        if (!outputDuringRun.isEmpty() ||
            (!shown.contains(QStringLiteral("select count(*) from big")) && ++ticks < 500)) {
            return;
        }
        outputDuringRun = shown;
        runEnabled = form.Actions().actRun->isEnabled();
        refreshEnabled = form.Actions().actRefresh->isEnabled();
        breakEnabled = form.Actions().actRunBreak->isEnabled();
        form.Actions().actRunBreak->trigger();
    });
    watcher.start();
    // actRun->trigger() returns once the run ends, which the blocking second statement holds off
    // until the watcher's break. The watcher is then stopped so it cannot fire into the checks
    // below.
    form.Actions().actRun->trigger();
    watcher.stop();

    QVERIFY2(outputDuringRun.contains(QStringLiteral("update scott.emp set sal = sal")),
             qPrintable(outputDuringRun));
    QVERIFY2(outputDuringRun.contains(QStringLiteral("select count(*) from big")),
             qPrintable(outputDuringRun));
    // ORA-01013 must be absent from the mid-run snapshot yet present at the end, so it comes from
    // the break and not from the earlier statements.
    QVERIFY(!outputDuringRun.contains(QStringLiteral("ORA-01013")));
    QVERIFY(!runEnabled);
    QVERIFY(!refreshEnabled);
    QVERIFY(breakEnabled);
    QVERIFY(form.OutputPage().toPlainText().contains(QStringLiteral("ORA-01013")));
    QAbstractItemModel& rows = *form.CommandList().model();
    QCOMPARE(rows.rowCount(), 3);
    // The command list has one row per statement. In order, the row texts end in Ок for the
    // update, Ошибка for the broken select and Не выполнена for the delete that never ran.
    const QStringList endings{QStringLiteral(" Ок"), QStringLiteral(" Ошибка"),
                              QStringLiteral(" Не выполнена")};
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString text = rows.index(row, 0).data().toString();
        QVERIFY2(text.endsWith(endings[row]), qPrintable(text));
    }
    // The session logged some SQL, and none of it is the delete: statements after a broken one are
    // not sent.
    QVERIFY(!session.ExecutedSql().empty());
    for (const std::string& sql : session.ExecutedSql()) {
        QVERIFY2(sql != "delete from scott.emp", sql.c_str());
    }
    QVERIFY(form.Actions().actRun->isEnabled());
    QVERIFY(!form.Actions().actRunBreak->isEnabled());
}

// The memory store outlives the first form, so what that form writes on close is what the form
// built by Recreate reads back.
void TMainWindowTest::WindowStateRoundTrip() {
    TMemorySettingsStore store;
    TFormFixture fixture(true, &store);
    const QString first = fixture.WriteFile(QStringLiteral("first.sql"), "select 1 from dual;\r\n");
    const QString second =
        fixture.WriteFile(QStringLiteral("second.sql"), "select 2 from dual;\r\n");
    {
        TMainForm& form = fixture.Form();
        form.show();
        // The chooser answers the two Open calls in order and reports filter index 2 as picked,
        // which the second form must offer again.
        fixture.Chooser().Answers = {first, second};
        fixture.Chooser().NextFilterIndex = 2;
        form.Actions().actFileOpen->trigger();
        form.Actions().actFileOpen->trigger();
        form.Actions().actAutoCompile->setChecked(true);
        form.Actions().actLog->trigger();
        form.resize(700, 500);
        QVERIFY(form.close());
    }
    // Closing with no running work shows no message box.
    QCOMPARE(fixture.Boxes().Kinds(), QStringList());

    fixture.Recreate(&store);
    TMainForm& form = fixture.Form();
    QVERIFY(form.Actions().actAutoCompile->isChecked());
    QVERIFY(form.Dm().AutoCompile);
    QVERIFY(!form.Actions().actBackupObject->isChecked());
    QVERIFY(form.Actions().actLog->isChecked());
    QVERIFY(form.Pages().isTabVisible(5));
    QCOMPARE(form.size(), QSize(700, 500));
    // The last logon comes back without its password.
    QCOMPARE(form.Dm().Session().LogonUsername(), std::string("QUILLMARK"));
    QCOMPARE(form.Dm().Session().LogonPassword(), std::string());
    form.show();
    // Both opened files are remembered, newest first, with entries numbered from "1. ". The Open
    // tool button carries the reopen menu.
    QCOMPARE(form.ReopenMenu().actions().size(), 2);
    QCOMPARE(form.ReopenMenu().actions().at(0)->text(), QStringLiteral("1. ") + second);
    QVERIFY(form.ReopenMenu().isEnabled());
    QVERIFY(form.OpenButton().menu() != nullptr);
    // The Open dialog starts with the filter chosen last time.
    fixture.Chooser().Answers = {std::nullopt};
    form.Actions().actFileOpen->trigger();
    // A nullopt answer cancels the dialog, so only the filter index passed to it is checked.
    QCOMPARE(fixture.Chooser().OpenFilterIndexes.last(), 2);
}

}  // namespace quillmark::gui::test
