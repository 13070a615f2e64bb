// The script editor: Oracle SQL colouring (comments grey, SQL*Plus words
// navy, strings green), "Courier New" 13 pixels, line numbers, the text as
// UTF-8 inside and the file's own line ends (CR LF for new text).
#pragma once

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace quillmark::gui {

class TScriptEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TScriptEditor(QWidget* parent = nullptr);

    // Replaces the text with a file's text (its line ends kept, new lines
    // get the same ends), unmodified, undo history cleared, editable.
    void LoadText(const QString& text);
    // Empties the editor for new text with CR LF line ends.
    void NewText();

    // Modified: changed since loaded or saved, or marked so (a reopened file).
    bool TextModified() const { return isModified() || markedModified_; }
    // Marks the text modified until the next load or SetUnmodified.
    void MarkModified();
    void SetUnmodified();

    // Caret to the start of Line (from 1; kept within the text), scrolled
    // into view.
    void GoToLine(int line);
    // Caret to Line and Column (both from 0, the column in characters; kept
    // within the text), scrolled into view.
    void GoToPlace(int line, int column);
    // A red marker in the margin on each of Lines (from 0) until the text
    // changes.
    void MarkErrorLines(const std::vector<int>& lines);
    // The lines (from 0) that show the marker.
    std::vector<int> ErrorMarkedLines() const;
    // The caret's line and column, both from 1 (the column in characters).
    int CaretLine() const;
    int CaretColumn() const;
    // The "-- " comment toggled on the lines of the selection (the caret's
    // line without one), one undo step; the lines end up selected.
    void ToggleLineComments();

    // "Courier New" at 13 pixels, given in points for QScintilla (a pixel
    // size renders far too small there).
    static QFont EditorFont(const QWidget* widget);

signals:
    // TextModified changed.
    void TextModifiedChanged(bool modified);
    // The caret moved to another line or column.
    void CaretMoved(int line, int column);

private:
    void UpdateLineNumberWidth();

    bool markedModified_ = false;
    bool errorsMarked_ = false;
};

}  // namespace quillmark::gui
