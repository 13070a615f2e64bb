// What the application core asks of its front end: the boxes and dialogs,
// the status text, the wait cursor, event processing while a compile runs,
// and the notice that a part of the window must be shown again. The desktop
// window implements it with its controls, the command line on the terminal,
// the tests with a recording fake. Every call comes on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "journal/JournalWriter.h"

namespace quillmark {

class TOracleSession;
struct TCriticalObjectsFound;

// The answer of the critical-objects warning.
enum class TWarningResult : uint8_t {
    Continue,  // "Продолжить"
    Abort,     // "Прервать"
    Closed,    // closed otherwise
};

// The parts of the window whose content the core changed; the front end reads
// the new content from the data module.
enum class TMainView : uint8_t {
    CommandList,     // TMainDM::CommandRows
    Counts,          // TMainDM::Counts
    Output,          // the script's OutputStream, caret at the end
    ChangedObjects,  // odsObjects and odsDependent opened or closed
    InvalidObjects,  // odsInvalid opened or refreshed
    ErrorListing,    // TMainDM::ErrorLines
    CompileActions,  // TMainDM::Compiling: "Компилировать всё" off, "Прервать компиляцию" on
    LogonHistory,    // TMainDM::CurrentLogon to be selected (added when new) in the history box
    Title,           // the user or database of the session changed
};

// ShowError (from TJournalMessages) is an error box with the given title
// ("Ошибка Oracle" for database errors the core catches).
class TMainUi : public TJournalMessages {
public:
    // A plain message box.
    virtual void ShowMessage(const std::string& text) = 0;

    // The warning dialog "Внимание !!!" listing the critical objects found
    // among the changed and the dependent objects.
    virtual TWarningResult ConfirmCriticalObjects(const TCriticalObjectsFound& found) = 0;

    // The logon dialog until Session is connected: 1 connected after a
    // confirmed attempt, 2 cancelled while still connected, 7 not connected
    // at the end. ErrorsInBoxes false: errors go to the script output.
    virtual int DatabaseLogon(TOracleSession& session, bool errorsInBoxes) = 0;

    // The change-password dialog: on confirmation Password is the new
    // password and OldPassword the old one (OwnPassword) or the new one;
    // false when cancelled. OldPassword "*" asks for the old password.
    virtual bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                      std::string& password, bool ownPassword) = 0;

    // The first status-bar panel, repainted at once.
    virtual void SetStatusText(const std::string& text) = 0;

    // The wait cursor on or off.
    virtual void SetWaitCursor(bool waiting) = 0;

    // Called again and again while a compile statement runs on the compile
    // query's thread: handle pending window events (or Ctrl+C), waiting a
    // short while for one. May call TMainDM::actCompileBreak.
    virtual void ProcessEvents() = 0;

    // The system's default sound.
    virtual void Beep() = 0;

    // Make "Скрипт" the active page.
    virtual void ShowScriptPage() = 0;

    virtual void Changed(TMainView view) = 0;
};

// The wait cursor for one scope.
class TWaitCursor {
public:
    explicit TWaitCursor(TMainUi& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    ~TWaitCursor() { ui_.SetWaitCursor(false); }

private:
    TMainUi& ui_;
};

}  // namespace quillmark
