// The terminal front end without a terminal to ask: nothing waits for an
// answer, every refusal says why.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/CriticalObjects.h"
#include "app/MainDM.h"
#include "app/Recompilation.h"
#include "base/Cp1251.h"
#include "cli/TerminalUi.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark::cli {
namespace {

// Builds a result with one changed object, SCOTT.EMP, and marks only the changed objects as
// checked; the expected warning in the next test shows just the "среди изменяемых" section for it.
TCriticalObjectsFound Found() {
    TCriticalObjectsFound found;
    found.Changed = {"SCOTT.EMP"};
    found.ChangedChecked = true;
    found.DependentChecked = false;
    return found;
}

// Each case leaves out any terminal and differs only in AssumeYes. The warning body is the same in
// both, and only its last line and the returned result change: Abort with the reason and the hint
// about --yes, or Continue.
TEST(TerminalUiTest, TheCriticalObjectsWarningWithoutATerminalAbortsUnlessYes) {
    struct TCase {
        bool assumeYes;
        TWarningResult expected;
        const char* lastLine;
    };
    const TCase cases[] = {
        {false, TWarningResult::Abort,
         "Прервать: нет терминала для ответа; --yes продолжает без вопроса\n"},
        {true, TWarningResult::Continue, "Продолжить (--yes)\n"},
    };
    for (const TCase& c : cases) {
        std::ostringstream err;
        TTerminalUi ui({.Err = err, .AssumeYes = c.assumeYes});
        EXPECT_EQ(ui.ConfirmCriticalObjects(Found()), c.expected);
        EXPECT_EQ(err.str(),
                  "Внимание !!!\n"
                  "При выполнении скрипта обнаружены следующие критичные объекты\n"
                  "среди изменяемых:\n"
                  "  SCOTT.EMP\n" +
                      std::string(c.lastLine));
    }
}

// DatabaseLogon returns 7 while the scripted session is not logged on and 2 once it is. The call
// list proves the dialog itself never logged on: only the test's own LogOn appears.
TEST(TerminalUiTest, LogonAndPasswordDialogsWithoutATerminalRefuseAtOnce) {
    std::ostringstream err;
    TTerminalUi ui({.Err = err});
    TScriptedSession session;
    EXPECT_EQ(ui.DatabaseLogon(session, false), 7);
    session.LogOn();
    EXPECT_EQ(ui.DatabaseLogon(session, false), 2);
    EXPECT_NE(err.str().find("нет терминала"), std::string::npos) << err.str();
    EXPECT_EQ(session.Calls(), std::vector<std::string>{"LogOn /@"});

    std::string oldPassword;
    std::string password;
    // Without a terminal the password dialog throws at once instead of returning. Its message is
    // Windows-1251 text, hence the conversion before searching, and the new password stays
    // untouched.
    try {
        ui.ChangePasswordDialog("SCOTT", oldPassword, password, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(Cp1251ToUtf8(error.what()).find("нет терминала"), std::string::npos);
    }
    EXPECT_EQ(password, "");
}

// In a pipe each non-empty status text becomes its own line and the empty one writes nothing. With
// StatusLine each text starts with "\r\x1b[K" (back to column one, erase the rest), so it
// overwrites the previous one. ShowMessage and KeepStatusLine end that rewritten line with "\n".
TEST(TerminalUiTest, StatusTextsAreLinesInAPipeAndOneRewrittenLineOnATerminal) {
    std::ostringstream pipe;
    TTerminalUi piped({.Err = pipe});
    for (const char* text : {"Компиляция...", "", "Компиляция окончена"}) {
        piped.SetStatusText(Utf8ToCp1251(text));
    }
    EXPECT_EQ(pipe.str(), "Компиляция...\nКомпиляция окончена\n");

    std::ostringstream terminal;
    TTerminalUi ui({.Err = terminal, .StatusLine = true});
    ui.SetStatusText("Компиляция..."_cp);
    ui.SetStatusText("Компиляция окончена"_cp);
    ui.ShowMessage("Готово"_cp);
    ui.SetStatusText("Компиляция прервана"_cp);
    ui.KeepStatusLine();
    EXPECT_EQ(terminal.str(),
              "\r\x1b[KКомпиляция...\r\x1b[KКомпиляция окончена\r\x1b[KГотово\n"
              "\r\x1b[KКомпиляция прервана\n");
}

// The title and text are joined by ": ", and the message's own trailing "\n" is dropped, so the
// line ends once.
TEST(TerminalUiTest, ErrorsCarryTheirTitleAndLoseTrailingLineBreaks) {
    std::ostringstream err;
    TTerminalUi ui({.Err = err});
    ui.ShowError("Ошибка Oracle"_cp, "ORA-00942: table or view does not exist\n");
    ui.ShowMessage("Внимание !!! Ошибка выполнения скрипта"_cp);
    EXPECT_EQ(err.str(),
              "Ошибка Oracle: ORA-00942: table or view does not exist\n"
              "Внимание !!! Ошибка выполнения скрипта\n");
}

// Raises SIGINT once the text written to it holds Trigger.
class TInterruptingBuffer : public std::stringbuf {
public:
    // Trigger is the text to wait for; Raised tells whether the signal was sent.
    explicit TInterruptingBuffer(std::string trigger) : trigger_(std::move(trigger)) {}
    bool Raised() const { return raised_; }

protected:
    // The whole text written so far is searched, not just this chunk, so a trigger split over
    // several writes is still found. raised_ keeps the signal to one.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::streamsize written = std::stringbuf::xsputn(text, count);
        if (!raised_ && str().find(trigger_) != std::string::npos) {
            raised_ = true;
            std::raise(SIGINT);
        }
        return written;
    }

private:
    std::string trigger_;
    bool raised_ = false;
};

// Ctrl+C while the second of five ALTER statements runs: that statement is
// broken off and no further one starts; Ctrl+C is the program's own again
// afterwards.
TEST(TerminalUiTest, CtrlCDuringACompileInterruptsItThroughTheDataModule) {
    // Should the handler be missing, the signal is ignored instead of ending the tests.
    struct sigaction ignore {};
    // Ignoring SIGINT first keeps the process alive should no handler be installed. The previous
    // action is saved so it can be put back at the end.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGINT, &ignore, &previous);

    // The trigger is the status line announcing B, so the signal arrives as B's compile begins,
    // and B's ALTER is scripted to wait for a break.
    TInterruptingBuffer buffer("PROCEDURE SCOTT.B ...");
    std::ostream err(&buffer);
    TTerminalUi ui({.Err = err});
    auto owned = std::make_unique<TScriptedSession>();
    // TMainDM takes ownership of the session, so a reference is kept first to script it and read
    // its calls afterwards.
    TScriptedSession& session = *owned;
    TSettings settings;
    TMainDM dm(std::move(owned), settings, ui);
    // Attaching lets the UI reach the data module, the path the interrupt takes.
    ui.Attach(dm);
    // The invalid-objects query returns columns only, no rows.
    session.OnMatching("[\\s\\S]*WHERE status = 'INVALID'\nORDER BY 1, 2, 3")
        .Columns({{"OWNER", ftString, 30},
                  {"OBJECT_NAME", ftString, 128},
                  {"OBJECT_TYPE", ftString, 23},
                  {"CREATED", ftDate, 0},
                  {"LAST_DDL_TIME", ftDate, 0},
                  {"STATUS", ftString, 7}});
    // The object listing offers five procedures, A to E, in that order.
    TScriptedReply& listing = session.OnMatching("SELECT owner,object_name,object_type,DECODE.*")
                                  .Columns({{"OWNER", ftString, 30},
                                            {"OBJECT_NAME", ftString, 128},
                                            {"OBJECT_TYPE", ftString, 23},
                                            {"DECODE", ftInteger, 0}});
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        listing.Row({"SCOTT", name, "PROCEDURE", 3});
    }
    // B's ALTER has its own reply; every other ALTER succeeds with function code 0.
    session.On("ALTER PROCEDURE \"SCOTT\".\"B\" COMPILE").WaitsForBreak();
    session.OnMatching("ALTER .*").FunctionCode(0);
    session.LogOn();
    dm.SetCompileType(ctAlterCompile);
    dm.actCompileAll();

    EXPECT_TRUE(buffer.Raised());
    EXPECT_TRUE(ui.CompileInterrupted());
    EXPECT_EQ(buffer.str(),
              "Компиляция...\n"
              "Компилируется объект: PROCEDURE SCOTT.A ...\n"
              "Компилируется объект: PROCEDURE SCOTT.B ...\n"
              "Компиляция прервана\n");
    // Only A and B were altered: C, D and E never started after the break.
    std::vector<std::string> altered;
    for (const std::string& sql : session.ExecutedSql()) {
        if (sql.starts_with("ALTER")) {
            altered.push_back(sql);
        }
    }
    EXPECT_EQ(altered, (std::vector<std::string>{"ALTER PROCEDURE \"SCOTT\".\"A\" COMPILE",
                                                 "ALTER PROCEDURE \"SCOTT\".\"B\" COMPILE"}));
    // Reading the SIGINT action back shows the compile removed its own handler and restored the
    // SIG_IGN set above. The saved action is then reinstated for later tests.
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    sigaction(SIGINT, &previous, nullptr);
}

}  // namespace
}  // namespace quillmark::cli
