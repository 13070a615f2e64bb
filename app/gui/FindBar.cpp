/*
 * Implements the find bar: a find row with direction buttons and three option boxes, and a replace
 * row shown only for editable targets. Open takes ownership of a TSearchTarget. Each search
 * converts the target's whole text to core bytes, runs the core search from the current selection,
 * and selects or replaces the result through the target. Every button and Enter press goes through
 * Guarded, so a core exception such as a bad expression becomes a status note instead of leaving
 * the slot.
 */
#include "app/gui/FindBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <stdexcept>

#include "app/gui/GuiText.h"
#include "app/gui/SearchTarget.h"

namespace quillmark::gui {
namespace {

// The target's text for the core: one byte per QString character (a
// character Windows-1251 lacks, or half of a surrogate pair, is "?"), so core
// places are QString indexes.
std::string CoreText(QString text) {
    // The text is taken by value, so only this copy gets the '?' marks and the target's text is
    // left as it is.
    for (QChar& c : text) {
        if (c.isSurrogate()) {
            c = QLatin1Char('?');
        }
    }
    return ToCore(text);
}

QPushButton* AddButton(QHBoxLayout* row, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromUtf8(name));
    // With autoDefault off, focusing one of these buttons does not make it the default button.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

TFindBar::TFindBar(TStatus status, QWidget* parent) : QWidget(parent), status_(std::move(status)) {
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Найти:")));
    findText_ = new QLineEdit;
    findText_->setObjectName(QStringLiteral("edFind"));
    // Stretch 1 gives the find field all the spare width in the row.
    findRow->addWidget(findText_, 1);
    QPushButton* next = AddButton(findRow, "btnFindNext", QStringLiteral("Далее"));
    QPushButton* previous = AddButton(findRow, "btnFindPrevious", QStringLiteral("Назад"));
    matchCase_ = new QCheckBox(QStringLiteral("Учитывать регистр"));
    matchCase_->setObjectName(QStringLiteral("cbMatchCase"));
    wholeWord_ = new QCheckBox(QStringLiteral("Слово целиком"));
    wholeWord_->setObjectName(QStringLiteral("cbWholeWord"));
    regularExpression_ = new QCheckBox(QStringLiteral("Регулярное выражение"));
    regularExpression_->setObjectName(QStringLiteral("cbRegularExpression"));
    for (QCheckBox* box : {matchCase_, wholeWord_, regularExpression_}) {
        findRow->addWidget(box);
    }
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("btnFindClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Закрыть панель поиска"));
    findRow->addWidget(close);
    layout->addLayout(findRow);

    replaceRow_ = new QWidget;
    auto* replaceRow = new QHBoxLayout(replaceRow_);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(new QLabel(QStringLiteral("Заменить:")));
    replaceText_ = new QLineEdit;
    replaceText_->setObjectName(QStringLiteral("edReplace"));
    replaceRow->addWidget(replaceText_, 1);
    QPushButton* replace = AddButton(replaceRow, "btnReplace", QStringLiteral("Заменить"));
    QPushButton* replaceAll =
        AddButton(replaceRow, "btnReplaceAll", QStringLiteral("Заменить всё"));
    layout->addWidget(replaceRow_);

    // Enter in the find field searches forward and Enter in the replace field replaces, both
    // through Guarded.
    connect(findText_, &QLineEdit::returnPressed, this,
            [this] { Guarded([this] { FindNext(); }); });
    connect(next, &QPushButton::clicked, this, [this] { Guarded([this] { FindNext(); }); });
    connect(previous, &QPushButton::clicked, this, [this] { Guarded([this] { FindPrevious(); }); });
    connect(replaceText_, &QLineEdit::returnPressed, this,
            [this] { Guarded([this] { ReplaceNext(); }); });
    connect(replace, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceNext(); }); });
    connect(replaceAll, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceAll(); }); });
    // Closing only hides the bar; target_ is kept until the next Open replaces it.
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    // The bar starts hidden and is shown by Open.
    hide();
}

TFindBar::~TFindBar() = default;

void TFindBar::Open(std::unique_ptr<TSearchTarget> target, bool replace) {
    // Taking the new target releases the previous one.
    target_ = std::move(target);
    const QString text = target_->Text();
    const int start = target_->SelectionStart();
    const int end = target_->SelectionEnd();
    const QString selected = text.mid(start, end - start);
    // Only a non-empty selection within one line becomes the find text; otherwise the earlier find
    // text stays.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) &&
        !selected.contains(QLatin1Char('\r'))) {
        findText_->setText(selected);
    }
    // A read-only target hides the replace row even when replace was asked for.
    replaceRow_->setVisible(replace && target_->Editable());
    show();
    findText_->setFocus();
    // Selecting the find text lets the user overwrite it by typing.
    findText_->selectAll();
}

