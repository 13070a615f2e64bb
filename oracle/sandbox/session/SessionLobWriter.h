// Writes LOB columns for the locators a session fetched: checks that the row
// is locked by the session's open transaction and changes it there, so that
// ROLLBACK undoes the write.
#pragma once

#include <mutex>

#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxLob.h"

namespace quillmark::sandbox {

class TSessionLobWriter : public TLobColumnWriter {
public:
    // Mutex serialises the session's calls; the writer takes it, since
    // locators are written outside the session's statements.
    TSessionLobWriter(std::recursive_mutex& mutex, TSessionState& state)
        : mutex_(mutex), state_(&state) {}

    void WriteColumn(const TLobColumnRef& ref, TLobType lobType,
                     const std::string& content) override;
    // The session logs off (called with the mutex held): writes fail from now on.
    void Detach() { state_ = nullptr; }

private:
    std::recursive_mutex& mutex_;
    TSessionState* state_;
};

}  // namespace quillmark::sandbox
