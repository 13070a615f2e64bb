#include "cli/InterruptSignal.h"

#include <atomic>
#include <iterator>

namespace quillmark::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

extern "C" void RecordSignal(int signal) {
    receivedSignal.store(signal);
}

}  // namespace

TInterruptScope::TInterruptScope() {
    static_assert(std::size(kSignals) == std::size(decltype(previous_){}));
    receivedSignal.store(0);
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &previous_[i]);
    }
}

TInterruptScope::~TInterruptScope() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

int TInterruptScope::Take() {
    return receivedSignal.exchange(0);
}

bool TInterruptScope::Pending() {
    return receivedSignal.load() != 0;
}

void RaiseDefault(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace quillmark::cli
