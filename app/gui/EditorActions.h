// The editor's own actions: find, find next and previous, replace, go to
// line, comment toggle. Kept apart from the main actions; they join the
// "Правка" menu and the editor's context menu after a separator.
#pragma once

#include <QList>

class QAction;
class QMenu;
class QObject;

namespace quillmark::gui {

struct TEditorActions {
    QAction* actEditFind = nullptr;
    QAction* actEditFindNext = nullptr;
    QAction* actEditFindPrevious = nullptr;
    QAction* actEditReplace = nullptr;
    QAction* actEditGoToLine = nullptr;
    QAction* actEditToggleComment = nullptr;

    QList<QAction*> All() const;
};

// The actions, owned by Owner, with name, caption, hint, shortcut and the
// category "Правка".
TEditorActions CreateEditorActions(QObject* owner);
// A separator and the actions at the end of Menu.
void AddEditorActions(QMenu& menu, const TEditorActions& actions);

}  // namespace quillmark::gui
