// The main window's editor tools: find and replace (on the script or, from
// the "Вывод" page, on the output), go to line, the comment toggle and the
// caret's line and column in the status bar's second panel.
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/gui/FindBar.h"
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"
#include "app/gui/SearchTarget.h"

namespace quillmark::gui {

// The actions are added to the window itself as well as to the menus, so their shortcuts work
// while focus is anywhere in it. They go into every top-level "Правка" menu found on the menu bar
// and then into editMenu_.
void TMainForm::BuildEditorTools() {
    editorActions_ = CreateEditorActions(this);
    addActions(editorActions_.All());
    for (QAction* top : menuBar()->actions()) {
        if (top->menu() != nullptr && top->text() == QStringLiteral("Правка")) {
            AddEditorActions(*top->menu(), editorActions_);
        }
    }
    AddEditorActions(*editMenu_, editorActions_);

    // The find bar reports its notes in status panel 0. It is placed second in the central layout,
    // under the first widget, and only when that layout is a QVBoxLayout.
    findBar_ = new TFindBar([this](const QString& note) { statusPanels_[0]->setText(note); }, this);
    if (auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout())) {
        layout->insertWidget(1, findBar_);
    }

    const TEditorActions& a = editorActions_;
    connect(a.actEditFind, &QAction::triggered, this, [this] { OpenFindBar(false); });
    connect(a.actEditReplace, &QAction::triggered, this, [this] { OpenFindBar(true); });
    // Find Next and Find Previous never search with the bar hidden: they open it for searching
    // instead.
    connect(a.actEditFindNext, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (findBar_->isHidden()) {
                OpenFindBar(false);
            } else {
                findBar_->FindNext();
            }
        });
    });
    connect(a.actEditFindPrevious, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (findBar_->isHidden()) {
                OpenFindBar(false);
            } else {
                findBar_->FindPrevious();
            }
        });
    });
    Connect(a.actEditGoToLine, &TMainForm::GoToLineCommand);
    connect(a.actEditToggleComment, &QAction::triggered, this,
            [this] { Guarded([this] { editor_->ToggleLineComments(); }); });
    // The caret panel follows each move, and the direct call fills it before the first move.
    connect(editor_, &TScriptEditor::CaretMoved, this, &TMainForm::ShowCaretPosition);
    ShowCaretPosition(editor_->CaretLine(), editor_->CaretColumn());
}

// On the output page, replace is always off, whatever was asked. From any other page, the window
// switches to page 0, the script, and searches the editor.
void TMainForm::OpenFindBar(bool replace) {
    if (pages_->currentWidget() == output_) {
        findBar_->Open(std::make_unique<TPlainTextSearchTarget>(*output_), false);
    } else {
        pages_->setCurrentIndex(0);
        findBar_->Open(std::make_unique<TEditorSearchTarget>(*editor_), replace);
    }
}

// The range is 1 to max(lines, 1), so an empty editor still gets the valid range 1..1. The caret
// line is offered first, and Cancel leaves the caret where it is.
void TMainForm::GoToLineCommand() {
    pages_->setCurrentIndex(0);
    bool accepted = false;
    const int line =
        QInputDialog::getInt(this, QStringLiteral("Перейти к строке"),
                             QStringLiteral("Номер строки (1–%1):").arg(qMax(editor_->lines(), 1)),
                             editor_->CaretLine(), 1, qMax(editor_->lines(), 1), 1, &accepted);
    if (accepted) {
        editor_->GoToLine(line);
    }
}

void TMainForm::ShowCaretPosition(int line, int column) {
    statusPanels_[1]->setText(QStringLiteral("%1 : %2").arg(line).arg(column));
}

}  // namespace quillmark::gui
