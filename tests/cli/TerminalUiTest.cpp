// The terminal front end without a terminal to ask: nothing waits for an
// answer, every refusal says why.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/CriticalObjects.h"
#include "cli/TerminalUi.h"
#include "engine/Cp1251.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark::cli {
namespace {

TCriticalObjectsFound Found() {
    TCriticalObjectsFound found;
    found.Changed = {"SCOTT.EMP"};
    found.ChangedChecked = true;
    found.DependentChecked = false;
    return found;
}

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
    try {
        ui.ChangePasswordDialog("SCOTT", oldPassword, password, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(Cp1251ToUtf8(error.what()).find("нет терминала"), std::string::npos);
    }
    EXPECT_EQ(password, "");
}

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

TEST(TerminalUiTest, ErrorsCarryTheirTitleAndLoseTrailingLineBreaks) {
    std::ostringstream err;
    TTerminalUi ui({.Err = err});
    ui.ShowError("Ошибка Oracle"_cp, "ORA-00942: table or view does not exist\n");
    ui.ShowMessage("Внимание !!! Ошибка выполнения скрипта"_cp);
    EXPECT_EQ(err.str(),
              "Ошибка Oracle: ORA-00942: table or view does not exist\n"
              "Внимание !!! Ошибка выполнения скрипта\n");
}

}  // namespace
}  // namespace quillmark::cli
