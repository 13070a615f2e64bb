/*
 * Builds the time-range filter dialog and the simple field/value filter dialog from a choice
 * struct, and reads what the user set back into a choice of the same type. The time dialog splits
 * each TVlDateTime into separate date and time editors and joins them again in Choice. A
 * quick-selection combo fills the range through QuickSelectRange, and any manual edit clears that
 * combo. Enabled states follow the two check boxes and the field combo. Both dialogs share the
 * field combo builder and the Apply/Cancel row.
 */
#include "app/gui/FilterDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/gui/GuiText.h"

namespace quillmark::gui {
namespace {

// floor, unlike a plain cast that truncates toward zero, keeps a time before the epoch on its own
// calendar day; the day is then split into year, month and day for QDate.
QDate DateOf(TVlDateTime time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day ymd{day};
    return QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
}

QTime TimeOf(TVlDateTime time) {
    // The time since midnight; fromMSecsSinceStartOfDay reads its count as milliseconds, so
    // 13:30:00 becomes 48 600 000.
    const auto sinceMidnight = time - std::chrono::floor<std::chrono::days>(time);
    return QTime::fromMSecsSinceStartOfDay(int(sinceMidnight.count()));
}

// Reverses DateOf and TimeOf: local midnight of the QDate's day plus the QTime's milliseconds, so
// 12:00:00 adds 43 200 000 ms to that midnight.
TVlDateTime Join(const QDate& date, const QTime& time) {
    const std::chrono::year_month_day ymd{std::chrono::year(date.year()),
                                          std::chrono::month(unsigned(date.month())),
                                          std::chrono::day(unsigned(date.day()))};
    return std::chrono::local_days(ymd) + std::chrono::milliseconds(time.msecsSinceStartOfDay());
}

// Item texts come from core Windows-1251 text. With index -1 no field is current, and the time
// dialog then disables Apply.
QComboBox* TitleBox(const QString& name, const std::vector<std::string>& titles, int index) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const std::string& title : titles) {
        box->addItem(FromCore(title));
    }
    box->setCurrentIndex(index);
    return box;
}

// Apply is the default button, so Enter accepts the dialog. The fixed-size constraint holds the
// dialog at its layout's size. Apply is returned so the time dialog can tie its enabled state to
// the field choice.
QPushButton* AddButtons(QDialog& dialog, QVBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* apply =
        buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("btnApply"));
    apply->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(apply, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    layout.setSizeConstraint(QLayout::SetFixedSize);
    return apply;
}

}  // namespace

// choice_ is kept whole so that Choice returns the fields this dialog does not edit, such as
// FieldTitles, unchanged.
TTimeFilterDialog::TTimeFilterDialog(const TTimeFilterChoice& choice,
                                     std::chrono::year_month_day today, QWidget* parent)
    : QDialog(parent),
      today_(today),
      choice_(choice),
      beginDate_(new QDateEdit),
      beginTime_(new QTimeEdit),
      endDate_(new QDateEdit),
      endTime_(new QTimeEdit),
      quickSelect_(new QComboBox),
      notEndDate_(new QCheckBox(QStringLiteral("Нет конечной даты"))),
      field_(TitleBox(QStringLiteral("cmbFieldName"), choice.FieldTitles, choice.FieldIndex)),
      disableFilter_(new QCheckBox(QStringLiteral("Фильтр отключен"))) {
    setObjectName(QStringLiteral("TimeFilterForm"));
    setWindowTitle(QStringLiteral("Временной фильтр"));
    beginDate_->setObjectName(QStringLiteral("deBeginDate"));
    beginTime_->setObjectName(QStringLiteral("tpBeginTime"));
    endDate_->setObjectName(QStringLiteral("deEndDate"));
    endTime_->setObjectName(QStringLiteral("tpEndTime"));
    for (QDateEdit* date : {beginDate_, endDate_}) {
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
    }
    for (QTimeEdit* time : {beginTime_, endTime_}) {
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    quickSelect_->setObjectName(QStringLiteral("cmbQuickSelect"));
    quickSelect_->addItems({QStringLiteral("Сегодняшний день"), QStringLiteral("С вчерашнего дня"),
                            QStringLiteral("Текущая неделя"), QStringLiteral("Текущий месяц")});
    // No quick item is current at first; one becomes current only when the user activates it.
    quickSelect_->setCurrentIndex(-1);
    notEndDate_->setObjectName(QStringLiteral("cbNotEndDate"));
    disableFilter_->setObjectName(QStringLiteral("cbDisableFilter"));

    // Loads the initial range before the edit connections below exist, so loading it does not
    // clear the quick selection.
    SetRange(choice.Begin, choice.End);
    notEndDate_->setChecked(choice.NotEndTime);
    disableFilter_->setChecked(choice.Disabled);

    auto* form = new QFormLayout;
    auto* beginRow = new QHBoxLayout;
    beginRow->addWidget(beginDate_);
    beginRow->addWidget(beginTime_);
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(endDate_);
    endRow->addWidget(endTime_);
    form->addRow(QStringLiteral("С даты:"), beginRow);
    form->addRow(QStringLiteral("По дату:"), endRow);
    form->addRow(QStringLiteral("Быстрый выбор:"), quickSelect_);
    form->addRow(notEndDate_);
    form->addRow(QStringLiteral("Поле:"), field_);
    form->addRow(disableFilter_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // UpdateEnabled runs only after apply_ is set, so this first pass also sets Apply from the
    // initial field index.
    apply_ = AddButtons(*this, *layout);
    UpdateEnabled();

    // Any edit of a date or a time leaves no quick selection standing.
    const auto clearQuick = [this] { quickSelect_->setCurrentIndex(-1); };
    for (QDateEdit* date : {beginDate_, endDate_}) {
        connect(date, &QDateEdit::dateChanged, this, clearQuick);
    }
    for (QTimeEdit* time : {beginTime_, endTime_}) {
        connect(time, &QTimeEdit::timeChanged, this, clearQuick);
    }
    // activated fires only on a user choice, so clearQuick's setCurrentIndex(-1) does not call
    // ChooseQuick again.
    connect(quickSelect_, &QComboBox::activated, this, &TTimeFilterDialog::ChooseQuick);
    connect(notEndDate_, &QCheckBox::toggled, this, &TTimeFilterDialog::UpdateEnabled);
    connect(disableFilter_, &QCheckBox::toggled, this, [this](bool disabled) {
        UpdateEnabled();
        // Switching the filter back on enables the end as well, whatever
        // "Нет конечной даты" says; that box governs it from its next change.
        if (!disabled) {
            endDate_->setEnabled(true);
            endTime_->setEnabled(true);
        }
    });
    // A change of field can switch Apply between enabled and disabled.
    connect(field_, &QComboBox::currentIndexChanged, this, &TTimeFilterDialog::UpdateEnabled);
}

void TTimeFilterDialog::SetRange(TVlDateTime begin, TVlDateTime end) {
    // The editors' signals are blocked so that filling them from a quick selection does not fire
    // clearQuick and erase the choice just made.
    const QSignalBlocker b1(beginDate_), b2(beginTime_), b3(endDate_), b4(endTime_);
    beginDate_->setDate(DateOf(begin));
    beginTime_->setTime(TimeOf(begin));
    endDate_->setDate(DateOf(end));
    endTime_->setTime(TimeOf(end));
}

void TTimeFilterDialog::ChooseQuick(int index) {
    // Only the four quick items map to TQuickSelect values; -1 (nothing chosen) is ignored.
    if (index < 0 || index > 3) {
        return;
    }
    // The range counts from today_, which is fixed when the dialog is built, not read from the
    // clock at the moment of choosing.
    const TTimeRange range = QuickSelectRange(static_cast<TQuickSelect>(index), today_);
    SetRange(range.Begin, range.End);
}

void TTimeFilterDialog::UpdateEnabled() {
    // With the filter off, every editor and the field are disabled. The end editors also need "Нет
    // конечной даты" unchecked: with the filter on and the box checked, the begin stays editable
    // while the end is greyed out.
    const bool on = !disableFilter_->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(beginDate_), static_cast<QWidget*>(beginTime_),
                             static_cast<QWidget*>(quickSelect_), static_cast<QWidget*>(field_)}) {
        control->setEnabled(on);
    }
    const bool end = on && !notEndDate_->isChecked();
    endDate_->setEnabled(end);
    endTime_->setEnabled(end);
    if (apply_ != nullptr) {
        // Apply depends only on a field being chosen, not on the check boxes.
        apply_->setEnabled(field_->currentIndex() >= 0);
    }
}

