/*
 * Dialog for opening a journal: a format (text file, XML file or Oracle table), a name with a
 * browse button, and a check box that takes the current journal instead. "Открыть" is enabled only
 * while a format is chosen and the name is not blank. Ticking the check box saves the user's
 * format and name and shows the current journal's; unticking it puts the saved ones back.
 * FormatCode and LogName give the choice after the dialog closes.
 */
#include "app/gui/SelectLogDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/JournalViewer.h"
#include "app/gui/GuiText.h"

namespace quillmark::gui {

TSelectLogDialog::TSelectLogDialog(const TCurrentLog& current, TBrowse browse, QWidget* parent)
    : QDialog(parent),
      current_(current),
      browse_(std::move(browse)),
      format_(new QComboBox),
      name_(new QLineEdit),
      browseButton_(new QToolButton),
      currentLog_(new QCheckBox(QStringLiteral("Использовать текущий журнал"))) {
    setObjectName(QStringLiteral("SelectLogForm"));
    setWindowTitle(QStringLiteral("Открыть журнал"));
    format_->setObjectName(QStringLiteral("cmbLogFormat"));
    format_->addItems({QStringLiteral("Текстовый файл"), QStringLiteral("XML файл"),
                       QStringLiteral("Таблица Oracle")});
    // Index -1 starts with no format, so "Открыть" stays disabled until the user picks one.
    format_->setCurrentIndex(-1);
    name_->setObjectName(QStringLiteral("cmbeLogName"));
    name_->setMinimumWidth(300);
    browseButton_->setObjectName(QStringLiteral("btnLogName"));
    browseButton_->setText(QStringLiteral("..."));
    currentLog_->setObjectName(QStringLiteral("cbCurrentLog"));
    // The check box is usable only when the current journal is enabled.
    currentLog_->setEnabled(current.Enabled);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(name_);
    nameRow->addWidget(browseButton_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Формат:"), format_);
    form->addRow(QStringLiteral("Имя:"), nameRow);
    form->addRow(currentLog_);

    auto* buttons = new QDialogButtonBox;
    open_ = buttons->addButton(QStringLiteral("Открыть"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("btnOpen"));
    open_->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(open_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A name belongs to its format: choosing another one starts afresh.
    connect(format_, &QComboBox::activated, this, [this] { name_->clear(); });
    connect(format_, &QComboBox::currentIndexChanged, this, &TSelectLogDialog::UpdateOpen);
    connect(name_, &QLineEdit::textChanged, this, &TSelectLogDialog::UpdateOpen);
    connect(browseButton_, &QToolButton::clicked, this, &TSelectLogDialog::Browse);
    connect(currentLog_, &QCheckBox::toggled, this, &TSelectLogDialog::UseCurrentLog);
    // Sets the initial state: no format, so the button is disabled.
    UpdateOpen();
}

QString TSelectLogDialog::FormatCode() const {
    return QString::fromStdString(JournalFormatCode(format_->currentIndex()));
}

QString TSelectLogDialog::LogName() const {
    return name_->text();
}

void TSelectLogDialog::Browse() {
    // Without a format or a browse function, the button does nothing. A cancelled browse leaves
    // the name as it was.
    if (format_->currentIndex() < 0 || !browse_) {
        return;
    }
    if (const std::optional<QString> name = browse_(this, format_->currentIndex())) {
        name_->setText(*name);
    }
}

void TSelectLogDialog::UseCurrentLog(bool use) {
    if (use) {
        // Saves the user's values before they are overwritten. Unticking restores them, including
        // format -1, and currentIndexChanged and textChanged then update "Открыть".
        savedFormat_ = format_->currentIndex();
        savedName_ = name_->text();
        format_->setCurrentIndex(JournalFormatIndex(ToCore(current_.Format)));
        name_->setText(current_.Name);
    } else {
        format_->setCurrentIndex(savedFormat_);
        name_->setText(savedName_);
    }
    format_->setEnabled(!use);
    name_->setEnabled(!use);
    browseButton_->setEnabled(!use);
}

void TSelectLogDialog::UpdateOpen() {
    // A name without a format cannot be opened: the format says how to read it.
    open_->setEnabled(format_->currentIndex() >= 0 && !name_->text().trimmed().isEmpty());
}

}  // namespace quillmark::gui