bool TFindBar::ReplaceShown() const {
    // isVisibleTo(this) answers for the row itself, so it stays true while the whole bar is
    // hidden.
    return replaceRow_->isVisibleTo(this);
}

TSearchOptions TFindBar::Options() const {
    return {.MatchCase = matchCase_->isChecked(),
            .WholeWord = wholeWord_->isChecked(),
            .RegularExpression = regularExpression_->isChecked()};
}

bool TFindBar::FindNext() {
    return Find(false);
}

bool TFindBar::FindPrevious() {
    return Find(true);
}

bool TFindBar::Find(bool backward) {
    // With no target or an empty pattern, this returns false and leaves no note.
    if (target_ == nullptr || findText_->text().isEmpty()) {
        return false;
    }
    const std::string text = CoreText(target_->Text());
    const std::string pattern = ToCore(findText_->text());
    // Forward search starts at the selection end, so the current match is skipped; backward search
    // starts at the selection start. For example, with 4..6 selected, a forward search starts at
    // 6.
    const auto match =
        backward
            ? FindBackward(text, pattern, static_cast<size_t>(target_->SelectionStart()), Options())
            : FindForward(text, pattern, static_cast<size_t>(target_->SelectionEnd()), Options());
    if (!match) {
        status_(QStringLiteral("Не найдено: ") + findText_->text());
        return false;
    }
    // Match offsets are byte offsets into CoreText, which equal QString indexes, so they select
    // the right characters.
    target_->Select(static_cast<int>(match->Start), static_cast<int>(match->Start + match->Length));
    if (match->Wrapped) {
        status_(backward ? QStringLiteral("Поиск продолжен с конца текста")
                         : QStringLiteral("Поиск продолжен с начала текста"));
    } else {
        // An empty note clears an earlier "not found" or "wrapped" message.
        status_({});
    }
    return true;
}

bool TFindBar::ReplaceNext() {
    if (target_ == nullptr || !target_->Editable() || findText_->text().isEmpty()) {
        return false;
    }
    const std::string text = CoreText(target_->Text());
    const std::string pattern = ToCore(findText_->text());
    const auto start = static_cast<size_t>(target_->SelectionStart());
    const auto end = static_cast<size_t>(target_->SelectionEnd());
    const auto match = FindForward(text, pattern, start, Options());
    // Replaces only when the selection is exactly an unwrapped match starting at its start. A
    // selection of 4..6 with a match at 4 of length 2 is replaced; a selection of 4..5 is left
    // alone and only moved to the next match.
    if (match && !match->Wrapped && match->Start == start && match->Start + match->Length == end) {
        // A plain replacement goes in as typed (it may hold characters the
        // code page lacks); an expression's comes from the core.
        const QString replacement =
            Options().RegularExpression
                ? FromCore(ReplacementFor(text, pattern, *match, ToCore(replaceText_->text()),
                                          Options()))
                : replaceText_->text();
        target_->BeginEdit();
        target_->Replace(static_cast<int>(start), static_cast<int>(end), replacement);
        target_->EndEdit();
        // Selecting the inserted text makes the FindNext below start after it, so a replacement
        // that contains the pattern is not matched again.
        target_->Select(static_cast<int>(start), static_cast<int>(start) + replacement.size());
    }
    // Runs whether or not anything was replaced, so the next call finds the following match
    // already selected.
    return FindNext();
}

int TFindBar::ReplaceAll() {
    if (target_ == nullptr || !target_->Editable() || findText_->text().isEmpty()) {
        return 0;
    }
    const std::string text = CoreText(target_->Text());
    const std::string pattern = ToCore(findText_->text());
    // A plain replacement goes in as typed; an expression's comes from the
    // core.
    QList<TRangeReplacement> ranges;
    // All matches come from one snapshot of the text, taken before any change, so every range
    // refers to the original offsets and the target receives them in a single ReplaceRanges call.
    for (const TSearchReplacement& found :
         FindReplacements(text, pattern, ToCore(replaceText_->text()), Options())) {
        ranges.append({static_cast<int>(found.Match.Start),
                       static_cast<int>(found.Match.Start + found.Match.Length),
                       Options().RegularExpression ? FromCore(found.Text) : replaceText_->text()});
    }
    target_->ReplaceRanges(ranges);
    const int count = static_cast<int>(ranges.size());
    // Zero replacements reports the pattern as not found; otherwise it reports the count.
    status_(count == 0 ? QStringLiteral("Не найдено: ") + findText_->text()
                       : QStringLiteral("Заменено: %1").arg(count));
    return count;
}

// Only std::exception is caught. Its message is core text, so it goes through FromCore before
// reaching the status callback.
void TFindBar::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        status_(FromCore(error.what()));
    }
}

}  // namespace quillmark::gui
