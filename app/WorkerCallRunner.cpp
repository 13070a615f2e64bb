#include "app/WorkerCallRunner.h"

#include <stdexcept>
#include <utility>

namespace quillmark {

namespace {

// How long a call may take before the waiting thread handles events.
constexpr std::chrono::milliseconds kQuietWait{10};
// Events are handled between calls when this long has passed since the last time.
constexpr std::chrono::milliseconds kEventInterval{100};

}  // namespace

TWorkerCallRunner::TWorkerCallRunner(std::function<void()> processEvents)
    : processEvents_(std::move(processEvents)),
      owner_(std::this_thread::get_id()),
      lastEvents_(std::chrono::steady_clock::now()),
      worker_([this] { Work(); }) {}

TWorkerCallRunner::~TWorkerCallRunner() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void TWorkerCallRunner::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || (call_ != nullptr && !done_); });
        if (call_ == nullptr || done_) {
            return;
        }
        const std::function<void()>* call = call_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*call)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        changed_.notify_all();
    }
}

void TWorkerCallRunner::HandleEvents() {
    if (processEvents_) {
        processEvents_();
    }
    lastEvents_ = std::chrono::steady_clock::now();
}

void TWorkerCallRunner::Run(const std::function<void()>& call) {
    if (std::this_thread::get_id() != owner_) {
        call();
        return;
    }
    std::unique_lock lock(mutex_);
    if (call_ != nullptr) {
        throw std::logic_error("A session call was made while another one runs");
    }
    call_ = &call;
    done_ = false;
    error_ = nullptr;
    changed_.notify_all();
    // The call runs on the worker until done_, whatever happens here: an
    // error of the event handling waits for it and leaves afterwards.
    bool waited = false;
    std::exception_ptr eventsError;
    while (!changed_.wait_for(lock, kQuietWait, [this] { return done_; })) {
        if (eventsError) {
            continue;
        }
        lock.unlock();
        try {
            HandleEvents();
        } catch (...) {
            eventsError = std::current_exception();
        }
        waited = true;
        lock.lock();
    }
    call_ = nullptr;
    std::exception_ptr error = std::exchange(error_, nullptr);
    lock.unlock();
    if (error) {
        std::rethrow_exception(error);
    }
    if (eventsError) {
        std::rethrow_exception(eventsError);
    }
    if (!waited && std::chrono::steady_clock::now() - lastEvents_ >= kEventInterval) {
        HandleEvents();
    }
}

}  // namespace quillmark
