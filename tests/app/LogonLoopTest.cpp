/*
 * Drives DatabaseLogonLoop against a scripted session and a form whose dialogs answer from queues.
 * Each case then compares three records: the form's event texts, the LogOn and ChangePassword
 * calls the session saw, and the script output. The table covers repeated denied logons, errors
 * shown in boxes or written to the output, cancelling, an expired password changed or kept, a
 * logon warning and the connect mode. Separate tests pin LogonDialogFocus, the focus of the first
 * dialog, and how RunChangePasswordDialog handles the old-password field, mismatched entries and
 * cancelling.
 */
#include "app/LogonLoop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/PasswordChange.h"
#include "base/Cp1251.h"
#include "engine/PlainTextOutput.h"
#include "engine/VlOracleScript.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

using TTexts = std::vector<std::string>;

// Gives the word the event texts use for each focus. Default leaves the switch and shares the
// final return.
const char* FocusName(TLogonFocus focus) {
    switch (focus) {
        case TLogonFocus::UserName:
            return "user";
        case TLogonFocus::Password:
            return "password";
        case TLogonFocus::Database:
            return "database";
        case TLogonFocus::Default:
            break;
    }
    return "default";
}

// Answers the dialogs from queues and notes what it was shown, in UTF-8.
class TFakeLogonForm : public TLogonForm {
public:
    // Each answer edits the fields; nothing cancels. An empty queue cancels.
    std::deque<std::optional<std::function<void(TLogonFields&)>>> LogonAnswers;
    // The new password typed, or nothing to cancel.
    std::deque<std::optional<std::string>> PasswordAnswers;
    TTexts Events;

    // Records the fields as they were before the answer edits them, so an event shows what the
    // loop put into the dialog. The first showing, for example, gives "dialog default
    // scott/old@orcl NORMAL DEMO ORCL".
    bool ShowLogonDialog(TLogonFields& fields, TLogonFocus focus) override {
        std::string aliases;
        for (const std::string& alias : fields.DatabaseAliases) {
            aliases += " " + alias;
        }
        Events.push_back(std::string("dialog ") + FocusName(focus) + " " + fields.UserName + "/" +
                         fields.Password + "@" + fields.Database + " " +
                         std::string(ConnectModeText(fields.Mode)) + aliases);
        // A missing answer and a queued cancel both return false, but only the queued cancel is
        // consumed.
        if (LogonAnswers.empty() || !LogonAnswers.front()) {
            if (!LogonAnswers.empty()) {
                LogonAnswers.pop_front();
            }
            return false;
        }
        (*LogonAnswers.front())(fields);
        LogonAnswers.pop_front();
        return true;
    }
    void ShowLogonBox(const std::string& title, const std::string& text) override {
        Events.push_back("box " + Cp1251ToUtf8(title) + ": " + Cp1251ToUtf8(text));
    }
    // Logs the user, the old password and whether the password is the user's own, then copies the
    // queued new password into both password and oldPassword. An empty queue or a queued nullopt
    // returns false and leaves the queue as it is.
    bool ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                              std::string& password, bool ownPassword) override {
        Events.push_back("password " + userName + " old=" + oldPassword +
                         (ownPassword ? " own" : " not own"));
        if (PasswordAnswers.empty() || !PasswordAnswers.front()) {
            return false;
        }
        password = *PasswordAnswers.front();
        oldPassword = password;
        PasswordAnswers.pop_front();
        return true;
    }
    void OutputChanged() override { Events.push_back("output"); }
};

// Builds an answer that only types a password, so user, database and mode stay as the loop filled
// them.
auto Typed(std::string password) {
    return std::optional<std::function<void(TLogonFields&)>>(
        [password](TLogonFields& fields) { fields.Password = password; });
}
// An empty optional, which the form treats as pressing cancel.
const std::optional<std::function<void(TLogonFields&)>> kCancel;

const std::string kDenied = "ORA-01017: invalid username/password; logon denied";
const std::string kExpired = "ORA-28001: the password has expired";

