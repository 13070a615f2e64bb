#include "oracle/sandbox/SandboxLob.h"

#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

void TSandboxLob::DoCreateTemporary() {
    content_.emplace();
    fetched_ = false;
}

void TSandboxLob::CheckWritable() const {
    if (fetched_) {
        throw NotSupported("writing through the locator of a LOB column");
    }
}

void TSandboxLob::DoWrite(int64_t offset, std::string_view data) {
    CheckWritable();
    if (offset < 1) {
        throw OraError(21560, "argument 2 is null, invalid, or out of range");
    }
    const auto start = static_cast<std::size_t>(offset - 1);
    if (content_->size() < start) {
        // Oracle fills the gap of a CLOB with spaces, of a BLOB with zero bytes.
        content_->resize(start, LobType() == ltClob ? ' ' : '\0');
    }
    if (content_->size() < start + data.size()) {
        content_->resize(start + data.size());
    }
    content_->replace(start, data.size(), data);
}

void TSandboxLob::DoTrim(int64_t newLength) {
    CheckWritable();
    if (newLength < 0 || static_cast<std::size_t>(newLength) > content_->size()) {
        throw OraError(22926, "specified trim length is greater than current LOB value's length");
    }
    content_->resize(static_cast<std::size_t>(newLength));
}

}  // namespace quillmark::sandbox
