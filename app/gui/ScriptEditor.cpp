/*
 * Sets up the QScintilla script editor: an SQL lexer with extra Oracle keywords and fixed colours,
 * a line-number margin, a symbol margin for error markers, CR LF line ends by default, and signals
 * that report the modified state and caret moves. LoadText picks the line-end mode from the text,
 * clears undo history and resets the modified state. TextModified combines Scintilla's own flag
 * with markedModified_, so every place that changes either one re-emits TextModifiedChanged.
 * MarkErrorLines sets markers that the first text change removes through errorsMarked_. Caret and
 * comment methods move between Scintilla's byte positions and line or character counts through SCI
 * messages.
 */
#include "app/gui/ScriptEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexersql.h>

#include <QByteArray>
#include <QColor>
#include <string>
#include <vector>

#include "app/LineComment.h"

namespace quillmark::gui {
namespace {

// The marker of a failed command's first line, in the symbol margin.
constexpr int kErrorMarker = 1;
// Margin 1 holds the markers; margin 0 is the line-number margin. The mask 1 << kErrorMarker (2)
// lets only the error marker show in margin 1.
constexpr int kSymbolMargin = 1;

// The SQL lexer with the Oracle words beside the standard ones.
class TOracleSqlLexer : public QsciLexerSQL {
public:
    explicit TOracleSqlLexer(QObject* parent) : QsciLexerSQL(parent) {
        // Each added run starts with a space, so the first Oracle word stays apart from the last
        // word of the base list.
        keywords_ = QByteArray(QsciLexerSQL::keywords(1)) +
                    " begin body constant cursor declare elsif exception exit function if"
                    " loop package pls_integer pragma procedure raise replace return returning"
                    " rowtype sequence synonym trigger type varchar2 number nvl2 nocopy"
                    " bulk collect forall merge purge flashback";
    }

    const char* keywords(int set) const override {
        // Only keyword set 1 is replaced and every other set comes from the base lexer. The
        // returned pointer stays valid while the lexer lives, because keywords_ is a member.
        return set == 1 ? keywords_.constData() : QsciLexerSQL::keywords(set);
    }

private:
    QByteArray keywords_;
};

void ColourStyles(QsciLexerSQL& lexer, const QFont& font) {
    const QColor grey(0x80, 0x80, 0x80);
    const QColor navy(0x00, 0x00, 0x80);
    const QColor green(0x00, 0x80, 0x00);
    // The calls without a style number set every style to this font, white paper and black text.
    // The per-style calls below must come after them, or they would be overwritten.
    lexer.setDefaultFont(font);
    lexer.setFont(font);
    lexer.setDefaultPaper(Qt::white);
    lexer.setPaper(Qt::white);
    lexer.setDefaultColor(Qt::black);
    lexer.setColor(Qt::black);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::PlusComment, QsciLexerSQL::CommentLineHash,
                      QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError}) {
        lexer.setColor(grey, style);
    }
    for (int style : {QsciLexerSQL::PlusKeyword, QsciLexerSQL::PlusPrompt}) {
        lexer.setColor(navy, style);
    }
    // The prompt style's background stops at its last character instead of filling to the line's
    // end.
    lexer.setEolFill(false, QsciLexerSQL::PlusPrompt);
    // q'[...]' literals are styled as quoted operators.
    for (int style : {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::QuotedOperator}) {
        lexer.setColor(green, style);
    }
    // SQL words bold black, so they do not look like SQL*Plus words.
    QFont bold = font;
    bold.setBold(true);
    lexer.setFont(bold, QsciLexerSQL::Keyword);
}

}  // namespace

