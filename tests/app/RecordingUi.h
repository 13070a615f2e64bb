// A front end for tests: records what the application core asks of it
// (texts in UTF-8) and answers the dialogs as a test tells it to.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CriticalObjects.h"
#include "app/MainUi.h"
#include "base/Cp1251.h"

namespace quillmark {

class TRecordingUi : public TMainUi {
public:
    // --- Answers
    TWarningResult WarningAnswer = TWarningResult::Continue;
    // DatabaseLogon: the result to give (and, when set, what to do first).
    int LogonResult = 1;
    std::function<void(TOracleSession&)> OnDatabaseLogon;
    // ChangePasswordDialog: confirmed or cancelled, and the new password.
    bool PasswordConfirmed = true;
    std::string NewPassword = "NEW";
    // Called from ProcessEvents (after a yield of the thread).
    std::function<void()> OnProcessEvents;

    // --- Records
    // "status: …", "message: …", "error: title | text", "beep", "script page".
    std::vector<std::string> Events;
    std::vector<std::string> StatusTexts;
    std::optional<TCriticalObjectsFound> Warning;
    std::vector<bool> LogonErrorsInBoxes;
    // userName, oldPassword as given, ownPassword.
    struct TPasswordRequest {
        std::string UserName;
        std::string OldPassword;
        bool OwnPassword = false;
    };
    std::vector<TPasswordRequest> PasswordRequests;
    std::map<TMainView, int> ChangedCount;
    int WaitCursorDepth = 0;
    int WaitCursorUses = 0;

    std::vector<std::string> Messages() const { return Matching("message: "); }
    std::vector<std::string> Errors() const { return Matching("error: "); }

    void ShowError(const std::string& title, const std::string& text) override {
        Events.push_back("error: " + Cp1251ToUtf8(title) + " | " + Cp1251ToUtf8(text));
    }
    void ShowMessage(const std::string& text) override {
        Events.push_back("message: " + Cp1251ToUtf8(text));
    }
    TWarningResult ConfirmCriticalObjects(const TCriticalObjectsFound& found) override {
        Warning = found;
        Events.push_back("critical objects");
        return WarningAnswer;
    }
    int DatabaseLogon(TOracleSession& session, bool errorsInBoxes) override {
        LogonErrorsInBoxes.push_back(errorsInBoxes);
        if (OnDatabaseLogon) {
            OnDatabaseLogon(session);
        }
        return LogonResult;
    }
    bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool ownPassword) override {
        PasswordRequests.push_back({userName, oldPassword, ownPassword});
        if (PasswordConfirmed) {
            password = NewPassword;
            oldPassword = ownPassword ? std::string() : NewPassword;
        }
        return PasswordConfirmed;
    }
    void SetStatusText(const std::string& text) override {
        StatusTexts.push_back(Cp1251ToUtf8(text));
        Events.push_back("status: " + StatusTexts.back());
    }
    void SetWaitCursor(bool waiting) override {
        WaitCursorDepth += waiting ? 1 : -1;
        WaitCursorUses += waiting ? 1 : 0;
    }
    void ProcessEvents() override {
        std::this_thread::yield();
        if (OnProcessEvents) {
            OnProcessEvents();
        }
    }
    void Beep() override { Events.push_back("beep"); }
    void ShowScriptPage() override { Events.push_back("script page"); }
    void Changed(TMainView view) override { ++ChangedCount[view]; }

private:
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& event : Events) {
            if (event.rfind(prefix, 0) == 0) {
                found.push_back(event.substr(prefix.size()));
            }
        }
        return found;
    }
};

}  // namespace quillmark
