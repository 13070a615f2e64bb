// The dialogs on a real terminal: the program runs on a pseudo-terminal of
// its own and the test types the answers when the questions appear.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "settings/Settings.h"
#include "settings/qt/QtSettingsStore.h"
#include "tests/cli/CliProcess.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// quillmark-cli on a pseudo-terminal that is its controlling terminal.
class TTerminalSession {
public:
    explicit TTerminalSession(const std::vector<std::string>& args) {
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::setenv("NO_COLOR", "1", 1);
            std::vector<std::string> copies = args;
            std::string program = QM_CLI_PATH;
            std::vector<char*> argv{program.data()};
            for (std::string& arg : copies) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    TTerminalSession(const TTerminalSession&) = delete;
    TTerminalSession& operator=(const TTerminalSession&) = delete;
    ~TTerminalSession() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }

    bool Started() const { return pid_ > 0; }
    const std::string& Screen() const { return screen_; }

    // Reads until Text has appeared after what was read before; false when
    // the program ended (or went silent for a long while) first.
    bool WaitFor(const std::string& text) {
        const std::size_t from = seen_;
        for (;;) {
            const std::size_t found = screen_.find(text, from);
            if (found != std::string::npos) {
                seen_ = found + text.size();
                return true;
            }
            if (!ReadSome()) {
                return false;
            }
        }
    }

    void Type(const std::string& utf8) {
        ASSERT_EQ(::write(master_, utf8.data(), utf8.size()), static_cast<ssize_t>(utf8.size()));
    }

