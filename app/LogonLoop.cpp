#include "app/LogonLoop.h"

#include "app/AppText.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"

namespace quillmark {

namespace {

constexpr int kPasswordExpired = 28001;

class TLogonAttempts {
public:
    TLogonAttempts(TOracleSession& session, bool errorsInBoxes, TLogonForm& form,
                   TVlOracleScript* output)
        : session_(session),
          errorsInBoxes_(errorsInBoxes || output == nullptr),
          form_(form),
          output_(output) {}

    int Run() {
        TLogonFields fields;
        fields.UserName = session_.LogonUsername();
        fields.Password = session_.LogonPassword();
        fields.Database = session_.LogonDatabase();
        fields.Mode = session_.ConnectMode();
        fields.DatabaseAliases = session_.DatabaseAliases();
        TLogonFocus focus = LogonDialogFocus(fields);

        bool confirmed = false;
        int attempts = 0;
        do {
            confirmed = form_.ShowLogonDialog(fields, focus);
            focus = TLogonFocus::Default;
            if (!confirmed) {
                break;
            }
            ++attempts;
            session_.SetLogon(
                TConnectString{fields.UserName, fields.Password, fields.Database, fields.Mode});
            try {
                LogOn();
            } catch (const EOracleError& error) {
                ReportError(error.what());
                if (error.ErrorCode() == kPasswordExpired) {
                    RenewPassword();
                }
            }
        } while (!session_.Connected() && confirmed && attempts < kLogonAttempts);

        if (!session_.Connected()) {
            return kLogonFailed;
        }
        return confirmed ? kLogonConnected : kLogonCancelled;
    }

private:
    void LogOn() {
        session_.LogOn();
        if (!session_.LogonWarning().empty()) {
            form_.ShowLogonBox("Внимание"_cp, session_.LogonWarning());
        }
    }

    void ReportError(const std::string& message) {
        if (errorsInBoxes_) {
            form_.ShowLogonBox("Ошибка"_cp, message);
        } else {
            output_->AddLine("Ошибка:\r\n"_cp + std::string(TrimRight(message)), clRed);
            output_->AddSmallBlankLine(clRed);
        }
        form_.OutputChanged();
    }

    void OutputLine(const std::string& text) {
        if (output_ != nullptr) {
            output_->AddLine(text, clRed);
            output_->AddSmallBlankLine(clRed);
        }
    }

    // After ORA-28001: a new password for the logon user, then the logon
    // again when the change did not leave the session connected.
    void RenewPassword() {
        std::string oldPassword;
        std::string newPassword;
        if (!form_.ChangePasswordDialog(UpperCase1251(session_.LogonUsername()), oldPassword,
                                        newPassword, false)) {
            OutputLine("Пароль не изменён"_cp);
            form_.OutputChanged();
            return;
        }
        try {
            session_.ChangePassword(newPassword);
            OutputLine("Пароль изменён"_cp);
            if (!session_.Connected()) {
                LogOn();
            }
        } catch (const EOracleError& error) {
            ReportError(error.what());
        }
        form_.OutputChanged();
    }

    TOracleSession& session_;
    bool errorsInBoxes_;
    TLogonForm& form_;
    TVlOracleScript* output_;
};

}  // namespace

TLogonFocus LogonDialogFocus(const TLogonFields& fields) {
    if (fields.UserName.empty()) {
        return TLogonFocus::UserName;
    }
    if (fields.Password.empty()) {
        return TLogonFocus::Password;
    }
    if (fields.Database.empty()) {
        return TLogonFocus::Database;
    }
    return TLogonFocus::Default;
}

int DatabaseLogonLoop(TOracleSession& session, bool errorsInBoxes, TLogonForm& form,
                      TVlOracleScript* outputFor) {
    return TLogonAttempts(session, errorsInBoxes, form, outputFor).Run();
}

}  // namespace quillmark