TScriptEditor::TScriptEditor(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("seScript"));
    setUtf8(true);
    auto* lexer = new TOracleSqlLexer(this);
    ColourStyles(*lexer, EditorFont(this));
    setLexer(lexer);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(EditorFont(this));
    setEolMode(QsciScintilla::EolWindows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // modificationChanged reports only Scintilla's own flag, so the lambda re-emits the combined
    // TextModified value, which also counts markedModified_.
    connect(this, &QsciScintilla::modificationChanged, this,
            [this] { emit TextModifiedChanged(TextModified()); });
    connect(this, &QsciScintilla::linesChanged, this, &TScriptEditor::UpdateLineNumberWidth);
    connect(this, &QsciScintilla::cursorPositionChanged, this,
            [this] { emit CaretMoved(CaretLine(), CaretColumn()); });
    // Ctrl+/ is the comment toggle's key, not the editor's word-part move.
    if (QsciCommand* wordPart =
            standardCommands()->boundTo(QKeyCombination(Qt::CTRL, Qt::Key_Slash).toCombined())) {
        // Key 0 unbinds the command. When nothing is bound to Ctrl+/, no command is changed.
        wordPart->setKey(0);
    }
    markerDefine(QsciScintilla::Circle, kErrorMarker);
    setMarkerBackgroundColor(QColor(255, 0, 0), kErrorMarker);
    setMarkerForegroundColor(QColor(160, 0, 0), kErrorMarker);
    setMarginType(kSymbolMargin, QsciScintilla::SymbolMargin);
    setMarginMarkerMask(kSymbolMargin, 1 << kErrorMarker);
    // The markers of a run go with the first change of the text.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        // The flag spares a markerDeleteAll on every keystroke when no markers are shown.
        if (errorsMarked_) {
            errorsMarked_ = false;
            markerDeleteAll(kErrorMarker);
        }
    });
    // Sizes the margin for the empty one-line text before linesChanged first fires.
    UpdateLineNumberWidth();
}

QFont TScriptEditor::EditorFont(const QWidget* widget) {
    constexpr double kPixels = 13.0;
    // Falls back to 96 dpi for a null widget or a non-positive dpi. Worked example: at 96 dpi, 13
    // × 72 / 96 = 9.75 pt; at 120 dpi, 7.8 pt.
    const int dpi = widget != nullptr && widget->logicalDpiY() > 0 ? widget->logicalDpiY() : 96;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(kPixels * 72.0 / dpi);
    return font;
}

void TScriptEditor::LoadText(const QString& text) {
    // A text open for viewing only would refuse the new one.
    setReadOnly(false);
    // CR LF is tested before LF because a CR LF text also contains LF. "a\r\nb" gives Windows,
    // "a\nb" gives Unix, "a\rb" gives Mac, and a text without breaks gets Windows. For a mixed
    // text, the first test that matches wins.
    if (text.contains(QStringLiteral("\r\n"))) {
        setEolMode(QsciScintilla::EolWindows);
    } else if (text.contains(QLatin1Char('\n'))) {
        setEolMode(QsciScintilla::EolUnix);
    } else if (text.contains(QLatin1Char('\r'))) {
        setEolMode(QsciScintilla::EolMac);
    } else {
        setEolMode(QsciScintilla::EolWindows);
    }
    setText(text);
    // setText is itself undoable; clearing the undo buffer keeps Undo from bringing back the
    // previous text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SetUnmodified();
}

void TScriptEditor::MarkModified() {
    markedModified_ = true;
    // Emits true even when Scintilla's flag was already set.
    emit TextModifiedChanged(true);
}

void TScriptEditor::SetUnmodified() {
    markedModified_ = false;
    setModified(false);
    emit TextModifiedChanged(false);
}

void TScriptEditor::NewText() {
    LoadText({});
}

void TScriptEditor::GoToLine(int line) {
    // The line counts from 1 and is clamped to [1, max(lines, 1)], then turned into a 0-based
    // index. Worked example: 0 gives 0, and 50 in a 10-line text gives 9.
    const int target = qBound(1, line, qMax(lines(), 1)) - 1;
    setCursorPosition(target, 0);
    ensureLineVisible(target);
    setFocus();
}

