/*
 * Carries out the core's logon and password forms with Qt dialogs and message boxes over the owner
 * window. Values cross between core std::string and QString through FromCore and ToCore and the
 * logon dialog's field converters. The caller's field structs are replaced only when a dialog is
 * accepted.
 */
#include "app/gui/LogonForms.h"

#include <QLineEdit>

#include "app/gui/GuiText.h"
#include "app/gui/LogonDialog.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/PasswordDialog.h"
#include "base/Cp1251.h"

namespace quillmark::gui {

TWindowLogonForms::TWindowLogonForms(QWidget& owner, TMessageBoxes& boxes,
                                     std::function<void()> outputChanged)
    : owner_(owner), boxes_(boxes), outputChanged_(std::move(outputChanged)) {}

bool TWindowLogonForms::ShowLogonDialog(quillmark::TLogonFields& fields, TLogonFocus focus) {
    QStringList databases;
    for (const std::string& alias : fields.DatabaseAliases) {
        databases.append(FromCore(alias));
    }
    // The dialog gets the known aliases as its list of databases, converted one by one.
    TLogonDialog dialog(ShownLogonFields(fields), databases, focus, &owner_);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The dialog's fields carry no alias list, so the aliases are moved out before the assignment
    // replaces Fields and are moved back afterwards.
    std::vector<std::string> aliases = std::move(fields.DatabaseAliases);
    fields = CoreLogonFields(dialog.Fields());
    fields.DatabaseAliases = std::move(aliases);
    return true;
}

void TWindowLogonForms::ShowLogonBox(const std::string& title, const std::string& text) {
    // A box titled "Внимание" (compared as a cp1251 literal) is shown as a warning; every other
    // title gives an error box.
    if (title == "Внимание"_cp) {
        boxes_.Warning(&owner_, FromCore(title), FromCore(text));
    } else {
        boxes_.Error(&owner_, FromCore(title), FromCore(text));
    }
}

bool TWindowLogonForms::ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                             std::string& password, bool ownPassword) {
    // Passes this object on to the shared password-change routine.
    return RunChangePasswordDialog(*this, userName, oldPassword, password, ownPassword);
}

void TWindowLogonForms::OutputChanged() {
    // An empty callback is skipped.
    if (outputChanged_) {
        outputChanged_();
    }
}

bool TWindowLogonForms::ShowPasswordDialog(const std::string& caption, bool askOld,
                                           TPasswordFields& fields) {
    // The empty title given here is replaced by Caption on the next line.
    TPasswordDialog dialog(QString(), askOld, boxes_, &owner_);
    dialog.setWindowTitle(FromCore(caption));
    dialog.OldPasswordEdit().setText(FromCore(fields.OldPassword));
    dialog.NewPasswordEdit().setText(FromCore(fields.NewPassword));
    dialog.RepeatPasswordEdit().setText(FromCore(fields.RepeatPassword));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // On cancel the function returns before this line, so Fields keeps the caller's values.
    fields = dialog.Fields();
    return true;
}

void TWindowLogonForms::ShowPasswordMismatch(const std::string& title, const std::string& text) {
    boxes_.Warning(&owner_, FromCore(title), FromCore(text));
}

}  // namespace quillmark::gui
