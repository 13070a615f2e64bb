// Ctrl+C and SIGTERM during "quillmark-cli run": the running statement is
// broken, the rest is not run, and the run still ends in good order.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "base/Cp1251.h"
#include "cli/RunInterrupt.h"
#include "tests/cli/ChildCli.h"
#include "tests/cli/TemporaryFolder.h"

namespace quillmark::cli {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct TSignalCase {
    int Signal;
    int ExitStatus;
};

class SignalRunTest : public testing::TestWithParam<TSignalCase> {};

TEST_P(SignalRunTest, TheSleepingStatementIsBrokenAndTheRunEndsInOrder) {
    if (!QM_HAVE_SANDBOX) {
        GTEST_SKIP() << "the sandbox is not part of this build";
    }
    TTemporaryFolder folder;
    const std::filesystem::path temporary = folder.Path() / "tmp";
    std::filesystem::create_directory(temporary);
    const std::string script = folder.File("slow.sql");
    const std::string rtf = folder.File("out.rtf");
    WriteWholeFile(script,
                   "select 1 from dual;\n"
                   "begin dbms_lock.sleep(120); end;\n/\n"
                   "select 2 from dual;\n");
    TChildCli cli({"run", script, "--connect", "quillmark/quillmark@SANDBOX:MEMORY", "--rtf", rtf},
                  {"TMPDIR=" + temporary.string(), "NO_COLOR=1"});
    ASSERT_TRUE(Contains(cli.ReadUntil("SQL> begin dbms_lock.sleep(120); end;\n"), "sleep(120)"))
        << cli.Out();
    cli.Signal(GetParam().Signal);

    EXPECT_EQ(cli.Finish(), GetParam().ExitStatus) << cli.Out();
    const std::string& out = cli.Out();
    EXPECT_TRUE(Contains(out, "ORA-01013")) << out;
    EXPECT_FALSE(Contains(out, "SQL> select 2")) << out;
    EXPECT_TRUE(Contains(out, "Выполнение скрипта прервано")) << out;
    // The summary: the broken block failed, the last query never ran.
    EXPECT_TRUE(Contains(out, ": Ок\n2. ")) << out;
    EXPECT_TRUE(Contains(out, ": Ошибка\n3. ")) << out;
    EXPECT_TRUE(Contains(out, ": Не выполнена\nОшибок: 1")) << out;
    EXPECT_TRUE(Contains(ReadWholeFile(rtf), "ORA-01013"));
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the memory sandbox's folder is left";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalRunTest,
                         testing::Values(TSignalCase{SIGINT, 130}, TSignalCase{SIGTERM, 143}));

// In a child process of the test: what ends it after Count signals.
int StatusAfterSignals(int count) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::atomic<int> breaks{0};
        {
            const TRunInterrupt interrupt([&breaks] {
                ++breaks;
                return false;
            });
            for (int i = 0; i < count; ++i) {
                ::raise(SIGINT);
            }
            if (count > 1) {
                // The second signal ends the program while this waits.
                for (int wait = 0; wait < 6000; ++wait) {
                    ::usleep(10 * 1000);
                }
                ::_exit(1);
            }
            for (int wait = 0; wait < 6000 && interrupt.Signal() == 0; ++wait) {
                ::usleep(10 * 1000);
            }
            if (interrupt.Signal() != SIGINT || breaks.load() != 1) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RunInterruptTest, TheFirstSignalBreaksTheRunAndASecondOneEndsTheProgram) {
    EXPECT_EQ(StatusAfterSignals(1), 0);
    EXPECT_EQ(StatusAfterSignals(2), 128 + SIGINT);
}

}  // namespace
}  // namespace quillmark::cli
