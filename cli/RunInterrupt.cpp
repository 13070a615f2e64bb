#include "cli/RunInterrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "cli/InterruptSignal.h"

namespace quillmark::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
// A byte no signal has: tells the watcher to end.
constexpr unsigned char kQuit = 0;
// Milliseconds between the breaks of one run.
constexpr int kBreakRepeat = 50;

// The pipe between the handler and the watcher; -1 while no object lives.
std::atomic<int> writeEnd{-1};
int readEnd = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the pipe's descriptor");

extern "C" void ForwardSignal(int signal) {
    const int savedErrno = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe drops the byte; the watcher has enough to act on then.
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TRunInterrupt::TRunInterrupt(std::function<bool()> breakRun) : breakRun_(std::move(breakRun)) {
    static_assert(std::size(kSignals) == std::size(decltype(previous_){}));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    readEnd = fds[0];
    writeEnd.store(fds[1]);
    watcher_ = std::thread([this] { Watch(); });
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls of the run go on after the handler; the watcher breaks
    // the statement that runs.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &previous_[i]);
    }
}

TRunInterrupt::~TRunInterrupt() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous_[i], nullptr);
    }
    const int fd = writeEnd.exchange(-1);
    for (;;) {
        const ssize_t written = ::write(fd, &kQuit, 1);
        if (written == 1 || (written < 0 && errno != EINTR && errno != EAGAIN)) {
            break;
        }
    }
    watcher_.join();
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TRunInterrupt::Watch() {
    int wait = -1;
    for (;;) {
        pollfd ready{readEnd, POLLIN, 0};
        const int result = ::poll(&ready, 1, wait);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result == 0) {
            wait = breakRun_() ? kBreakRepeat : -1;
            continue;
        }
        unsigned char byte = kQuit;
        const ssize_t count = ::read(readEnd, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count != 1 || byte == kQuit) {
            return;
        }
        int expected = 0;
        if (signal_.compare_exchange_strong(expected, byte)) {
            wait = breakRun_() ? kBreakRepeat : -1;
        } else {
            RaiseDefault(byte);
        }
    }
}

}  // namespace quillmark::cli
