#pragma once

#include <QObject>

namespace quillmark::gui::test {

class TEditorToolsTest : public QObject {
    Q_OBJECT

private slots:
    void Actions_data();
    void Actions();
    void FindCyclesAndWraps();
    void FindKeepsPlacesAfterCharactersTheCodePageLacks();
    void ReplaceCyclesAndReplaceAllUndoAsOneStep();
    void BadExpressionIsNoted();
    void GoToLineAndCaretPanel();
    void CommentToggleWithTheKey();
    void FindOnTheOutputPage();
};

}  // namespace quillmark::gui::test
