// The window's side of the logon loop and the password rule: the logon
// dialog, the password dialog and their boxes, shown over the main window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/LogonLoop.h"
#include "app/PasswordChange.h"

namespace quillmark::gui {

class TMessageBoxes;

class TWindowLogonForms : public TLogonForm, public TPasswordForm {
public:
    // OutputChanged shows the script output again.
    TWindowLogonForms(QWidget& owner, TMessageBoxes& boxes, std::function<void()> outputChanged);

    // TLogonForm
    bool ShowLogonDialog(quillmark::TLogonFields& fields, TLogonFocus focus) override;
    void ShowLogonBox(const std::string& title, const std::string& text) override;
    bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool ownPassword) override;
    void OutputChanged() override;

    // TPasswordForm
    bool ShowPasswordDialog(const std::string& caption, bool askOld,
                            TPasswordFields& fields) override;
    void ShowPasswordMismatch(const std::string& title, const std::string& text) override;

private:
    QWidget& owner_;
    TMessageBoxes& boxes_;
    std::function<void()> outputChanged_;
};

}  // namespace quillmark::gui
