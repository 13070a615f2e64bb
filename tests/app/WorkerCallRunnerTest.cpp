/*
 * Checks TWorkerCallRunner. A call passed to Run from the test thread, which made the runner, runs
 * on another thread while the constructor's callback is invoked, and Run returns only after the
 * call ends. From any other thread the call runs in place. Exceptions thrown by the call reach
 * Run's caller, and a nested Run from inside the callback throws std::logic_error without stopping
 * the outer call.
 */
#include "app/WorkerCallRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "oracle/OracleError.h"

namespace quillmark {
namespace {

// Waits, without a time limit, until Flag is set by the other side.
void WaitFor(const std::atomic<bool>& flag) {
    // Spins with yield, since the flag is set on another thread.
    while (!flag.load()) {
        std::this_thread::yield();
    }
}

TEST(WorkerCallRunnerTest, CallsOfTheOwnerRunOnTheWorkerWhileEventsAreHandled) {
    std::atomic<bool> released{false};
    std::atomic<int> events{0};
    TWorkerCallRunner runner([&] {
        ++events;
        released = true;
    });
    std::thread::id callThread;
    // The call ends only once the waiting thread has handled events.
    runner.Run([&] {
        callThread = std::this_thread::get_id();
        WaitFor(released);
    });
    EXPECT_NE(callThread, std::this_thread::get_id());
    EXPECT_GT(events.load(), 0);

    // Calls from another thread run there, at once.
    std::thread::id otherThread;
    std::thread::id ranOn;
    std::thread other([&] {
        otherThread = std::this_thread::get_id();
        runner.Run([&] { ranOn = std::this_thread::get_id(); });
    });
    other.join();
    EXPECT_EQ(ranOn, otherThread);
}

TEST(WorkerCallRunnerTest, ErrorsComeBackToTheCaller) {
    TWorkerCallRunner runner(nullptr);
    try {
        runner.Run([] {
            throw EOracleError("ORA-01013: user requested cancel of current operation", 1013);
        });
        FAIL() << "no error";
    } catch (const EOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 1013);
    }
    int value = 0;
    runner.Run([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(WorkerCallRunnerTest, ASecondCallFromTheEventsIsRefusedAndTheFirstFinishes) {
    std::atomic<bool> attempted{false};
    std::atomic<bool> finished{false};
    TWorkerCallRunner* self = nullptr;
    TWorkerCallRunner runner([&] {
        if (!attempted.load()) {
            attempted = true;
            // The nested Run happens once, from the callback, while the outer call still waits for
            // attempted.
            self->Run([] {});
        }
    });
    self = &runner;
    EXPECT_THROW(runner.Run([&] {
        WaitFor(attempted);
        finished = true;
    }),
                 std::logic_error);
    EXPECT_TRUE(finished.load());
    // The runner is usable again.
    int value = 0;
    runner.Run([&] { value = 1; });
    EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace quillmark
