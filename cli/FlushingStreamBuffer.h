// Standard output of the program: kept in memory and written in large
// pieces, with a helper thread that writes whatever has waited for longer than
// a short delay. A script of many quick commands thus costs a few writes, and
// the echo of a command that runs for long still shows at once, also in a
// pipe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace quillmark::cli {

class TFlushingStreamBuffer : public std::streambuf {
public:
    // Writes to the file descriptor Fd (left open). Output waits at most
    // about Delay before the helper writes it; Capacity bytes waiting are
    // written at once by the writer itself.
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
    void Append(const char* text, std::size_t count);
    // Writes Pending whole (the mutex held); a failed write ends the output
    // for good, as a reader that went away does.
    void WritePending();
    void FlushLoop();

    const int fd_;
    const std::chrono::milliseconds delay_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    // When the oldest byte of Pending was added (the last time output came
    // to an empty buffer).
    std::chrono::steady_clock::time_point pendingSince_;
    bool failed_ = false;
    // The helper waits for output to arrive (not for a due time).
    bool idle_ = false;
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
