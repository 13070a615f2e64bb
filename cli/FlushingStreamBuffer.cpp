#include "cli/FlushingStreamBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quillmark::cli {

namespace {

// Blocks every signal in the calling thread for its lifetime. A thread
// started meanwhile keeps the blocked set, so that Ctrl+C always reaches the
// main thread, whose waits it interrupts (see InterruptSignal.h).
class TBlockedSignals {
public:
    TBlockedSignals() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    TBlockedSignals(const TBlockedSignals&) = delete;
    TBlockedSignals& operator=(const TBlockedSignals&) = delete;
    ~TBlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

}  // namespace

TFlushingStreamBuffer::TFlushingStreamBuffer(int fd, std::chrono::milliseconds delay,
                                             std::size_t capacity)
    : fd_(fd), delay_(delay), capacity_(capacity) {
    pending_.reserve(capacity);
    const TBlockedSignals blocked;
    flusher_ = std::thread([this] { FlushLoop(); });
}

TFlushingStreamBuffer::~TFlushingStreamBuffer() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
    lock.unlock();
    flusher_.join();
    lock.lock();
    WritePending();
}

std::streamsize TFlushingStreamBuffer::xsputn(const char* text, std::streamsize count) {
    const std::lock_guard lock(mutex_);
    if (failed_) {
        return 0;
    }
    Append(text, static_cast<std::size_t>(count));
    return count;
}

TFlushingStreamBuffer::int_type TFlushingStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const std::lock_guard lock(mutex_);
    if (failed_) {
        return traits_type::eof();
    }
    const char byte = traits_type::to_char_type(c);
    Append(&byte, 1);
    return c;
}

int TFlushingStreamBuffer::sync() {
    const std::lock_guard lock(mutex_);
    WritePending();
    return failed_ ? -1 : 0;
}

void TFlushingStreamBuffer::Append(const char* text, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (pending_.empty()) {
        pendingSince_ = std::chrono::steady_clock::now();
        // Only a helper with nothing to wait for needs waking; one that waits
        // for a due time looks at Pending when it comes.
        if (idle_) {
            wake_.notify_one();
        }
    }
    pending_.append(text, count);
    if (pending_.size() >= capacity_) {
        WritePending();
    }
}

void TFlushingStreamBuffer::WritePending() {
    std::size_t written = 0;
    while (!failed_ && written < pending_.size()) {
        const ssize_t result = ::write(fd_, pending_.data() + written, pending_.size() - written);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
        } else if (result < 0 && errno == EINTR) {
            continue;
        } else {
            failed_ = true;
        }
    }
    pending_.clear();
}

// While output keeps coming the helper wakes when the oldest byte waiting
// is due (the buffer may have been written and filled again meanwhile);
// after a quiet delay it waits to be woken. A terminal, flushed line by
// line, thus wakes it once per delay, not for every line.
void TFlushingStreamBuffer::FlushLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto due = pendingSince_ + delay_;
        if (std::chrono::steady_clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        if (!pending_.empty()) {
            WritePending();
            continue;
        }
        idle_ = true;
        wake_.wait(lock);
        idle_ = false;
    }
}

TStreamBufferScope::TStreamBufferScope(std::ostream& stream, std::streambuf& buffer)
    : stream_(stream), previous_(stream.rdbuf(&buffer)) {}

TStreamBufferScope::~TStreamBufferScope() {
    stream_.flush();
    stream_.rdbuf(previous_);
}

}  // namespace quillmark::cli
