// Stopping a run: the commands after the stop are marked as not run, never
// counted as errors, and the output ends with the reason in navy.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"
#include "tests/engine/SessionScriptTest.h"

namespace quillmark {
namespace {

class RunStopTest : public TSessionScriptTest {
protected:
    // Calls Break from a thread of its own once the command whose text starts
    // with Prefix is about to run; the statement then waits for it.
    void BreakFromAnotherThreadAt(const std::string& prefix) {
        script_.OnCommand = [this, prefix](TVlOracleScript& sender, bool&) {
            if (Cp1251ToUtf8(sender.CurrentCommand()->Text).starts_with(prefix) &&
                !breaker_.joinable()) {
                breaker_ = std::thread([this] { script_.Break(); });
            }
        };
    }

    // The statuses of the top-level commands, in order.
    std::vector<TCommandStatus> Statuses() const {
        std::vector<TCommandStatus> statuses;
        const TVlOracleScript& script = script_;
        for (std::size_t i = 0; i < script.Commands().Count(); ++i) {
            statuses.push_back(script.Commands().Items(i).Status);
        }
        return statuses;
    }

    // The last line of the plain output.
    static std::string LastLine(const std::string& output) {
        std::string text = output;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const std::size_t start = text.find_last_of('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }

    void TearDown() override {
        if (breaker_.joinable()) {
            breaker_.join();
        }
        TSessionScriptTest::TearDown();
    }

    std::thread breaker_;
};

TEST_F(RunStopTest, BreakStopsTheRunningStatementAndTheCommandsAfterIt) {
    session_.Otherwise().FunctionCode(2);
    session_.On("UPDATE t SET a = 1").WaitsForBreak();
    BreakFromAnotherThreadAt("UPDATE");
    const std::string output =
        Run("INSERT INTO t VALUES (1);\n"
            "UPDATE t SET a = 1;\n"
            "DELETE FROM t;\n"
            "PROMPT never\n");
    breaker_.join();

    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{csOk, csOracleError, csNotRun, csNotRun}));
    EXPECT_EQ(script_.ErrorCount(), 1);
    EXPECT_EQ(session_.ExecutedSql(),
              (std::vector<std::string>{"INSERT INTO t VALUES (1)", "UPDATE t SET a = 1"}));
    EXPECT_NE(output.find("ORA-01013"), std::string::npos) << output;
    EXPECT_EQ(output.find("never"), std::string::npos) << output;
    EXPECT_EQ(LastLine(output), "Выполнение скрипта прервано");
    EXPECT_EQ(Cp1251ToUtf8(script_.StopReason()), "Выполнение скрипта прервано");
    // The reason is navy.
    EXPECT_NE(script_.OutputStream().find("\\cf2 "_cp + script_.StopReason()), std::string::npos);
}

TEST_F(RunStopTest, BreakInANestedFileStopsTheWholeRun) {
    session_.Otherwise().FunctionCode(2);
    session_.On("UPDATE t SET a = 1").WaitsForBreak();
    WriteFile("inner.sql",
              "UPDATE t SET a = 1;\n"
              "DELETE FROM inner_t;\n");
    // The break comes while the "@" command runs; the session keeps it for
    // the file's statement.
    BreakFromAnotherThreadAt("@");
    const std::string output =
        Run("INSERT INTO t VALUES (1);\n"
            "@inner.sql\n"
            "DELETE FROM t;\n");
    breaker_.join();

    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{csOk, csOracleError, csNotRun}));
    EXPECT_EQ(session_.ExecutedSql(),
              (std::vector<std::string>{"INSERT INTO t VALUES (1)", "UPDATE t SET a = 1"}));
    EXPECT_EQ(LastLine(output), "Выполнение скрипта прервано");
}

TEST_F(RunStopTest, ABreakBeforeTheRunIsForgottenAndTheNextRunGoesToTheEnd) {
    session_.Otherwise().FunctionCode(2);
    script_.Break();
    Run("INSERT INTO t VALUES (1);\nDELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{csOk, csOk}));
    EXPECT_TRUE(script_.StopReason().empty());
}

TEST_F(RunStopTest, StopRunEndsTheRunAfterTheCurrentCommandWithItsReason) {
    session_.Otherwise().FunctionCode(2);
    script_.AfterCommand = [](TVlOracleScript& sender, bool&) {
        if (sender.CurrentCommand()->Text.starts_with("UPDATE")) {
            sender.StopRun("stopped here");
            sender.StopRun("a later reason is ignored");
        }
    };
    const std::string output =
        Run("INSERT INTO t VALUES (1);\n"
            "UPDATE t SET a = 1;\n"
            "DELETE FROM t;\n");
    EXPECT_EQ(Statuses(), (std::vector<TCommandStatus>{csOk, csOk, csNotRun}));
    EXPECT_EQ(script_.ErrorCount(), 0);
    EXPECT_EQ(LastLine(output), "stopped here");
}

}  // namespace
}  // namespace quillmark