void TScriptEditor::GoToPlace(int line, int column) {
    const int target = qBound(0, line, qMax(lines(), 1) - 1);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, target);
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, target);
    // Past the line's end the caret stays at its end.
    long position = SendScintilla(SCI_POSITIONRELATIVE, lineStart, qMax(column, 0));
    // A column that runs past the document's end yields 0 from SCI_POSITIONRELATIVE, and one that
    // runs into a later line yields a position beyond lineEnd. In both cases a positive column
    // goes to the line's end. Worked example: column 10 on the line "abc" lands after "c".
    if (position == 0 || position > lineEnd) {
        position = column > 0 ? lineEnd : lineStart;
    }
    SendScintilla(SCI_GOTOPOS, position);
    ensureLineVisible(target);
    setFocus();
}

void TScriptEditor::MarkErrorLines(const std::vector<int>& lines) {
    // Earlier markers are cleared first, so each call replaces the set. An empty list clears them
    // all and leaves errorsMarked_ false, so textChanged has nothing to remove.
    markerDeleteAll(kErrorMarker);
    for (int line : lines) {
        markerAdd(line, kErrorMarker);
    }
    errorsMarked_ = !lines.empty();
}

std::vector<int> TScriptEditor::ErrorMarkedLines() const {
    std::vector<int> marked;
    // markerFindNext returns the next line at or after its argument that carries the marker, or -1
    // when there is none. The loop therefore collects the lines in ascending order.
    for (int line = markerFindNext(0, 1 << kErrorMarker); line >= 0;
         line = markerFindNext(line + 1, 1 << kErrorMarker)) {
        marked.push_back(line);
    }
    return marked;
}

int TScriptEditor::CaretLine() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, position)) + 1;
}

int TScriptEditor::CaretColumn() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long lineStart =
        SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, position));
    // SCI_COUNTCHARACTERS counts characters, not UTF-8 bytes. Worked example: with the caret after
    // "йx", the offset is 3 bytes but 2 characters, so the column is 3.
    return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, lineStart, position)) + 1;
}

void TScriptEditor::ToggleLineComments() {
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // With no selection, getSelection reports -1, and the caret's line becomes the one-line range.
    if (lineFrom < 0) {
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    } else if (lineTo > lineFrom && indexTo == 0) {
        // A selection ending at a line's start leaves that line alone.
        --lineTo;
    }
    // Line texts without their ends; Windows-1251 is not needed here: the
    // marks are ASCII and the rule looks at nothing else.
    std::vector<std::string> texts;
    for (int line = lineFrom; line <= lineTo; ++line) {
        QString text = this->text(line);
        // text(line) includes the line's end, which may be CR LF, LF or CR. The loop strips all of
        // them.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
            text.chop(1);
        }
        texts.push_back(text.toStdString());
    }
    // The result is indexed by line - lineFrom, so it must hold one text for each input line.
    const std::vector<std::string> toggled = ToggleLineComment(texts);
    beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
        // The positions are read again for each line because earlier replacements shift later
        // lines. Only [start, end) is replaced, so the line ends stay as they were.
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
        const std::string& text = toggled[static_cast<size_t>(line - lineFrom)];
        SendScintilla(SCI_SETTARGETSTART, start);
        SendScintilla(SCI_SETTARGETEND, end);
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.c_str());
    }
    endUndoAction();
    // The new selection runs from the first line's start to the last line's end, so toggling again
    // takes the same lines.
    SendScintilla(SCI_SETSEL, SendScintilla(SCI_POSITIONFROMLINE, lineFrom),
                  SendScintilla(SCI_GETLINEENDPOSITION, lineTo));
}

void TScriptEditor::UpdateLineNumberWidth() {
    const QString digits = QString::number(qMax(lines(), 1));
    // The leading "0" leaves one digit of room. Worked example: 12 lines size the margin for
    // "012", and an empty text sizes it for "01".
    setMarginWidth(0, QStringLiteral("0") + digits);
}

}  // namespace quillmark::gui
