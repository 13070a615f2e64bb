#include "oracle/sandbox/SandboxCursor.h"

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

}  // namespace quillmark::sandbox