// One row of the loop table. Setup queues session behaviour before the loop starts, and Events,
// LogOnCalls and Output are the records expected afterwards.
struct TLoopCase {
    std::string Name;
    // When set, the session logs on before the loop, which changes what a cancel returns.
    bool ConnectedBefore = false;
    bool ErrorsInBoxes = false;
    std::function<void(TScriptedSession&)> Setup;
    std::deque<std::optional<std::function<void(TLogonFields&)>>> LogonAnswers;
    // In the expired cases the change-password dialog is shown with the user upper-cased, an empty
    // old password and "not own". A confirmed change is followed by a LogOn with the new password
    // and no new logon dialog. A cancel brings the logon dialog back with the old password.
    std::deque<std::optional<std::string>> PasswordAnswers;
    // One of kLogonConnected, kLogonCancelled or kLogonFailed. A cancel gives kLogonCancelled only
    // when the session was connected beforehand.
    int Result;
    TTexts Events;
    TTexts LogOnCalls;  // LogOn and ChangePassword calls after the setup
    // Expected script output in UTF-8. It stays empty when errors go to boxes and nothing else is
    // written.
    std::string Output;
};

TEST(LogonLoopTest, AttemptsAndResults) {
    // Makes a setup that queues the same failing logon a given number of times, one per attempt
    // that should fail.
    const auto failTimes = [](int times, std::string message, int code) {
        return [=](TScriptedSession& session) {
            for (int i = 0; i < times; ++i) {
                session.FailNextLogOn(message, code);
            }
        };
    };
    // In the first case the loop stops after the sixth denied LogOn: six dialogs are shown, the
    // seventh answer "g" is never used, and each failure gives a box followed by an output event.
    // In the second case the error goes to the output instead of a box, with its trailing spaces
    // and line break dropped, and the second attempt connects without further events.
    const std::vector<TLoopCase> cases = {
        {"six failures give 7, errors in boxes",
         false,
         true,
         failTimes(6, kDenied, 1017),
         {Typed("a"), Typed("b"), Typed("c"), Typed("d"), Typed("e"), Typed("f"), Typed("g")},
         {},
         kLogonFailed,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output",
          "dialog default scott/a@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output",
          "dialog default scott/b@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output",
          "dialog default scott/c@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output",
          "dialog default scott/d@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output",
          "dialog default scott/e@orcl NORMAL DEMO ORCL", "box Ошибка: " + kDenied, "output"},
         {"LogOn scott/a@orcl", "LogOn scott/b@orcl", "LogOn scott/c@orcl", "LogOn scott/d@orcl",
          "LogOn scott/e@orcl", "LogOn scott/f@orcl"},
         ""},
        {"a failure written to the output, then connected",
         false,
         false,
         failTimes(1, kDenied + "  \r\n", 1017),
         {Typed("bad"), Typed("good")},
         {},
         kLogonConnected,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL", "output",
          "dialog default scott/bad@orcl NORMAL DEMO ORCL"},
         {"LogOn scott/bad@orcl", "LogOn scott/good@orcl"},
         "Ошибка:\n" + kDenied + "\n\n"},
        {"cancel while connected gives 2",
         true,
         false,
         nullptr,
         {kCancel},
         {},
         kLogonCancelled,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL"},
         {},
         ""},
        {"cancel while not connected gives 7",
         false,
         false,
         nullptr,
         {kCancel},
         {},
         kLogonFailed,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL"},
         {},
         ""},
        {"expired password changed, then connected",
         false,
         false,
         failTimes(1, kExpired, 28001),
         {Typed("old")},
         {"new"},
         kLogonConnected,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL", "output", "password SCOTT old= not own",
          "output"},
         {"LogOn scott/old@orcl", "ChangePassword scott old new", "LogOn scott/new@orcl"},
         "Ошибка:\n" + kExpired + "\n\nПароль изменён\n\n"},
        {"expired password not changed",
         false,
         false,
         failTimes(1, kExpired, 28001),
         {Typed("old"), kCancel},
         {std::nullopt},
         kLogonFailed,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL", "output", "password SCOTT old= not own",
          "output", "dialog default scott/old@orcl NORMAL DEMO ORCL"},
         {"LogOn scott/old@orcl"},
         "Ошибка:\n" + kExpired + "\n\nПароль не изменён\n\n"},
        {"logon warning in a box",
         false,
         false,
         [](TScriptedSession& session) {
             // A warning from a successful logon is shown in a box with its own heading, and the
             // loop still reports a connection.
             session.SetLogOnWarning("ORA-28002: the password will expire within 7 days");
         },
         {Typed("old")},
         {},
         kLogonConnected,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL",
          "box Внимание: ORA-28002: the password will expire within 7 days"},
         {"LogOn scott/old@orcl"},
         ""},
        {"the mode chosen goes to the session",
         false,
         false,
         nullptr,
         {std::optional<std::function<void(TLogonFields&)>>(
             [](TLogonFields& fields) { fields.Mode = cmSysDba; })},
         {},
         kLogonConnected,
         {"dialog default scott/old@orcl NORMAL DEMO ORCL"},
         {"LogOn scott/old@orcl AS SYSDBA"},
         ""},
    };
    // Each case gets a fresh session with the same starting logon, scott/old@orcl, and aliases
    // that the dialog events expect as DEMO ORCL.
    for (const TLoopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedSession session;
        session.SetDatabaseAliases({"orcl", "demo"});
        session.SetLogonUsername("scott");
        session.SetLogonPassword("old");
        session.SetLogonDatabase("orcl");
        if (c.ConnectedBefore) {
            session.LogOn();
        }
        if (c.Setup) {
            c.Setup(session);
        }
        // Calls made by the earlier logon and by the setup are counted here, so only the loop's
        // own calls are compared.
        const std::size_t callsBefore = session.Calls().size();
        TVlOracleScript script;
        TPlainTextOutput output(script.Output());
        TFakeLogonForm form;
        form.LogonAnswers = c.LogonAnswers;
        form.PasswordAnswers = c.PasswordAnswers;

        // The script is passed so that error texts and password results can be written to its
        // output.
        EXPECT_EQ(DatabaseLogonLoop(session, c.ErrorsInBoxes, form, &script), c.Result);
        EXPECT_EQ(form.Events, c.Events);
        TTexts calls;
        for (std::size_t i = callsBefore; i < session.Calls().size(); ++i) {
            const std::string& call = session.Calls()[i];
            // rfind from position 0 only tests the prefix. It keeps LogOn and ChangePassword calls
            // and drops any other session calls.
            if (call.rfind("LogOn", 0) == 0 || call.rfind("ChangePassword", 0) == 0) {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, c.LogOnCalls);
        // The output holds CP1251 text, so it is converted before it is compared with the UTF-8
        // literals.
        EXPECT_EQ(Cp1251ToUtf8(output.Text()), c.Output);
    }
}

