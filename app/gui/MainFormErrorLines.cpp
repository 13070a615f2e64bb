// The main window's way from an error in the output to its line in the
// script: a double-click on such a line puts the editor's caret there, and a
// run marks the first lines of its failed commands.
#include "app/gui/MainForm.h"
#include "app/gui/OutputView.h"
#include "app/gui/ScriptEditor.h"

namespace quillmark::gui {

void TMainForm::BuildErrorLines() {
    errorLines_ = std::make_unique<TErrorLines>(dm_->Script());
    connect(output_, &TOutputView::Cleared, this, [this] { errorLines_->Clear(); });
    connect(output_, &TOutputView::LineDoubleClicked, this, &TMainForm::GoToOutputLine);
}

void TMainForm::GoToOutputLine(int line) {
    if (line < 0) {
        return;
    }
    if (const std::optional<TScriptPlace> place =
            errorLines_->Place(static_cast<std::size_t>(line))) {
        ShowScriptPage();
        editor_->GoToPlace(place->Line, place->Column);
    }
}

void TMainForm::MarkFailedCommands() {
    std::vector<int> lines;
    for (int32_t line : FailedCommandLines(dm_->Script())) {
        lines.push_back(static_cast<int>(line));
    }
    editor_->MarkErrorLines(lines);
}

}  // namespace quillmark::gui
