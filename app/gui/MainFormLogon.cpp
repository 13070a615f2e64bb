// The main window's logon: the logon at start, the logon dialog's loop, the
// password dialog and the critical-objects warning.
#include <QApplication>
#include <QTabWidget>

#include "base/Cp1251Case.h"
#include "settings/Settings.h"
#include "app/gui/GuiText.h"
#include "app/gui/LogonDialog.h"
#include "app/gui/MainForm.h"
#include "app/gui/MessageBoxes.h"
#include "app/gui/PasswordDialog.h"
#include "app/gui/WarningDialog.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "oracle/ConnectString.h"
#include "oracle/OracleError.h"

namespace quillmark::gui {
namespace {

constexpr int kLogonAttempts = 6;
constexpr int kPasswordExpired = 28001;

}  // namespace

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
        } else if (DatabaseLogon(session, true) == 7) {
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
    QStringList databases;
    for (const std::string& alias : session.DatabaseAliases()) {
        databases.append(FromCore(alias));
    }
    TLogonFields fields{FromCore(session.LogonUsername()), FromCore(session.LogonPassword()),
                        FromCore(session.LogonDatabase()),
                        QString::fromLatin1(ConnectModeText(session.ConnectMode()))};
    const auto reportError = [&](const std::string& message) {
        if (errorsInBoxes) {
            boxes_.Error(this, QStringLiteral("Ошибка"), FromCore(message));
        } else {
            dm_->Script().AddLine("Ошибка:\r\n"_cp + std::string(TrimRight(message)), clRed);
            dm_->Script().AddSmallBlankLine(clRed);
        }
        ReloadOutput();
    };
    int result = 2;
    for (int attempt = 0; attempt < kLogonAttempts && !session.Connected();) {
        TLogonDialog dialog(fields, databases, this);
        if (dialog.exec() != QDialog::Accepted) {
            result = 2;
            break;
        }
        ++attempt;
        result = 1;
        fields = dialog.Fields();
        session.SetLogonUsername(ToCore(fields.UserName));
        session.SetLogonPassword(ToCore(fields.Password));
        session.SetLogonDatabase(ToCore(fields.Database));
        session.SetConnectMode(ConnectModeFromText(ToCore(fields.Mode)));
        try {
            session.LogOn();
            if (!session.LogonWarning().empty()) {
                boxes_.Warning(this, QStringLiteral("Внимание"), FromCore(session.LogonWarning()));
            }
            continue;
        } catch (const EOracleError& error) {
            reportError(error.what());
            if (error.ErrorCode() != kPasswordExpired) {
                continue;
            }
        }
        std::string oldPassword;
        std::string newPassword;
        if (!ChangePasswordDialog(UpperCase1251(session.LogonUsername()), oldPassword, newPassword,
                                  false)) {
            dm_->Script().AddLine("Пароль не изменён"_cp, clRed);
            dm_->Script().AddSmallBlankLine(clRed);
            ReloadOutput();
            continue;
        }
        try {
            session.ChangePassword(newPassword);
            dm_->Script().AddLine("Пароль изменён"_cp, clRed);
            dm_->Script().AddSmallBlankLine(clRed);
            if (!session.Connected()) {
                session.LogOn();
            }
        } catch (const EOracleError& error) {
            reportError(error.what());
        }
        ReloadOutput();
    }
    return session.Connected() ? result : 7;
}

bool TMainForm::ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                     std::string& password, bool ownPassword) {
    TPasswordDialog dialog(FromCore(userName), oldPassword == "*", boxes_, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    password = ToCore(dialog.NewPassword());
    oldPassword = ownPassword ? ToCore(dialog.OldPassword()) : password;
    return true;
}

TWarningResult TMainForm::ConfirmCriticalObjects(const TCriticalObjectsFound& found) {
    TWarningDialog dialog(found, this);
    dialog.exec();
    return dialog.Answer();
}

}  // namespace quillmark::gui
