#include "cli/FlushingStreamBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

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
    : fd_(fd), delay_(delay), capacity_(capacity), ring_(new char[capacity]) {
    if (capacity == 0 || (capacity & (capacity - 1)) != 0) {
        throw std::invalid_argument("TFlushingStreamBuffer: capacity must be a power of two");
    }
    const TBlockedSignals blocked;
    flusher_ = std::thread([this] { FlushLoop(); });
}

TFlushingStreamBuffer::~TFlushingStreamBuffer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    flusher_.join();
    Drain();
}

std::streamsize TFlushingStreamBuffer::xsputn(const char* text, std::streamsize count) {
    if (failed_.load(std::memory_order_relaxed)) {
        return 0;
    }
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        // Only this thread publishes; what the helper has written may be
        // overwritten once its count is read (acquire).
        const uint64_t published = published_.load(std::memory_order_relaxed);
        const std::size_t room =
            capacity_ -
            static_cast<std::size_t>(published - written_.load(std::memory_order_acquire));
        if (room == 0) {
            Drain();
            continue;
        }
        const std::size_t piece = std::min(left, room);
        const std::size_t at = static_cast<std::size_t>(published) & (capacity_ - 1);
        const std::size_t first = std::min(piece, capacity_ - at);
        std::memcpy(ring_.get() + at, text, first);
        if (piece > first) {
            std::memcpy(ring_.get(), text + first, piece - first);
        }
        published_.store(published + piece, std::memory_order_release);
        text += piece;
        left -= piece;
    }
    return count;
}

TFlushingStreamBuffer::int_type TFlushingStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int TFlushingStreamBuffer::sync() {
    Drain();
    return failed_.load(std::memory_order_relaxed) ? -1 : 0;
}

void TFlushingStreamBuffer::Drain() {
    const std::lock_guard lock(mutex_);
    WriteUpTo(published_.load(std::memory_order_acquire));
}

void TFlushingStreamBuffer::WriteUpTo(uint64_t upTo) {
    uint64_t written = written_.load(std::memory_order_relaxed);
    while (written < upTo && !failed_.load(std::memory_order_relaxed)) {
        const std::size_t at = static_cast<std::size_t>(written) & (capacity_ - 1);
        const std::size_t size = std::min(static_cast<std::size_t>(upTo - written), capacity_ - at);
        const ssize_t result = ::write(fd_, ring_.get() + at, size);
        if (result > 0) {
            written += static_cast<uint64_t>(result);
        } else if (result < 0 && errno == EINTR) {
            continue;
        } else {
            failed_.store(true, std::memory_order_relaxed);
        }
    }
    // After a failure what is left is dropped with the rest of the output.
    written_.store(upTo, std::memory_order_release);
}

// Every delay the helper writes what was published before its last look and
// is still waiting; newer output waits for the next look. Nobody needs to
// wake it, which keeps the writer free of locks.
void TFlushingStreamBuffer::FlushLoop() {
    std::unique_lock lock(mutex_);
    uint64_t seen = 0;
    while (!stopping_) {
        wake_.wait_for(lock, delay_);
        if (stopping_) {
            break;
        }
        const uint64_t published = published_.load(std::memory_order_acquire);
        if (written_.load(std::memory_order_relaxed) < seen) {
            WriteUpTo(published);
        }
        seen = published;
    }
}

TStreamBufferScope::TStreamBufferScope(std::ostream& stream, std::streambuf& buffer)
    : stream_(stream), previous_(stream.rdbuf(&buffer)) {}

TStreamBufferScope::~TStreamBufferScope() {
    stream_.flush();
    stream_.rdbuf(previous_);
}

}  // namespace quillmark::cli
