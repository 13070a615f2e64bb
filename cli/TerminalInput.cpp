#include "cli/TerminalInput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "cli/InterruptSignal.h"

namespace quillmark::cli {

namespace {

// Echo off for one scope.
class TEchoOff {
public:
    explicit TEchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) {
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        // Typed-ahead input is kept: the question shows only once the echo
        // is off, and an answer typed after it must not be lost.
        active_ = ::tcsetattr(fd_, TCSADRAIN, &quiet) == 0;
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;
    ~TEchoOff() {
        if (active_) {
            ::tcsetattr(fd_, TCSADRAIN, &saved_);
        }
    }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

enum class TReadEnd { Line, EndOfInput, Signal };

// Waits until Fd has input; false when a signal came first (also one that
// came before the wait began, which no EINTR would report).
bool WaitForInput(int fd) {
    for (;;) {
        if (TInterruptScope::Pending()) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int result = ::poll(&ready, 1, 100);
        if (result > 0) {
            return true;
        }
        if (result < 0 && errno != EINTR) {
            return true;  // the read reports what is wrong
        }
    }
}

// Reads up to a line break; the signal that stopped it, if any, in Signal.
TReadEnd ReadUntilLineBreak(int fd, std::string& line, int& signal) {
    for (;;) {
        if (!WaitForInput(fd)) {
            signal = TInterruptScope::Take();
            return TReadEnd::Signal;
        }
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n') {
                return TReadEnd::Line;
            }
            line += c;
        } else if (n == 0) {
            return line.empty() ? TReadEnd::EndOfInput : TReadEnd::Line;
        } else if (errno == EINTR) {
            signal = TInterruptScope::Take();
            if (signal != 0) {
                return TReadEnd::Signal;
            }
        } else {
            return TReadEnd::EndOfInput;
        }
    }
}

}  // namespace

std::unique_ptr<TTerminalInput> TTerminalInput::Open() {
    if (::isatty(STDIN_FILENO) != 1) {
        return nullptr;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TTerminalInput>(new TTerminalInput(fd));
}

TTerminalInput::~TTerminalInput() {
    ::close(fd_);
}

void TTerminalInput::Write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> TTerminalInput::ReadLine(const std::string& prompt, bool echo) {
    std::string line;
    int signal = 0;
    TReadEnd end = TReadEnd::EndOfInput;
    {
        const TInterruptScope interrupt;
        std::optional<TEchoOff> quiet;
        if (!echo) {
            quiet.emplace(fd_);
        }
        Write(prompt);
        end = ReadUntilLineBreak(fd_, line, signal);
    }
    // The terminal is itself again and the handler gone: let the signal end
    // the program as usual.
    if (end == TReadEnd::Signal) {
        Write("\n");
        RaiseDefault(signal);
    }
    if (end == TReadEnd::EndOfInput) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace quillmark::cli
