// Ctrl+C (and the other signals that end a program) while the program waits
// for something it can stop or must tidy up after: the handler only records
// the signal; the waiting code polls for it and acts on the main thread.
#pragma once

#include <csignal>

namespace quillmark::cli {

// Installs the recording handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT for
// its lifetime and puts the previous actions back at the end. Interrupted
// system calls are not restarted, so a blocking read returns EINTR. Scopes
// do not nest.
class TInterruptScope {
public:
    TInterruptScope();
    TInterruptScope(const TInterruptScope&) = delete;
    TInterruptScope& operator=(const TInterruptScope&) = delete;
    ~TInterruptScope();

    // The signal received since the scope began or the last Take, 0 when none;
    // clears it.
    static int Take();
    // Whether a signal is waiting to be taken.
    static bool Pending();

private:
    struct sigaction previous_[4];
};

// Sends Signal again with its default action (the program ends as it would
// have without the handler). Use outside every TInterruptScope.
void RaiseDefault(int signal);

}  // namespace quillmark::cli