struct TFocusCase {
    std::string User;
    std::string Password;
    std::string Database;
    TLogonFocus Focus;
};

// Focus goes to the first empty field in the order user, password, database; with all three filled
// it is Default.
TEST(LogonLoopTest, FocusGoesToTheFirstEmptyField) {
    const std::vector<TFocusCase> cases = {
        {"", "", "", TLogonFocus::UserName},        {"", "pw", "orcl", TLogonFocus::UserName},
        {"scott", "", "", TLogonFocus::Password},   {"scott", "", "orcl", TLogonFocus::Password},
        {"scott", "pw", "", TLogonFocus::Database}, {"scott", "pw", "orcl", TLogonFocus::Default},
    };
    for (const TFocusCase& c : cases) {
        TLogonFields fields;
        fields.UserName = c.User;
        fields.Password = c.Password;
        fields.Database = c.Database;
        EXPECT_EQ(LogonDialogFocus(fields), c.Focus)
            << c.User << "/" << c.Password << "@" << c.Database;
    }
}

// Only the user name is set, so the first dialog focuses the password. After the empty password is
// denied, the events run dialog, box, output. The second showing at index 3 uses the default focus
// although fields are still empty.
TEST(LogonLoopTest, FirstShowingFocusesTheFirstEmptyField) {
    TScriptedSession session;
    session.SetLogonUsername("scott");
    TFakeLogonForm form;
    form.LogonAnswers = {Typed(""), kCancel};
    session.FailNextLogOn(kDenied, 1017);
    EXPECT_EQ(DatabaseLogonLoop(session, true, form, nullptr), kLogonFailed);
    // ASSERT stops the test before indexing when fewer than four events arrived.
    ASSERT_GE(form.Events.size(), 4u);
    EXPECT_EQ(form.Events[0].substr(0, 16), "dialog password ");
    EXPECT_EQ(form.Events[3].substr(0, 15), "dialog default ");
}