TTimeFilterChoice TTimeFilterDialog::Choice() const {
    // The end is written back even when NotEndTime is set; the flag says how it is used.
    TTimeFilterChoice choice = choice_;
    choice.Begin = Join(beginDate_->date(), beginTime_->time());
    choice.End = Join(endDate_->date(), endTime_->time());
    choice.NotEndTime = notEndDate_->isChecked();
    choice.FieldIndex = field_->currentIndex();
    choice.Disabled = disableFilter_->isChecked();
    return choice;
}

TSimpleFilterDialog::TSimpleFilterDialog(const TSimpleFilterChoice& choice, QWidget* parent)
    : QDialog(parent),
      field_(TitleBox(QStringLiteral("cmbFieldName"), choice.FieldTitles, choice.FieldIndex)),
      value_(new QComboBox),
      disableFilter_(new QCheckBox(QStringLiteral("Фильтр отключен"))) {
    setObjectName(QStringLiteral("SimpleFilterForm"));
    setWindowTitle(QStringLiteral("Простой фильтр"));
    value_->setObjectName(QStringLiteral("cmbValue"));
    value_->setEditable(true);
    // The value combo is editable and has no items, so only its edit text carries the pattern.
    value_->setEditText(FromCore(choice.Value));
    value_->setMinimumWidth(200);
    disableFilter_->setObjectName(QStringLiteral("cbDisableFilter"));
    disableFilter_->setChecked(choice.Disabled);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Поле:"), field_);
    form->addRow(QStringLiteral("Значение:"), value_);
    form->addRow(disableFilter_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddButtons(*this, *layout);
    const auto update = [this](bool disabled) {
        field_->setEnabled(!disabled);
        value_->setEnabled(!disabled);
    };
    // Sets the initial enabled state from the choice; the toggle connection keeps it in step
    // afterwards.
    update(choice.Disabled);
    connect(disableFilter_, &QCheckBox::toggled, this, update);
    value_->setFocus();
}

TSimpleFilterChoice TSimpleFilterDialog::Choice() const {
    // Starts from an empty choice; FieldTitles are rebuilt from the combo's items and converted
    // back to core text.
    TSimpleFilterChoice choice;
    for (int i = 0; i < field_->count(); ++i) {
        choice.FieldTitles.push_back(ToCore(field_->itemText(i)));
    }
    choice.FieldIndex = field_->currentIndex();
    choice.Value = ToCore(value_->currentText());
    choice.Disabled = disableFilter_->isChecked();
    return choice;
}

}  // namespace quillmark::gui
