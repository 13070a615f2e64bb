// The logon dialog's loop: shown until the session is connected, at most six
// confirmed attempts, an expired password changed on the way. Front ends
// implement TLogonForm with their dialog and boxes; the loop is the same for
// all of them.
#pragma once

#include <string>
#include <vector>

#include "oracle/ConnectString.h"

namespace quillmark {

class TOracleSession;
class TVlOracleScript;

// Results of the logon dialog.
inline constexpr int kLogonConnected = 1;  // connected after a confirmed attempt
inline constexpr int kLogonCancelled = 2;  // cancelled while still connected
inline constexpr int kLogonFailed = 7;     // not connected at the end

inline constexpr int kLogonAttempts = 6;

// What the dialog shows and the user types (Windows-1251).
struct TLogonFields {
    std::string UserName;
    std::string Password;
    std::string Database;
    TConnectMode Mode = cmNormal;
    // The database box's list.
    std::vector<std::string> DatabaseAliases;
};

// The field that has the focus when the dialog opens.
enum class TLogonFocus { UserName, Password, Database, Default };

// The user name when it is empty, otherwise the password when that is empty,
// otherwise the database when that is empty; else the dialog's own choice.
TLogonFocus LogonDialogFocus(const TLogonFields& fields);

class TLogonForm {
public:
    virtual ~TLogonForm() = default;

    // Shows the dialog "Подключение к базе данных" over Fields as they were
    // left (the focus given only for the first showing); true when
    // "Подключиться" confirmed it, Fields then holding what was typed.
    virtual bool ShowLogonDialog(TLogonFields& fields, TLogonFocus focus) = 0;

    // A box over the main window: an error (title "Ошибка") or the logon
    // warning (title "Внимание").
    virtual void ShowLogonBox(const std::string& title, const std::string& text) = 0;

    // The change-password dialog (TMainUi::ChangePasswordDialog).
    virtual bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                      std::string& password, bool ownPassword) = 0;

    // The script output changed: show it again, caret at the end.
    virtual void OutputChanged() = 0;
};

// The logon dialog until Session is connected. The dialog starts with the
// session's logon fields and mode and the aliases of its databases. Each
// confirmation counts as an attempt: the fields go to the session, which logs
// on; a logon warning is shown in a box. A database error is shown in an
// "Ошибка" box when ErrorsInBoxes, otherwise written in red to OutputFor's
// output ("Ошибка:", the message, a small blank line); an expired password
// (ORA-28001) then asks for a new one, changes it and logs on again. The loop
// ends once connected, cancelled or after six attempts. Returns
// kLogonFailed when not connected at the end, otherwise kLogonConnected for a
// confirmation and kLogonCancelled for a cancel. OutputFor may be null: the
// output lines are then left out and errors go to boxes.
int DatabaseLogonLoop(TOracleSession& session, bool errorsInBoxes, TLogonForm& form,
                      TVlOracleScript* outputFor);

}  // namespace quillmark
