#include "app/gui/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/MessageBoxes.h"

namespace quillmark::gui {
namespace {

QLineEdit* PasswordEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

TPasswordDialog::TPasswordDialog(const QString& userName, bool askOldPassword, TMessageBoxes& boxes,
                                 QWidget* parent)
    : QDialog(parent),
      boxes_(boxes),
      form_(new QFormLayout),
      old_(PasswordEdit(QStringLiteral("eOldPassword"))),
      new_(PasswordEdit(QStringLiteral("eNewPassword"))),
      repeat_(PasswordEdit(QStringLiteral("eRepeatPassword"))) {
    setObjectName(QStringLiteral("ChangePasswordForm"));
    setWindowTitle(QStringLiteral("Смена пароля пользователя ") + userName);
    form_->addRow(QStringLiteral("Старый пароль:"), old_);
    form_->addRow(QStringLiteral("Новый пароль:"), new_);
    form_->addRow(QStringLiteral("Повторить пароль:"), repeat_);
    form_->setRowVisible(old_, askOldPassword);

    auto* buttons = new QDialogButtonBox;
    change_ = buttons->addButton(QStringLiteral("Сменить"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    change_->setDefault(true);
    connect(change_, &QPushButton::clicked, this, &TPasswordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(340);
    (askOldPassword ? old_ : new_)->setFocus();
}

QString TPasswordDialog::OldPassword() const {
    return old_->text();
}

QString TPasswordDialog::NewPassword() const {
    return new_->text();
}

bool TPasswordDialog::OldPasswordShown() const {
    return !old_->isHidden();
}

void TPasswordDialog::accept() {
    if (new_->text() != repeat_->text()) {
        boxes_.Warning(this, QStringLiteral("Смена пароля"),
                       QStringLiteral("Введённые пароли не совпадают"));
        return;
    }
    QDialog::accept();
}

}  // namespace quillmark::gui
