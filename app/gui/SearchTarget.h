// What the find bar searches: the script editor (find and replace) or the
// output page (find only). Places are QString character indexes.
#pragma once

#include <QList>
#include <QString>

class QPlainTextEdit;
class QsciScintilla;

namespace quillmark::gui {

// [Start, End) of the target's text and what takes its place.
struct TRangeReplacement {
    int Start = 0;
    int End = 0;
    QString Text;
};

class TSearchTarget {
public:
    virtual ~TSearchTarget() = default;
    virtual QString Text() const = 0;
    virtual int SelectionStart() const = 0;
    virtual int SelectionEnd() const = 0;
    // Selects [Start, End) and scrolls it into view.
    virtual void Select(int start, int end) = 0;
    virtual bool Editable() const = 0;
    // Replaces [Start, End) with Text (an editable target only); the
    // replacements between BeginEdit and EndEdit undo as one step.
    virtual void Replace(int start, int end, const QString& text) = 0;
    virtual void BeginEdit() {}
    virtual void EndEdit() {}
    // Replaces every range (in ascending order, none overlapping) as one
    // undo step.
    virtual void ReplaceRanges(const QList<TRangeReplacement>& ranges);
};

class TEditorSearchTarget : public TSearchTarget {
public:
    explicit TEditorSearchTarget(QsciScintilla& editor) : editor_(editor) {}
    QString Text() const override;
    int SelectionStart() const override;
    int SelectionEnd() const override;
    void Select(int start, int end) override;
    bool Editable() const override;
    void Replace(int start, int end, const QString& text) override;
    void BeginEdit() override;
    void EndEdit() override;
    // The byte places of all ranges taken in one pass over the text.
    void ReplaceRanges(const QList<TRangeReplacement>& ranges) override;

private:
    // The editor's byte position of character Index and the other way.
    long BytePosition(int index) const;
    int CharIndex(long position) const;
    void ReplaceBytes(long start, long end, const QString& text);

    QsciScintilla& editor_;
};

class TPlainTextSearchTarget : public TSearchTarget {
public:
    explicit TPlainTextSearchTarget(QPlainTextEdit& view) : view_(view) {}
    QString Text() const override;
    int SelectionStart() const override;
    int SelectionEnd() const override;
    void Select(int start, int end) override;
    bool Editable() const override { return false; }
    void Replace(int, int, const QString&) override {}

private:
    QPlainTextEdit& view_;
};

}  // namespace quillmark::gui
