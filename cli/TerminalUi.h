// The application core's front end on a terminal: boxes become lines on
// standard error, dialogs become questions on the terminal (refused when
// there is none), the status bar becomes one line that is rewritten on a
// terminal and a line per text in a pipe, and Ctrl+C interrupts a compile.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/LogonLoop.h"
#include "app/MainUi.h"
#include "app/PasswordChange.h"
#include "cli/InterruptSignal.h"
#include "cli/TerminalInput.h"

namespace quillmark {
class TMainDM;
}

namespace quillmark::cli {

struct TTerminalUiOptions {
    // Where boxes, warnings and status texts go.
    std::ostream& Err;
    // Err is a terminal: the status text is one line rewritten in place.
    bool StatusLine = false;
    // The terminal for questions; null when there is none.
    TTerminalInput* Input = nullptr;
    // The critical-objects warning is answered "Продолжить" without a question.
    bool AssumeYes = false;
};

// The logon and password dialogs are the core's loops over questions on the
// terminal.
class TTerminalUi : public TMainUi, private TLogonForm, private TPasswordForm {
public:
    explicit TTerminalUi(const TTerminalUiOptions& options);
    TTerminalUi(const TTerminalUi&) = delete;
    TTerminalUi& operator=(const TTerminalUi&) = delete;
    ~TTerminalUi() override;

    // The data module that this front end serves (for the script output of
    // the logon and for interrupting a compile); set once it exists.
    void Attach(TMainDM& dm) { dm_ = &dm; }

    // Removes the status line from the terminal before other text is printed.
    void ClearStatusLine();
    // Leaves the status line on the terminal as a line of its own.
    void KeepStatusLine();

    void ShowError(const std::string& title, const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    TWarningResult ConfirmCriticalObjects(const TCriticalObjectsFound& found) override;
    int DatabaseLogon(TOracleSession& session, bool errorsInBoxes) override;
    bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool ownPassword) override;
    void SetStatusText(const std::string& text) override;
    void SetWaitCursor(bool waiting) override;
    void ProcessEvents() override;
    void Beep() override;
    void ShowScriptPage() override;
    void Changed(TMainView view) override;

    // Whether Ctrl+C interrupted a compile since the program started.
    bool CompileInterrupted() const { return compileInterrupted_; }

private:
    // Writes a line (UTF-8) on Err.
    void ErrLine(const std::string& utf8);
    // TLogonForm: the three fields asked in turn, an empty answer keeping
    // the field; the end of input (Ctrl+D) cancels.
    bool ShowLogonDialog(TLogonFields& fields, TLogonFocus focus) override;
    void ShowLogonBox(const std::string& title, const std::string& text) override;
    void OutputChanged() override {}
    // TPasswordForm.
    bool ShowPasswordDialog(const std::string& caption, bool askOld,
                            TPasswordFields& fields) override;
    void ShowPasswordMismatch(const std::string& title, const std::string& text) override;
    // The terminal, once everything printed so far is written: Err is
    // flushed, and with it the script's output tied to it.
    TTerminalInput& Terminal();
    // A question on the terminal, text in Windows-1251; nothing at the end of input.
    std::optional<std::string> Ask(const std::string& prompt, bool echo);
    // A field of the logon form: Label, the Current value in brackets (a
    // password as "*****"); an empty answer keeps Current.
    std::optional<std::string> AskField(const std::string& label, const std::string& current,
                                        bool secret);

    TTerminalUiOptions options_;
    TMainDM* dm_ = nullptr;
    bool statusShown_ = false;
    // Ctrl+C is caught while a compile runs, and only then.
    std::optional<TInterruptScope> compileInterrupt_;
    bool compileInterrupted_ = false;
};

}  // namespace quillmark::cli
