// Standard output of the program: kept in memory and written in large
// pieces, with a helper thread that writes whatever has waited for longer than
// a short delay. A script of many quick commands thus costs a few writes, and
// the echo of a command that runs for long still shows at once, also in a
// pipe.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <thread>

namespace quillmark::cli {

// The writer (the thread that writes to the stream) copies into a ring of
// Capacity bytes and publishes how far it got; the helper writes what was
// published. Copying takes no lock, as the output of a query or a script is
// written piece by piece; the file descriptor is written under the lock,
// so a flush by the writer waits for a write the helper has begun and the
// output keeps its order.
class TFlushingStreamBuffer : public std::streambuf {
public:
    // Writes to the file descriptor Fd (left open). Output waits one to two
    // Delays before the helper writes it. Capacity, a power of two, is the
    // most that waits; a full ring is written by the writer itself.
    TFlushingStreamBuffer(int fd, std::chrono::milliseconds delay, std::size_t capacity);
    TFlushingStreamBuffer(const TFlushingStreamBuffer&) = delete;
    TFlushingStreamBuffer& operator=(const TFlushingStreamBuffer&) = delete;
    // Stops the helper and writes what is still waiting.
    ~TFlushingStreamBuffer() override;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int_type overflow(int_type c) override;
    // Writes what is waiting; -1 once a write has failed.
    int sync() override;

private:
    // Writes everything published, the lock taken.
    void Drain();
    // Writes the ring up to the published count Upto (the lock held); a
    // failed write ends the output for good, as a reader that went away does.
    void WriteUpTo(uint64_t upTo);
    void FlushLoop();

    const int fd_;
    const std::chrono::milliseconds delay_;
    const std::size_t capacity_;
    const std::unique_ptr<char[]> ring_;
    // Bytes published by the writer and bytes written out since the start;
    // a byte's place in the ring is its count modulo Capacity.
    std::atomic<uint64_t> published_{0};
    std::atomic<uint64_t> written_{0};
    std::atomic<bool> failed_{false};
    // Guards the file descriptor and Stopping.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // Last: started when everything it reads is in place.
    std::thread flusher_;
};

// Puts Buffer behind Stream for the scope's lifetime and the stream's own
// buffer back at its end (after flushing).
class TStreamBufferScope {
public:
    TStreamBufferScope(std::ostream& stream, std::streambuf& buffer);
    TStreamBufferScope(const TStreamBufferScope&) = delete;
    TStreamBufferScope& operator=(const TStreamBufferScope&) = delete;
    ~TStreamBufferScope();

private:
    std::ostream& stream_;
    std::streambuf* previous_;
};

}  // namespace quillmark::cli
