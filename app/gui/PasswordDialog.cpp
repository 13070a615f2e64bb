/*
 * Builds a three-field password form whose old-password row is hidden when it is not asked for.
 * The Change button goes through the overridden accept. That method keeps the dialog open with a
 * warning until the new password and its repetition agree, both as typed and by NewPasswordsMatch.
 */
#include "app/gui/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/GuiText.h"
#include "app/gui/MessageBoxes.h"

namespace quillmark::gui {
namespace {

QLineEdit* PasswordEdit(const QString& name) {
    // The edit has no parent here and is owned once the form's layout is installed on the dialog.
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
    setWindowTitle(FromCore(PasswordDialogCaption(ToCore(userName))));
    form_->addRow(QStringLiteral("Старый пароль:"), old_);
    form_->addRow(QStringLiteral("Новый пароль:"), new_);
    form_->addRow(QStringLiteral("Повторить пароль:"), repeat_);
    // Hides the row's label together with its field.
    form_->setRowVisible(old_, askOldPassword);

    auto* buttons = new QDialogButtonBox;
    change_ = buttons->addButton(QStringLiteral("Сменить"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    change_->setDefault(true);
    // Connected to the override, so both a click and Enter on this default button pass the check.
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

TPasswordFields TPasswordDialog::Fields() const {
    return {ToCore(old_->text()), ToCore(new_->text()), ToCore(repeat_->text())};
}

bool TPasswordDialog::OldPasswordShown() const {
    // Uses isHidden rather than isVisible, so the answer is right even before the dialog is shown.
    return !old_->isHidden();
}

void TPasswordDialog::accept() {
    // Compared as typed: two texts that differ only where Windows-1251 has no
    // character would pass as one in the core's code page.
    if (new_->text() != repeat_->text() || !NewPasswordsMatch(Fields())) {
        boxes_.Warning(this, FromCore(PasswordMismatchTitle()), FromCore(PasswordMismatchText()));
        // Returning without the base accept keeps the dialog open with the typed text.
        return;
    }
    QDialog::accept();
}

}  // namespace quillmark::gui
