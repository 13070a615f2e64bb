// Standard output's buffer: what it holds reaches the file descriptor after
// the delay without anybody flushing, at once on a flush, when it is full and
// at its end; a failed write fails the stream.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/FlushingStreamBuffer.h"

namespace quillmark::cli {
namespace {

using namespace std::chrono_literals;

// Far longer than any delay of these tests: only a lost write reaches it.
constexpr auto kDeadline = 20s;

// A pipe whose read end is read without blocking.
class TPipe {
public:
    TPipe() {
        if (::pipe(fds_) != 0) {
            throw std::runtime_error("pipe failed");
        }
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    ~TPipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    int WriteEnd() const { return fds_[1]; }

    // What is in the pipe now.
    std::string ReadAvailable() {
        std::string text;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

    // Reads until Size bytes came or the deadline passed.
    std::string ReadUntil(std::size_t size) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (text.size() < size && std::chrono::steady_clock::now() < deadline) {
            pollfd poll{fds_[0], POLLIN, 0};
            ::poll(&poll, 1, 100);
            text += ReadAvailable();
        }
        return text;
    }

private:
    int fds_[2]{};
};

TEST(FlushingStreamBufferTest, OutputWaitingLongerThanTheDelayIsWrittenUnasked) {
    TPipe pipe;
    TFlushingStreamBuffer buffer(pipe.WriteEnd(), 20ms, 1 << 16);
    std::ostream out(&buffer);
    out << "SQL> begin" << '\n';
    out.write("slow", 4);
    EXPECT_EQ(pipe.ReadUntil(15), "SQL> begin\nslow");
}

TEST(FlushingStreamBufferTest, FlushFullBufferAndEndWriteAtOnce) {
    TPipe pipe;
    {
        // A delay no test waits for: only the flush, the capacity and the end write.
        TFlushingStreamBuffer buffer(pipe.WriteEnd(), 1h, 8);
        std::ostream out(&buffer);
        out << "ab";
        EXPECT_EQ(pipe.ReadAvailable(), "");
        out.flush();
        EXPECT_EQ(pipe.ReadAvailable(), "ab");
        out << "ab";
        out << "0123456789";
        EXPECT_EQ(pipe.ReadAvailable(), "ab012345");
        out << "tail";
        EXPECT_EQ(pipe.ReadAvailable(), "");
    }
    EXPECT_EQ(pipe.ReadAvailable(), "6789tail");
}

TEST(FlushingStreamBufferTest, TheCapacityIsAPowerOfTwo) {
    EXPECT_THROW(TFlushingStreamBuffer(1, 1h, 0), std::invalid_argument);
    EXPECT_THROW(TFlushingStreamBuffer(1, 1h, 12), std::invalid_argument);
}

TEST(FlushingStreamBufferTest, AFailedWriteFailsTheStreamForGood) {
    TFlushingStreamBuffer buffer(-1, 1h, 1 << 16);
    std::ostream out(&buffer);
    out << "lost";
    EXPECT_TRUE(out.good());
    out.flush();
    EXPECT_TRUE(out.bad());
    out.clear();
    out << "also lost";
    EXPECT_TRUE(out.bad());
}

// The stream that had the buffer put behind it gets its own back, with what
// it was given flushed.
TEST(FlushingStreamBufferTest, TheScopePutsTheStreamsBufferBack) {
    TPipe pipe;
    TFlushingStreamBuffer buffer(pipe.WriteEnd(), 1h, 1 << 16);
    std::ostringstream stream;
    std::streambuf* const own = stream.rdbuf();
    {
        const TStreamBufferScope scope(stream, buffer);
        stream << "through the pipe";
        EXPECT_EQ(static_cast<std::ostream&>(stream).rdbuf(), &buffer);
    }
    EXPECT_EQ(static_cast<std::ostream&>(stream).rdbuf(), own);
    EXPECT_EQ(pipe.ReadAvailable(), "through the pipe");
    EXPECT_EQ(stream.str(), "");
}

}  // namespace
}  // namespace quillmark::cli
