#include "app/gui/WarningDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/gui/GuiText.h"

namespace quillmark::gui {
namespace {

constexpr int kContinue = 1;
constexpr int kAbort = 2;

QListWidget* ObjectList(const std::vector<std::string>& lines, bool enabled, const QString& name) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    for (const std::string& line : lines) {
        list->addItem(FromCore(line));
    }
    list->setEnabled(enabled);
    return list;
}

}  // namespace

TWarningDialog::TWarningDialog(const TCriticalObjectsFound& found, QWidget* parent)
    : QDialog(parent),
      changed_(ObjectList(found.Changed, found.ChangedChecked, QStringLiteral("lbChanged"))),
      dependent_(
          ObjectList(found.Dependent, found.DependentChecked, QStringLiteral("lbDependent"))),
      continue_(new QPushButton(QStringLiteral("Продолжить"))),
      abort_(new QPushButton(QStringLiteral("Прервать"))) {
    setObjectName(QStringLiteral("WarningForm"));
    setWindowTitle(QStringLiteral("Внимание !!!"));

    auto* picture = new QLabel;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                           .pixmap(iconSize, iconSize));
    picture->setAlignment(Qt::AlignTop);
    auto* text =
        new QLabel(QStringLiteral("При выполнении скрипта обнаружены следующие критичные объекты"));
    text->setWordWrap(true);
    auto* header = new QHBoxLayout;
    header->addWidget(picture);
    header->addWidget(text, 1);

    auto* changedLabel = new QLabel(QStringLiteral("среди изменяемых:"));
    changedLabel->setEnabled(found.ChangedChecked);
    auto* dependentLabel = new QLabel(QStringLiteral("среди зависимых:"));
    dependentLabel->setEnabled(found.DependentChecked);

    // Enter presses the default button, "Прервать", whichever button has the focus.
    continue_->setAutoDefault(false);
    abort_->setAutoDefault(false);
    abort_->setDefault(true);
    connect(continue_, &QPushButton::clicked, this, [this] { done(kContinue); });
    connect(abort_, &QPushButton::clicked, this, [this] { done(kAbort); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    buttons->addWidget(abort_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(changedLabel);
    layout->addWidget(changed_);
    layout->addWidget(dependentLabel);
    layout->addWidget(dependent_);
    layout->addLayout(buttons);
    resize(460, 380);
    abort_->setFocus();
}

TWarningResult TWarningDialog::Answer() const {
    switch (result()) {
        case kContinue:
            return TWarningResult::Continue;
        case kAbort:
            return TWarningResult::Abort;
        default:
            return TWarningResult::Closed;
    }
}

}  // namespace quillmark::gui