    // Reads to the end and returns the exit status; -1 when a signal ended
    // the program (in Signal).
    int Finish(int* signal = nullptr) {
        while (ReadSome()) {
        }
        // A program that does not end by itself is ended, so the test fails
        // instead of waiting for ever.
        int status = 0;
        for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
            if (waited == 300) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(100'000);
        }
        if (signal != nullptr) {
            *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Ctrl+C as the terminal sends it: SIGINT to the program.
    void Interrupt() { ::kill(pid_, SIGINT); }

    // Whether the terminal shows what is typed.
    bool Echoes() const {
        termios settings{};
        return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

private:
    bool ReadSome() {
        // Only against a program that hangs: the test then fails instead.
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, 60'000) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        screen_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

class TerminalDialogTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QM_HAVE_SANDBOX) {
            GTEST_SKIP() << "the sandbox is not part of this build";
        }
    }

    std::string Database() const { return "SANDBOX:" + (folder_.Path() / "db").string(); }

    std::string Script(const std::string& text) {
        const std::string file = folder_.File("script.sql");
        WriteWholeFile(file, Utf8ToCp1251(text));
        return file;
    }

    TTemporaryFolder folder_;
};

TEST_F(TerminalDialogTest, ConnectAndPasswordAskOnTheTerminalWithoutEchoingPasswords) {
    const std::string script = Script(
        "connect scott;\n"
        "password;\n"
        "select user from dual;\n");
    TTerminalSession terminal({"run", script, "--connect", "quillmark/quillmark@" + Database()});
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitFor("Имя пользователя [SCOTT]: ")) << terminal.Screen();
    terminal.Type("\n");
    ASSERT_TRUE(terminal.WaitFor("Пароль: ")) << terminal.Screen();
    terminal.Type("first-secret\n");
    ASSERT_TRUE(terminal.WaitFor("База данных: ")) << terminal.Screen();
    terminal.Type(Database() + "\n");
    // PASSWORD: two different entries are refused, so are two that differ
    // in letter case only; then two equal ones are taken.
    ASSERT_TRUE(terminal.WaitFor("Новый пароль: ")) << terminal.Screen();
    terminal.Type("second-Secret\n");
    ASSERT_TRUE(terminal.WaitFor("Повторить пароль: ")) << terminal.Screen();
    terminal.Type("other\n");
    ASSERT_TRUE(terminal.WaitFor("Введённые пароли не совпадают")) << terminal.Screen();
    ASSERT_TRUE(terminal.WaitFor("Новый пароль: ")) << terminal.Screen();
    terminal.Type("second-secret\n");
    ASSERT_TRUE(terminal.WaitFor("Повторить пароль: ")) << terminal.Screen();
    terminal.Type("SECOND-SECRET\n");
    ASSERT_TRUE(terminal.WaitFor("Введённые пароли не совпадают")) << terminal.Screen();
    ASSERT_TRUE(terminal.WaitFor("Новый пароль: ")) << terminal.Screen();
    terminal.Type("second-secret\n");
    ASSERT_TRUE(terminal.WaitFor("Повторить пароль: ")) << terminal.Screen();
    terminal.Type("second-secret\n");
    EXPECT_EQ(terminal.Finish(), 0) << terminal.Screen();

    const std::string& screen = terminal.Screen();
    // The database name was echoed as typed; no password was.
    EXPECT_TRUE(Contains(screen, "База данных: " + Database())) << screen;
    EXPECT_FALSE(Contains(screen, "first-secret")) << screen;
    EXPECT_FALSE(Contains(screen, "econd-")) << screen;
    EXPECT_TRUE(Contains(screen, "SQL> CONNECT SCOTT/*****@;")) << screen;
    EXPECT_TRUE(Contains(screen, "(Ctrl+D — отмена)\r\nИмя пользователя")) << screen;
    EXPECT_TRUE(Contains(screen, "Введённые пароли не совпадают\r\n")) << screen;
    EXPECT_TRUE(Contains(screen, "Пароль изменён.")) << screen;
    EXPECT_TRUE(Contains(screen, "\nSCOTT")) << screen;

    const TRunResult again =
        RunCli("run '" + Script("select user from dual;") + "' --connect 'scott/second-secret@" +
               Database() + "' </dev/null 2>&1");
    EXPECT_EQ(again.exitCode, 0) << again.out;
}

TEST_F(TerminalDialogTest, AFailedLogonIsReportedAndAskedAgainAndCtrlDCancels) {
    ASSERT_EQ(RunCli("run '" + Script("select 1 from dual;") + "' --connect 'scott/right-pw@" +
                     Database() + "' </dev/null >/dev/null 2>&1")
                  .exitCode,
              0);
    const std::string script = Script(
        "connect scott;\n"
        "select user from dual;\n"
        "connect scott;\n"
        "select 'после отмены' from dual;\n");
    TTerminalSession terminal({"run", script, "--connect", "quillmark/quillmark@" + Database()});
    ASSERT_TRUE(terminal.WaitFor("Имя пользователя [SCOTT]: ")) << terminal.Screen();
    terminal.Type("\n");
    ASSERT_TRUE(terminal.WaitFor("Пароль: ")) << terminal.Screen();
    terminal.Type("wrong-pw\n");
    ASSERT_TRUE(terminal.WaitFor("База данных: ")) << terminal.Screen();
    terminal.Type(Database() + "\n");
    // The second round offers what was typed, the password hidden.
    ASSERT_TRUE(terminal.WaitFor("Имя пользователя [SCOTT]: ")) << terminal.Screen();
    terminal.Type("\n");
    ASSERT_TRUE(terminal.WaitFor("Пароль [*****]: ")) << terminal.Screen();
    terminal.Type("right-pw\n");
    ASSERT_TRUE(terminal.WaitFor("База данных [" + Database() + "]: ")) << terminal.Screen();
    terminal.Type("\n");
    // The second CONNECT is cancelled at its first question.
    ASSERT_TRUE(terminal.WaitFor("Имя пользователя [SCOTT]: ")) << terminal.Screen();
    terminal.Type("\x04");
    // A cancelled CONNECT fails and leaves no session: the query after it
    // fails as not connected instead of running as the previous user.
    EXPECT_EQ(terminal.Finish(), 1) << terminal.Screen();

    const std::string& screen = terminal.Screen();
    EXPECT_TRUE(Contains(screen, "Ошибка:\r\nORA-01017")) << screen;
    EXPECT_TRUE(Contains(screen, "\nSCOTT")) << screen;
    // The old session was logged off before the question, so the cancelled
    // dialog leaves the script unconnected.
    EXPECT_TRUE(Contains(screen, "Имя пользователя [SCOTT]: Ошибка соединения")) << screen;
    EXPECT_TRUE(Contains(screen, "ORA-03114")) << screen;
    EXPECT_FALSE(Contains(screen, "right-pw")) << screen;
    EXPECT_FALSE(Contains(screen, "wrong-pw")) << screen;
}

TEST_F(TerminalDialogTest, CtrlCAtThePasswordQuestionRestoresTheEchoAndEndsTheProgram) {
    TTerminalSession terminal({"run", Script("connect scott;\nselect 1 from dual;\n"), "--connect",
                               "quillmark/quillmark@" + Database()});
    ASSERT_TRUE(terminal.WaitFor("Имя пользователя [SCOTT]: ")) << terminal.Screen();
    terminal.Type("\n");
    ASSERT_TRUE(terminal.WaitFor("Пароль: ")) << terminal.Screen();
    // The question shows once the echo is off.
    EXPECT_FALSE(terminal.Echoes());
    terminal.Interrupt();
    int signal = 0;
    EXPECT_EQ(terminal.Finish(&signal), -1) << terminal.Screen();
    EXPECT_EQ(signal, SIGINT);
    EXPECT_TRUE(terminal.Echoes());
    EXPECT_FALSE(Contains(terminal.Screen(), "SQL> select 1")) << terminal.Screen();
}

TEST_F(TerminalDialogTest, CriticalObjectsAreConfirmedOnTheTerminal) {
    ASSERT_EQ(RunCli("run '" + Script("create table quillmark.t (n number);") + "' --connect " +
                     "'quillmark/quillmark@" + Database() + "' </dev/null >/dev/null 2>&1")
                  .exitCode,
              0);
    const std::string ini = folder_.File("settings.ini");
    {
        TQtSettingsStore store{std::filesystem::path(ini)};
        TSettings settings;
        settings.AlertObjectChanged = true;
        settings.CriticalObjects = "QUILLMARK.*";
        settings.Save(store);
    }
    const std::string script = Script("drop table quillmark.t;\n");
    struct TCase {
        const char* answer;
        int exitCode;
        bool dropped;
    };
    for (const TCase& c : {TCase{"2\n", 3, false}, TCase{"1\n", 0, true}}) {
        TTerminalSession terminal(
            {"run", script, "--settings", ini, "--connect", "quillmark/quillmark@" + Database()});
        ASSERT_TRUE(terminal.WaitFor("  QUILLMARK.T")) << terminal.Screen();
        ASSERT_TRUE(terminal.WaitFor("1 — Продолжить, 2 — Прервать [2]: ")) << terminal.Screen();
        terminal.Type(c.answer);
        EXPECT_EQ(terminal.Finish(), c.exitCode) << terminal.Screen();
        EXPECT_EQ(Contains(terminal.Screen(), "Таблица удалена"), c.dropped) << terminal.Screen();
        // The last status text stays on its line.
        EXPECT_EQ(Contains(terminal.Screen(), "Скрипт выполнен\r\n"), c.dropped)
            << terminal.Screen();
    }
}

}  // namespace
}  // namespace quillmark::cli
