/*
 * Implements the find bar's targets over QScintilla and QPlainTextEdit. The editor target converts
 * the interface's QString character indexes into Scintilla's UTF-8 byte positions and back by
 * encoding text prefixes.
 */
#include "app/gui/SearchTarget.h"

#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quillmark::gui {

void TSearchTarget::ReplaceRanges(const QList<TRangeReplacement>& ranges) {
    BeginEdit();
    // Replacing from the last range to the first keeps each earlier range's indexes valid while
    // later ranges change the text's length.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        Replace(it->Start, it->End, it->Text);
    }
    EndEdit();
}

QString TEditorSearchTarget::Text() const {
    return editor_.text();
}

long TEditorSearchTarget::BytePosition(int index) const {
    // Re-encodes the prefix on every call. Worked example: in "йa", index 1 gives byte 2.
    return static_cast<long>(editor_.text().left(index).toUtf8().size());
}

int TEditorSearchTarget::CharIndex(long position) const {
    const QByteArray bytes = editor_.text().toUtf8();
    // Decodes the first Position bytes and counts the resulting characters.
    return static_cast<int>(QString::fromUtf8(bytes.left(position)).size());
}

int TEditorSearchTarget::SelectionStart() const {
    return CharIndex(editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

int TEditorSearchTarget::SelectionEnd() const {
    return CharIndex(editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
}

void TEditorSearchTarget::Select(int start, int end) {
    editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, BytePosition(start), BytePosition(end));
    editor_.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

bool TEditorSearchTarget::Editable() const {
    return !editor_.isReadOnly();
}

void TEditorSearchTarget::Replace(int start, int end, const QString& text) {
    ReplaceBytes(BytePosition(start), BytePosition(end), text);
}

void TEditorSearchTarget::ReplaceBytes(long start, long end, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, end);
    editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                          static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void TEditorSearchTarget::ReplaceRanges(const QList<TRangeReplacement>& ranges) {
    const QString text = editor_.text();
    QList<std::pair<long, long>> places;
    places.reserve(ranges.size());
    int index = 0;
    long position = 0;
    // index only moves forward, so the single pass relies on the ranges being ascending and
    // non-overlapping. Each step encodes only the characters since the previous place.
    const auto advance = [&](int to) {
        position += static_cast<long>(QStringView(text).mid(index, to - index).toUtf8().size());
        index = to;
        return position;
    };
    for (const TRangeReplacement& range : ranges) {
        const long start = advance(range.Start);
        places.append({start, advance(range.End)});
    }
    BeginEdit();
    // Replaces back to front, so the byte places taken from the unchanged text stay valid.
    for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
        ReplaceBytes(places[i].first, places[i].second, ranges[i].Text);
    }
    EndEdit();
}

void TEditorSearchTarget::BeginEdit() {
    editor_.beginUndoAction();
}

void TEditorSearchTarget::EndEdit() {
    editor_.endUndoAction();
}

QString TPlainTextSearchTarget::Text() const {
    return view_.document()->toPlainText();
}

int TPlainTextSearchTarget::SelectionStart() const {
    return view_.textCursor().selectionStart();
}

int TPlainTextSearchTarget::SelectionEnd() const {
    return view_.textCursor().selectionEnd();
}

void TPlainTextSearchTarget::Select(int start, int end) {
    QTextCursor cursor(view_.document());
    cursor.setPosition(start);
    // Placing the anchor at start and then the cursor at end selects [start, end) with the cursor
    // at its end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view_.setTextCursor(cursor);
    view_.ensureCursorVisible();
}

}  // namespace quillmark::gui
