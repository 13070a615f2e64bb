// The main window's logon: the logon at start, the logon dialog's loop, the
// password dialog and the critical-objects warning.
#include <QApplication>
#include <QTabWidget>

#include "app/LogonLoop.h"
#include "app/gui/GuiText.h"
#include "app/gui/LogonForms.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/WarningDialog.h"
#include "oracle/ConnectString.h"
#include "oracle/OracleError.h"

namespace quillmark::gui {

bool TMainForm::LogOnAtStart(const QString& argument) {
    TOracleSession& session = dm_->Session();
    bool direct = false;
    if (!argument.isEmpty()) {
        // A connect string with a password logs on at once; a user name, or a
        // user and database, prefill the dialog, which asks the rest.
        const TConnectString logon = SplitConnectString(ToCore(argument));
        session.SetLogonUsername(logon.Username);
        if (!logon.Database.empty()) {
            session.SetLogonDatabase(logon.Database);
        }
        session.SetLogonPassword(logon.Password);
        session.SetConnectMode(logon.Mode);
        direct = !logon.Password.empty();
    }
    try {
        if (direct) {
            session.LogOn();
        } else if (DatabaseLogon(session, true) == kLogonFailed) {
            return false;
        }
    } catch (const EOracleError& error) {
        boxes_.Error(this, QStringLiteral("Ошибка"), FromCore(error.what()));
        return true;
    }
    if (!session.Connected()) {
        return direct;
    }
    try {
        ShowScriptPage();
        dm_->actInvalidRefresh();
        dm_->SetCompileType(dm_->CompileType());
    } catch (const EOracleError& error) {
        boxes_.Error(this, QStringLiteral("Ошибка"), FromCore(error.what()));
    }
    return true;
}

int TMainForm::DatabaseLogon(TOracleSession& session, bool errorsInBoxes) {
    return DatabaseLogonLoop(session, errorsInBoxes, *logonForms_, &dm_->Script());
}

bool TMainForm::ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                     std::string& password, bool ownPassword) {
    return logonForms_->ChangePasswordDialog(userName, oldPassword, password, ownPassword);
}

TWarningResult TMainForm::ConfirmCriticalObjects(const TCriticalObjectsFound& found) {
    TWarningDialog dialog(found, this);
    dialog.exec();
    return dialog.Answer();
}

}  // namespace quillmark::gui
