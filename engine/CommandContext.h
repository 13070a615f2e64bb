// What the execution of one command shares with the operations it calls.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillmark {

struct TCommandContext {
    // Widest column, in characters, that a listing for this command may have:
    // CharWidth for a SELECT of the script, 4000 for dictionary listings.
    int32_t ListingWidth = 0;
    std::chrono::steady_clock::time_point StartTime;
    std::chrono::steady_clock::time_point EndTime;
    // Set by an OnCommand handler to keep the command from running.
    bool Handled = false;
};

}  // namespace quillmark
