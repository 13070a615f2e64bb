// Ctrl+C (SIGINT) and SIGTERM during a run: the first signal asks the run to
// stop in good order, a second one ends the program at once.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace quillmark::cli {

// For its lifetime, SIGINT and SIGTERM are caught: the handler only writes the
// signal's number into a pipe; a thread of this object reads it. At the first
// signal it calls BreakRun, and calls it again every so often for as long as
// BreakRun returns true (a break that came just before a statement began
// is repeated until the statement sees it); BreakRun runs on that thread,
// never in the handler. A second signal ends the program by the signal's
// default action. The previous actions are put back at the end. One object
// at a time.
class TRunInterrupt {
public:
    explicit TRunInterrupt(std::function<bool()> breakRun);
    TRunInterrupt(const TRunInterrupt&) = delete;
    TRunInterrupt& operator=(const TRunInterrupt&) = delete;
    ~TRunInterrupt();

    // The first signal received, 0 while none.
    int Signal() const { return signal_.load(); }

private:
    void Watch();

    std::function<bool()> breakRun_;
    std::atomic<int> signal_{0};
    struct sigaction previous_[2];
    std::thread watcher_;
};

// The exit status of a program ended by Signal: 128 and its number, as a
// shell reports it (130 for SIGINT, 143 for SIGTERM).
constexpr int SignalExitStatus(int signal) {
    return 128 + signal;
}

}  // namespace quillmark::cli
