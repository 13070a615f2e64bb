// The main window's actions with their captions, hints, shortcuts and
// categories, and the main menu that shows them.
#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace quillmark::gui {

// The name of the QAction property holding an action's category ("Файл",
// "Правка", ...): it has no visible role, the inventory keeps it.
inline constexpr const char* kCategoryProperty = "category";

struct TMainActions {
    QAction* actLogon = nullptr;
    QAction* actFileNew = nullptr;
    QAction* actFileOpen = nullptr;
    QAction* actFileSave = nullptr;
    QAction* actFileSaveAs = nullptr;
    QAction* actExit = nullptr;
    QAction* actEditUndo = nullptr;
    QAction* actEditCut = nullptr;
    QAction* actEditCopy = nullptr;
    QAction* actEditPaste = nullptr;
    QAction* actEditSelectAll = nullptr;
    QAction* actClearOutput = nullptr;
    QAction* actLog = nullptr;
    QAction* actRun = nullptr;
    QAction* actRunBreak = nullptr;
    QAction* actCompileAll = nullptr;
    QAction* actCompileBreak = nullptr;
    QAction* actAutoCompile = nullptr;
    QAction* actBackupObject = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actInvalidRefresh = nullptr;
    QAction* actPreferences = nullptr;
    QAction* actWindow800x600 = nullptr;
    QAction* actWindow640x480 = nullptr;
    QAction* actWindowCold = nullptr;
    QAction* actContents = nullptr;
    QAction* actSite = nullptr;
    QAction* actAbout = nullptr;

    // Every action above, in this order.
    QList<QAction*> All() const;
    // The actions that use the session or the script text: disabled while a
    // script runs or a compile goes on.
    QList<QAction*> SessionActions() const;
};

// The actions, owned by Owner, each with its object name (the action's name),
// caption, hint (tool tip and status tip), shortcut and category.
TMainActions CreateMainActions(QObject* owner);

// The main menu: "Файл" (with the submenu Reopen, given), "Правка", "Вид",
// "Скрипт", "Инструменты", "Окно", "Помощь".
void BuildMainMenu(QMenuBar& menuBar, const TMainActions& actions, QMenu& reopen);

}  // namespace quillmark::gui
