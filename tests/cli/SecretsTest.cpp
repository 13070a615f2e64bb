// Passwords off the command line and out of everything a run leaves: the
// password of "--connect user@db" comes from the environment or the
// terminal, and no password a script holds reaches the output, the journal
// or the RTF document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ChildCli.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SecretsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QM_HAVE_SANDBOX) {
            GTEST_SKIP() << "the sandbox is not part of this build";
        }
        script_ = folder_.File("script.sql");
        WriteWholeFile(script_, "select 1 from dual;\n");
    }

    std::string Database() const { return "SANDBOX:" + folder_.File("db"); }

    TTemporaryFolder folder_;
    std::string script_;
};

TEST_F(SecretsTest, APasswordLeftOutOfConnectComesFromTheEnvironmentOrTheTerminal) {
    {
        // The first logon makes the user with its password.
        TChildCli first({"run", script_, "--connect", "eve/tiger@" + Database()});
        ASSERT_EQ(first.Finish(), 0) << first.Out();
    }
    struct TCase {
        const char* Name;
        const char* Environment;  // the variable's value, null: unset
        TChildCli::TConsole Console;
        const char* Typed;  // on the terminal, after the prompt
        int ExitStatus;
        const char* Message;
    };
    const TCase cases[] = {
        {"from the environment", "tiger", TChildCli::TConsole::Pipe, nullptr, 0, "Выбрано: 1"},
        {"a wrong one from the environment", "lion", TChildCli::TConsole::Pipe, nullptr, 2,
         "не удалось подключиться"},
        {"typed on the terminal", nullptr, TChildCli::TConsole::Terminal, "tiger\n", 0,
         "Выбрано: 1"},
        {"neither", nullptr, TChildCli::TConsole::Pipe, nullptr, 2, "QUILLMARK_PASSWORD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string variable = c.Environment != nullptr
                                         ? std::string("QUILLMARK_PASSWORD=") + c.Environment
                                         : std::string("QUILLMARK_PASSWORD");
        TChildCli cli({"run", script_, "--connect", "eve@" + Database()}, {variable, "NO_COLOR=1"},
                      c.Console);
        if (c.Typed != nullptr) {
            ASSERT_TRUE(Contains(cli.ReadUntil("Пароль eve@"), "Пароль eve@")) << cli.Out();
            cli.ReadUntil(": ");
            cli.Write(c.Typed);
        }
        EXPECT_EQ(cli.Finish(), c.ExitStatus) << cli.Out();
        EXPECT_TRUE(Contains(cli.Out(), c.Message)) << cli.Out();
        EXPECT_FALSE(Contains(cli.Out(), "tiger")) << cli.Out();
    }
}

TEST_F(SecretsTest, NoPasswordOfTheScriptReachesTheOutputTheJournalOrTheRtf) {
    const std::string journal = folder_.File("journal.txt");
    const std::string rtf = folder_.File("out.rtf");
    const std::string settings = folder_.File("settings.ini");
    WriteWholeFile(
        settings,
        "[Preferences\\Log]\nLogEnable=dword:1\nLogFormat=\"txt\"\nLogName=\"" + journal + "\"\n");
    WriteWholeFile(script_,
                   "connect eve  /  evepw1\n"
                   "grant create session to bob, ann identified by bobpw2, annpw3;\n"
                   "create database link a_rather_long_link_name connect to scott\n"
                   "  identified by linkpw4 using 'orcl';\n"
                   "alter user eve identified by evepw5 replace evepw1;\n");
    TChildCli cli({"run", script_, "--connect", "quillmark/quillmark@SANDBOX:MEMORY", "--settings",
                   settings, "--rtf", rtf},
                  {"NO_COLOR=1"});
    cli.Finish();
    const std::string files[] = {cli.Out(), ReadWholeFile(journal), ReadWholeFile(rtf)};
    ASSERT_TRUE(Contains(cli.Out(), "IDENTIFIED BY *****")) << cli.Out();
    ASSERT_TRUE(Contains(ReadWholeFile(journal), "CONNECT EVE / *****"));
    for (const std::string& text : files) {
        for (const char* password : {"evepw1", "bobpw2", "annpw3", "linkpw4", "evepw5"}) {
            EXPECT_FALSE(Contains(text, password)) << password << " in\n" << text;
        }
    }
}

}  // namespace
}  // namespace quillmark::cli
