// Runs a session's server calls on a worker thread of its own while the
// thread that made the runner keeps handling its window's events: each call
// is handed to the worker, and the waiting thread calls ProcessEvents until
// the call is done. A call that ends quickly is not waited for with events;
// instead events are handled between calls at least a few times a second.
// Calls from any other thread (a threaded query's own thread, the worker
// itself) run at once on that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "oracle/CallRunner.h"

namespace quillmark {

class TWorkerCallRunner : public TCallRunner {
public:
    explicit TWorkerCallRunner(std::function<void()> processEvents);
    TWorkerCallRunner(const TWorkerCallRunner&) = delete;
    TWorkerCallRunner& operator=(const TWorkerCallRunner&) = delete;
    // Ends the worker; any call still given to it is finished first.
    ~TWorkerCallRunner() override;

    // A second call from the waiting thread while one runs (from inside
    // ProcessEvents) would use the session twice at once: std::logic_error.
    void Run(const std::function<void()>& call) override;

private:
    void Work();
    void HandleEvents();

    std::function<void()> processEvents_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* call_ = nullptr;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::chrono::steady_clock::time_point lastEvents_;
    std::thread worker_;
};

}  // namespace quillmark