// Answers the password dialog from a queue of (old, new, repeated) fields.
class TFakePasswordForm : public TPasswordForm {
public:
    std::deque<std::optional<TPasswordFields>> Answers;
    TTexts Events;

    // Notes the caption, marked when the old-password field is asked for, and copies a queued
    // answer into all three fields. An empty queue or a queued nullopt cancels without being
    // consumed.
    bool ShowPasswordDialog(const std::string& caption, bool askOld,
                            TPasswordFields& fields) override {
        Events.push_back(Cp1251ToUtf8(caption) + (askOld ? " with old" : ""));
        if (Answers.empty() || !Answers.front()) {
            return false;
        }
        fields = *Answers.front();
        Answers.pop_front();
        return true;
    }
    void ShowPasswordMismatch(const std::string& title, const std::string& text) override {
        Events.push_back(Cp1251ToUtf8(title) + ": " + Cp1251ToUtf8(text));
    }
};

// OldIn is the old password passed in and OldOut the one expected back after a confirm.
// PasswordOut is checked against a starting value of "keep", so it shows whether a cancel left the
// password alone.
struct TPasswordCase {
    std::string Name;
    std::string OldIn;
    bool Own;
    std::deque<std::optional<TPasswordFields>> Answers;
    bool Confirmed;
    std::string OldOut;
    std::string PasswordOut;
    TTexts Events;
};

// An OldIn of "*" asks for the old password; otherwise the old field is hidden. For another user's
// password the new one is also returned as the old. The two new entries must match exactly, case
// included, and a mismatch shows a box and asks again.
TEST(LogonLoopTest, PasswordDialogRule) {
    const std::string caption = "Смена пароля пользователя SCOTT";
    const std::string mismatch = "Смена пароля: Введённые пароли не совпадают";
    const std::vector<TPasswordCase> cases = {
        {"own, field hidden",
         "",
         true,
         {TPasswordFields{"", "New1", "New1"}},
         true,
         "",
         "New1",
         {caption}},
        {"not own gives the new password as old",
         "",
         false,
         {TPasswordFields{"", "New1", "New1"}},
         true,
         "New1",
         "New1",
         {caption}},
        {"old field asked",
         "*",
         true,
         {TPasswordFields{"Old", "New1", "New1"}},
         true,
         "Old",
         "New1",
         {caption + " with old"}},
        {"a case difference is a mismatch",
         "",
         true,
         {TPasswordFields{"", "New1", "NEW1"}, TPasswordFields{"", "New1", "New1"}},
         true,
         "",
         "New1",
         {caption, mismatch, caption}},
        {"mismatch then cancel changes nothing",
         "",
         true,
         {TPasswordFields{"", "a", "b"}, std::nullopt},
         false,
         "",
         "keep",
         {caption, mismatch, caption}},
    };
    for (const TPasswordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakePasswordForm form;
        form.Answers = c.Answers;
        std::string oldPassword = c.OldIn;
        std::string password = "keep";
        EXPECT_EQ(RunChangePasswordDialog(form, "SCOTT", oldPassword, password, c.Own),
                  c.Confirmed);
        // After a cancel the old password must come back exactly as it was passed in.
        EXPECT_EQ(oldPassword, c.Confirmed ? c.OldOut : c.OldIn);
        EXPECT_EQ(password, c.PasswordOut);
        EXPECT_EQ(form.Events, c.Events);
    }
}

}  // namespace
}  // namespace quillmark
