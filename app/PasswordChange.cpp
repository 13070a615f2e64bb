#include "app/PasswordChange.h"

#include "base/Cp1251.h"

namespace quillmark {

std::string PasswordDialogCaption(const std::string& userName) {
    return "Смена пароля пользователя"_cp + " " + userName;
}

std::string PasswordMismatchText() {
    return "Введённые пароли не совпадают"_cp;
}

std::string PasswordMismatchTitle() {
    return "Смена пароля"_cp;
}

bool RunChangePasswordDialog(TPasswordForm& form, const std::string& userName,
                             std::string& oldPassword, std::string& password, bool ownPassword) {
    const bool askOld = PasswordDialogAsksOld(oldPassword);
    const std::string caption = PasswordDialogCaption(userName);
    TPasswordFields fields;
    for (;;) {
        if (!form.ShowPasswordDialog(caption, askOld, fields)) {
            return false;
        }
        if (NewPasswordsMatch(fields)) {
            password = fields.NewPassword;
            oldPassword =
                ownPassword ? (askOld ? fields.OldPassword : std::string()) : fields.NewPassword;
            return true;
        }
        form.ShowPasswordMismatch(PasswordMismatchTitle(), PasswordMismatchText());
    }
}

}  // namespace quillmark
