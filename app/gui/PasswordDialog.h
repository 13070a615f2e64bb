// The password dialog "Смена пароля пользователя": the old password (asked
// only when wanted), the new one and its repetition, all shown as "*". It is
// confirmed only when the new password and its repetition are the same.
#pragma once

#include <QDialog>

#include "app/PasswordChange.h"

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace quillmark::gui {

class TMessageBoxes;

class TPasswordDialog : public QDialog {
    Q_OBJECT

public:
    // AskOldPassword false hides the old-password field and puts the focus on
    // the new password.
    TPasswordDialog(const QString& userName, bool askOldPassword, TMessageBoxes& boxes,
                    QWidget* parent = nullptr);

    QString OldPassword() const;
    QString NewPassword() const;
    // The three fields for the core.
    TPasswordFields Fields() const;

    QLineEdit& OldPasswordEdit() { return *old_; }
    QLineEdit& NewPasswordEdit() { return *new_; }
    QLineEdit& RepeatPasswordEdit() { return *repeat_; }
    QPushButton& ChangeButton() { return *change_; }
    bool OldPasswordShown() const;

    // The mismatch warning, and the dialog stays, when the two new passwords
    // are not the same (NewPasswordsMatch).
    void accept() override;

private:
    TMessageBoxes& boxes_;
    QFormLayout* form_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* repeat_;
    QPushButton* change_;
};

}  // namespace quillmark::gui
