/*
 * Keeps every main-window action in one table. Both CreateMainActions and All walk that table
 * through pointers to TMainActions members, so the creation order and the listing order come from
 * one place. BuildMainMenu arranges most of the actions into the menu bar. actClearOutput and
 * actInvalidRefresh are created but not put in any menu here. actPreferences is reached through a
 * separate "Настройки" item that forwards to it.
 */
#include "app/gui/MainActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace quillmark::gui {
namespace {

// One table row: the member it fills, the object name, the category, the caption, an optional
// hint, the shortcuts and whether it is checkable. Rows that leave out the last field get false.
struct TActionEntry {
    // A pointer to member lets the same row write the field in CreateMainActions and read it in
    // All.
    QAction* TMainActions::*Member;
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;  // null: no hint
    QList<QKeySequence> Shortcuts;
    bool Checkable = false;
};

// The table is built again on every call. Each member needs exactly one row: a member without a
// row stays null, and a second row for the same member would overwrite the first action.
QList<TActionEntry> ActionTable() {
    using A = TMainActions;
    // Run gets three shortcuts: F5, Ctrl with the main Return key, and Ctrl with the keypad Enter,
    // which Qt reports as a different key.
    const QKeySequence ctrlEnter(Qt::CTRL | Qt::Key_Return);
    const QKeySequence ctrlKeypadEnter(Qt::CTRL | Qt::Key_Enter);
    return {
        {&A::actLogon, "actLogon", "Файл", "Подключиться...", "Подключиться к базе данных", {}},
        {&A::actFileNew, "actFileNew", "Файл", "Создать", "Создать новый файл", {}},
        {&A::actFileOpen,
         "actFileOpen",
         "Файл",
         "Открыть ...",
         "Открыть файл",
         {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {&A::actFileSave, "actFileSave", "Файл", "Сохранить ...", "Сохранить текущий файл", {}},
        {&A::actFileSaveAs,
         "actFileSaveAs",
         "Файл",
         "Сохранить как",
         "Сохранить текущий файл под другим именем",
         {}},
        {&A::actExit, "actExit", "Файл", "Выход", "Выход", {}},
        {&A::actEditUndo,
         "actEditUndo",
         "Правка",
         "Отмена",
         "Отмена",
         {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {&A::actEditCut,
         "actEditCut",
         "Правка",
         "Вырезать",
         "Вырезать",
         {QKeySequence(Qt::CTRL | Qt::Key_X)}},
        {&A::actEditCopy,
         "actEditCopy",
         "Правка",
         "Копировать",
         "Копировать",
         {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {&A::actEditPaste,
         "actEditPaste",
         "Правка",
         "Вставить",
         "Вставить",
         {QKeySequence(Qt::CTRL | Qt::Key_V)}},
        {&A::actEditSelectAll,
         "actEditSelectAll",
         "Правка",
         "Выделить всё",
         "Выделить всё",
         {QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {&A::actClearOutput,
         "actClearOutput",
         "Правка",
         "Очистить вывод",
         "Очистить буфер вывода",
         {QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {&A::actLog, "actLog", "Вид", "Журнал", "Показать журнал", {}, true},
        {&A::actRun,
         "actRun",
         "Скрипт",
         "Выполнить",
         "Выполнить скрипт",
         {QKeySequence(Qt::Key_F5), ctrlEnter, ctrlKeypadEnter}},
        {&A::actRunBreak,
         "actRunBreak",
         "Скрипт",
         "Прервать выполнение",
         "Прервать выполнение скрипта",
         {QKeySequence(Qt::CTRL | Qt::Key_Pause)}},
        {&A::actCompileAll,
         "actCompileAll",
         "Скрипт",
         "Компилировать всё",
         "Компилировать все инвалидные объекты",
         {}},
        {&A::actCompileBreak,
         "actCompileBreak",
         "Скрипт",
         "Прервать компиляцию",
         "Прервать компиляцию",
         {}},
        {&A::actAutoCompile,
         "actAutoCompile",
         "Скрипт",
         "Автоматическая компиляция",
         "Автоматическая компиляция",
         {},
         true},
        {&A::actBackupObject,
         "actBackupObject",
         "Скрипт",
         "Сохранять резервную копию объекта",
         "Сохранять резервную копию объекта",
         {},
         true},
        {&A::actRefresh,
         "actRefresh",
         "Скрипт",
         "Обновить",
         "Обновить информацию разбора скрипта",
         {}},
        {&A::actInvalidRefresh,
         "actInvalidRefresh",
         "Скрипт",
         "Обновить список инвалидных объектов",
         "Обновить список инвалидных объектов",
         {}},
        {&A::actPreferences, "actPreferences", "Сервис", "Настройка...", nullptr, {}},
        {&A::actWindow800x600, "actWindow800x600", "Окно", "800x600", nullptr, {}},
        {&A::actWindow640x480, "actWindow640x480", "Окно", "640x480", nullptr, {}},
        {&A::actWindowCold, "actWindowCold", "Окно", "Золотое сечение", nullptr, {}},
        {&A::actContents,
         "actContents",
         "Помощь",
         "Содержание",
         nullptr,
         {QKeySequence(Qt::Key_F1)}},
        {&A::actSite, "actSite", "Помощь", "Сайт программы...", nullptr, {}},
        {&A::actAbout, "actAbout", "Помощь", "О программе", nullptr, {}},
    };
}

}  // namespace

// The order follows the table rows. On a struct not filled by CreateMainActions the list holds
// null pointers.
QList<QAction*> TMainActions::All() const {
    QList<QAction*> all;
    for (const TActionEntry& entry : ActionTable()) {
        all.append(this->*entry.Member);
    }
    return all;
}

// Save, Save As and the two break actions are not in this list; UpdateActionStates in the main
// window sets them one by one.
QList<QAction*> TMainActions::SessionActions() const {
    return {actLogon,   actFileNew,        actFileOpen,    actRun,        actCompileAll,
            actRefresh, actInvalidRefresh, actPreferences, actClearOutput};
}

// Each QAction is parented to Owner, which deletes it; the returned struct only holds the
// pointers. Rows with a null hint get no tool tip or status tip. Save, Run Break and Compile Break
// start disabled until the window enables them.
TMainActions CreateMainActions(QObject* owner) {
    TMainActions actions;
    for (const TActionEntry& entry : ActionTable()) {
        auto* action = new QAction(QString::fromUtf8(entry.Caption), owner);
        action->setObjectName(QString::fromUtf8(entry.Name));
        // The category is kept as a dynamic property under kCategoryProperty.
        action->setProperty(kCategoryProperty, QString::fromUtf8(entry.Category));
        if (entry.Hint != nullptr) {
            action->setToolTip(QString::fromUtf8(entry.Hint));
            action->setStatusTip(QString::fromUtf8(entry.Hint));
        }
        // An empty list leaves the action without a shortcut.
        action->setShortcuts(entry.Shortcuts);
        action->setCheckable(entry.Checkable);
        actions.*entry.Member = action;
    }
    actions.actFileSave->setEnabled(false);
    actions.actRunBreak->setEnabled(false);
    actions.actCompileBreak->setEnabled(false);
    return actions;
}

// The reopen submenu is passed in rather than created, so the caller owns it and fills it.
void BuildMainMenu(QMenuBar& menuBar, const TMainActions& a, QMenu& reopen) {
    QMenu* file = menuBar.addMenu(QStringLiteral("Файл"));
    file->addAction(a.actLogon);
    file->addSeparator();
    file->addAction(a.actFileNew);
    file->addAction(a.actFileOpen);
    file->addMenu(&reopen);
    file->addSeparator();
    file->addAction(a.actFileSave);
    file->addAction(a.actFileSaveAs);
    file->addSeparator();
    file->addAction(a.actExit);

    QMenu* edit = menuBar.addMenu(QStringLiteral("Правка"));
    edit->addAction(a.actEditUndo);
    edit->addSeparator();
    edit->addAction(a.actEditCut);
    edit->addAction(a.actEditCopy);
    edit->addAction(a.actEditPaste);
    edit->addSeparator();
    edit->addAction(a.actEditSelectAll);

    QMenu* view = menuBar.addMenu(QStringLiteral("Вид"));
    view->addAction(a.actLog);

    QMenu* script = menuBar.addMenu(QStringLiteral("Скрипт"));
    script->addAction(a.actRun);
    script->addAction(a.actRunBreak);
    script->addSeparator();
    script->addAction(a.actCompileAll);
    script->addAction(a.actCompileBreak);
    script->addAction(a.actAutoCompile);
    script->addSeparator();
    script->addAction(a.actBackupObject);
    script->addSeparator();
    script->addAction(a.actRefresh);

    // The menu item reads "Настройки" while the action's caption is "Настройка...".
    QMenu* tools = menuBar.addMenu(QStringLiteral("Инструменты"));
    // The item triggers actPreferences when chosen. It copies the enabled state once now, and the
    // enabledChanged connection keeps it in step afterwards.
    QAction* preferencesItem = tools->addAction(QStringLiteral("Настройки"));
    preferencesItem->setObjectName(QStringLiteral("miPreferences"));
    preferencesItem->setEnabled(a.actPreferences->isEnabled());
    QObject::connect(preferencesItem, &QAction::triggered, a.actPreferences, &QAction::trigger);
    QObject::connect(a.actPreferences, &QAction::enabledChanged, preferencesItem,
                     &QAction::setEnabled);

    QMenu* window = menuBar.addMenu(QStringLiteral("Окно"));
    window->addAction(a.actWindow800x600);
    window->addAction(a.actWindow640x480);
    window->addAction(a.actWindowCold);

    QMenu* help = menuBar.addMenu(QStringLiteral("Помощь"));
    help->addAction(a.actContents);
    help->addSeparator();
    help->addAction(a.actSite);
    help->addSeparator();
    help->addAction(a.actAbout);
}

}  // namespace quillmark::gui
