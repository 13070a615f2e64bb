/*
 * Builds the editor's find, find next and previous, replace, go-to-line and comment-toggle actions
 * from one table of pointers to TEditorActions fields. CreateEditorActions makes one QAction per
 * table row and stores it through that row's pointer-to-member. All reads the actions back through
 * the same pointers, so AddEditorActions adds them to a menu in table order after a separator.
 */
#include "app/gui/EditorActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/gui/MainActions.h"

namespace quillmark::gui {
namespace {

// One table row: the TEditorActions field that receives the action, plus the action's UTF-8 object
// name, caption, hint and shortcut.
struct TEditorActionEntry {
    QAction* TEditorActions::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
    QKeySequence Shortcut;
};

// The table is rebuilt on every call, and its order is the order All returns and the order of the
// menu entries.
QList<TEditorActionEntry> EditorActionTable() {
    using A = TEditorActions;
    return {
        {&A::actEditFind, "actEditFind", "Найти...", "Найти текст",
         QKeySequence(Qt::CTRL | Qt::Key_F)},
        {&A::actEditFindNext, "actEditFindNext", "Найти далее", "Найти следующее вхождение",
         QKeySequence(Qt::Key_F3)},
        {&A::actEditFindPrevious, "actEditFindPrevious", "Найти назад",
         "Найти предыдущее вхождение", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {&A::actEditReplace, "actEditReplace", "Заменить...", "Найти и заменить текст",
         QKeySequence(Qt::CTRL | Qt::Key_H)},
        {&A::actEditGoToLine, "actEditGoToLine", "Перейти к строке...",
         "Перейти к строке по номеру", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {&A::actEditToggleComment, "actEditToggleComment", "Закомментировать/раскомментировать",
         "Закомментировать или раскомментировать выделенные строки",
         QKeySequence(Qt::CTRL | Qt::Key_Slash)},
    };
}

}  // namespace

QList<QAction*> TEditorActions::All() const {
    QList<QAction*> all;
    for (const TEditorActionEntry& entry : EditorActionTable()) {
        // Reads the field through the member pointer, so a default TEditorActions that was never
        // filled by CreateEditorActions gives null pointers here.
        all.append(this->*entry.Member);
    }
    return all;
}

TEditorActions CreateEditorActions(QObject* owner) {
    TEditorActions actions;
    for (const TEditorActionEntry& entry : EditorActionTable()) {
        // The owner becomes the action's Qt parent and deletes it with itself; the returned struct
        // holds only plain pointers to it.
        auto* action = new QAction(QString::fromUtf8(entry.Caption), owner);
        action->setObjectName(QString::fromUtf8(entry.Name));
        // Every editor action gets the same category under the property key shared with the main
        // actions.
        action->setProperty(kCategoryProperty, QStringLiteral("Правка"));
        action->setToolTip(QString::fromUtf8(entry.Hint));
        action->setStatusTip(QString::fromUtf8(entry.Hint));
        action->setShortcut(entry.Shortcut);
        // Stores the new action in the field named by the row, which is how each of the six
        // members gets filled.
        actions.*entry.Member = action;
    }
    return actions;
}

void AddEditorActions(QMenu& menu, const TEditorActions& actions) {
    menu.addSeparator();
    menu.addActions(actions.All());
}

}  // namespace quillmark::gui
