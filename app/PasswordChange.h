// The change-password dialog's rule: which fields it shows, when a
// confirmation is accepted, and what it hands back. Front ends show the
// dialog and the mismatch warning; the loop is here.
#pragma once

#include <string>

namespace quillmark {

// The dialog's caption for User: "Смена пароля пользователя" + " " + User.
std::string PasswordDialogCaption(const std::string& userName);

// An incoming old password "*" asks for the old password; any other value
// hides that field.
inline bool PasswordDialogAsksOld(const std::string& oldPassword) {
    return oldPassword == "*";
}

// The warning shown when the two new passwords differ, and its title.
std::string PasswordMismatchText();   // "Введённые пароли не совпадают"
std::string PasswordMismatchTitle();  // "Смена пароля"

// What the user typed into the dialog (Windows-1251).
struct TPasswordFields {
    std::string OldPassword;
    std::string NewPassword;
    std::string RepeatPassword;
};

// The two new passwords must be the same to the letter: a difference of
// letter case is a typing slip, not the same password.
inline bool NewPasswordsMatch(const TPasswordFields& fields) {
    return fields.NewPassword == fields.RepeatPassword;
}

class TPasswordForm {
public:
    virtual ~TPasswordForm() = default;
    // Shows the dialog (Caption; the old-password field only with AskOld, the
    // focus then on it, else on the new password) over Fields as they were
    // left; true when confirmed, Fields holding what was typed.
    virtual bool ShowPasswordDialog(const std::string& caption, bool askOld,
                                    TPasswordFields& fields) = 0;
    // The mismatch warning over the dialog.
    virtual void ShowPasswordMismatch(const std::string& title, const std::string& text) = 0;
};

// Shows the dialog until it is cancelled or confirmed with matching new
// passwords. Confirmed: Password := the new password, OldPassword := the old
// field when OwnPassword (empty when the field was hidden), else the new
// password; true. Cancelled: nothing changes; false.
bool RunChangePasswordDialog(TPasswordForm& form, const std::string& userName,
                             std::string& oldPassword, std::string& password, bool ownPassword);

}  // namespace quillmark
