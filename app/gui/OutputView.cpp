/*
 * Fills the read-only output page by appending styled runs through one long-lived cursor. Format
 * turns each TOutputStyle into a QTextCharFormat once and caches it under a packed key. AppendRun
 * inserts text with that format and tracks whether the current line is still empty. Clear resets
 * the document and the cursor together.
 */
#include "app/gui/OutputView.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <cmath>

namespace quillmark::gui {
namespace {

constexpr int kNormalPixels = 13;
constexpr int kNormalHalfPoints = 20;

// An index outside 0–3 falls back to black.
QColor OutputColor(int index) {
    static const std::array<QColor, 4> kColors{QColor(0, 0, 0), QColor(255, 0, 0),
                                               QColor(0, 0, 128), QColor(128, 0, 0)};
    return index >= 0 && index < static_cast<int>(kColors.size())
               ? kColors[static_cast<std::size_t>(index)]
               : kColors[0];
}

uint32_t StyleKey(const TOutputStyle& style) {
    // Packs a style into one hash key: colour in bits 0–7, the four flags in bits 8–11 and half
    // points in bits 16–31. For example, red bold at 20 half points gives 0x140101.
    return static_cast<uint32_t>(style.Color & 0xFF) | (style.Bold ? 0x100u : 0u) |
           (style.Italic ? 0x200u : 0u) | (style.Underline ? 0x400u : 0u) |
           (style.StrikeOut ? 0x800u : 0u) |
           (static_cast<uint32_t>(style.HalfPoints & 0xFFFF) << 16);
}

QFont OutputFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kNormalPixels);
    return font;
}

}  // namespace

TOutputView::TOutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("reOutput"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(OutputFont());
    setContextMenuPolicy(Qt::CustomContextMenu);
    Clear();
}

void TOutputView::Clear() {
    document()->clear();
    // Clearing the document leaves the old cursor meaningless, so a new one is attached at the
    // start and the line counts as empty again.
    cursor_ = QTextCursor(document());
    paragraphEmpty_ = true;
    emit Cleared();
}

void TOutputView::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // With no wrapping each block is one line, so the block number is the line from 0.
    emit LineDoubleClicked(cursorForPosition(event->position().toPoint()).blockNumber());
}

const QTextCharFormat& TOutputView::Format(const TOutputStyle& style) {
    const uint32_t key = StyleKey(style);
    auto found = formats_.find(key);
    if (found == formats_.end()) {
        QTextCharFormat format;
        QFont font = OutputFont();
        // Scales 13 pixels by HalfPoints/20 and rounds: 16 gives 10.4, so 10; 30 gives 19.5, so
        // 20. Zero or negative sizes are held at 1 pixel.
        const int pixels = static_cast<int>(
            std::lround(static_cast<double>(kNormalPixels) * style.HalfPoints / kNormalHalfPoints));
        font.setPixelSize(qMax(pixels, 1));
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        font.setUnderline(style.Underline);
        font.setStrikeOut(style.StrikeOut);
        format.setFont(font);
        format.setForeground(OutputColor(style.Color));
        found = formats_.insert(key, format);
    }
    // The reference points into formats_ and stays valid only until the next insertion.
    return *found;
}

void TOutputView::AppendRun(const QString& text, const TOutputStyle& style, bool paragraphEnd) {
    const QTextCharFormat& format = Format(style);
    if (paragraphEmpty_) {
        // An empty line takes its height from the block's format.
        cursor_.setBlockCharFormat(format);
    }
    if (!text.isEmpty()) {
        cursor_.insertText(text, format);
        paragraphEmpty_ = false;
    }
    if (paragraphEnd) {
        cursor_.insertBlock(QTextBlockFormat(), format);
        paragraphEmpty_ = true;
    }
}

void TOutputView::CaretToEnd() {
    // A separate cursor, so the append position held in cursor_ is left untouched.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
}

}  // namespace quillmark::gui
