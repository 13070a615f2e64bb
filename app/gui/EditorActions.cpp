#include "app/gui/EditorActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/gui/MainActions.h"

namespace quillmark::gui {
namespace {

struct TEditorActionSpec {
    QAction* TEditorActions::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
    QKeySequence Shortcut;
};

QList<TEditorActionSpec> EditorActionSpecs() {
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
    for (const TEditorActionSpec& spec : EditorActionSpecs()) {
        all.append(this->*spec.Member);
    }
    return all;
}

TEditorActions CreateEditorActions(QObject* owner) {
    TEditorActions actions;
    for (const TEditorActionSpec& spec : EditorActionSpecs()) {
        auto* action = new QAction(QString::fromUtf8(spec.Caption), owner);
        action->setObjectName(QString::fromUtf8(spec.Name));
        action->setProperty(kCategoryProperty, QStringLiteral("Правка"));
        action->setToolTip(QString::fromUtf8(spec.Hint));
        action->setStatusTip(QString::fromUtf8(spec.Hint));
        action->setShortcut(spec.Shortcut);
        actions.*spec.Member = action;
    }
    return actions;
}

void AddEditorActions(QMenu& menu, const TEditorActions& actions) {
    menu.addSeparator();
    menu.addActions(actions.All());
}

}  // namespace quillmark::gui
