/*
 * Hands out a query's prefetched rows one by one; Fetch advances next_, so PayloadBytes and
 * PendingRows count only the rows still unfetched.
 */
#include "oracle/sandbox/types/SandboxCursor.h"

namespace quillmark::sandbox {

bool TSandboxCursor::Fetch(TOracleRow& row) {
    if (next_ == rows_.size()) {
        return false;
    }
    // Moving out leaves the row empty; next_ moving past it keeps it from being read again, and
    // fetched_ is what RowsProcessed reports for a query.
    row = std::move(rows_[next_]);
    ++next_;
    ++fetched_;
    return true;
}

int64_t TSandboxCursor::PayloadBytes() const {
    // The size of a LOB locator on the wire.
    constexpr int64_t kLocatorBytes = 86;
    int64_t bytes = 0;
    for (const TColumnInfo& column : columns_) {
        bytes += static_cast<int64_t>(column.Name.size());
    }
    for (std::size_t r = next_; r < rows_.size(); ++r) {
        for (const TOracleValue& value : rows_[r]) {
            bytes += static_cast<int64_t>(value.IsLob() ? kLocatorBytes : value.TextSize());
        }
    }
    return bytes;
}

}  // namespace quillmark::sandbox
