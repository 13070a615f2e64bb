#include "oracle/sandbox/SandboxCursor.h"

#include <string>
#include <variant>

namespace quillmark::sandbox {

bool TSandboxCursor::Fetch(TOracleRow& row) {
    if (rows_.empty()) {
        return false;
    }
    row = std::move(rows_.front());
    rows_.pop_front();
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
    for (const TOracleRow& row : rows_) {
        for (const TOracleValue& value : row) {
            if (value.IsLob()) {
                bytes += kLocatorBytes;
            } else if (value.IsText()) {
                bytes += static_cast<int64_t>(std::get<std::string>(value.Data()).size());
            } else if (!value.IsNull()) {
                bytes += static_cast<int64_t>(value.AsText().size());
            }
        }
    }
    return bytes;
}

}  // namespace quillmark::sandbox
