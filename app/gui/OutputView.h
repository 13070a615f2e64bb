// The "Вывод" page: the script output as read-only styled text in
// "Courier New" 13 pixels, no wrapping, both scroll bars. Runs of text are
// appended with one cursor and formats cached per style, which keeps a
// document of tens of thousands of lines quick to fill.
#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdint>

namespace quillmark::gui {

// One run's look: colour 0 black, 1 red, 2 navy, 3 maroon; size in half points
// (20 is the normal size).
struct TOutputStyle {
    int Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int HalfPoints = 20;
};

class TOutputView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TOutputView(QWidget* parent = nullptr);

    // Empties the page (Cleared follows).
    void Clear();
    // Appends Text (UTF-8, no line ends) in Style; ParagraphEnd ends its line.
    void AppendRun(const QString& text, const TOutputStyle& style, bool paragraphEnd);
    // Caret to the end, scrolled there.
    void CaretToEnd();

signals:
    void Cleared();
    // A double-click on Line (from 0).
    void LineDoubleClicked(int line);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const QTextCharFormat& Format(const TOutputStyle& style);

    QTextCursor cursor_;
    QHash<uint32_t, QTextCharFormat> formats_;
    bool paragraphEmpty_ = true;
};

}  // namespace quillmark::gui
