// The script editor: Oracle SQL colouring (comments grey, SQL*Plus words
// navy, strings green), "Courier New" 13 pixels, line numbers, the text as
// UTF-8 inside and the file's own line ends (CR LF for new text).
#pragma once

#include <Qsci/qsciscintilla.h>

namespace quillmark::gui {

class TScriptEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TScriptEditor(QWidget* parent = nullptr);

    // Replaces the text with a file's text (its line ends kept, new lines
    // get the same ends), unmodified, undo history cleared.
    void LoadText(const QString& text);
    // Empties the editor for new text with CR LF line ends.
    void NewText();

    // Modified: changed since loaded or saved, or marked so (a reopened file).
    bool TextModified() const { return isModified() || markedModified_; }
    // Marks the text modified until the next load or SetUnmodified.
    void MarkModified();
    void SetUnmodified();

    // "Courier New" at 13 pixels, given in points for QScintilla (a pixel
    // size renders far too small there).
    static QFont EditorFont(const QWidget* widget);

signals:
    // TextModified changed.
    void TextModifiedChanged(bool modified);

private:
    void UpdateLineNumberWidth();

    bool markedModified_ = false;
};

}  // namespace quillmark::gui
