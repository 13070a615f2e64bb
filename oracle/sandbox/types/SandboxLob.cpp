/*
 * Keeps a LOB's value in content_; for a locator fetched from a column, Write and Trim push the
 * new value into that row through the weak writer before updating the local copy, while temporary
 * and computed LOBs change content_ only.
 */
#include "oracle/sandbox/types/SandboxLob.h"

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

void TSandboxLob::DoCreateTemporary() {
    content_.emplace();
    column_.reset();
    writer_.reset();
}

void TSandboxLob::Store(std::string content) {
    if (column_) {
        // The writer may be gone with its session; a locator that outlived it raises ORA-03114 and
        // keeps its old value, since content_ is assigned only after the write.
        const std::shared_ptr<TLobColumnWriter> writer = writer_.lock();
        if (!writer) {
            throw OraError(3114, "not connected to ORACLE");
        }
        writer->WriteColumn(*column_, LobType(), content);
    }
    content_ = std::move(content);
}

void TSandboxLob::DoWrite(int64_t offset, std::string_view data) {
    if (offset < 1) {
        throw OraError(21560, "argument 2 is null, invalid, or out of range");
    }
    std::string content = *content_;
    // Offsets are 1-based: writing "ab" at offset 5 into "xyz" pads it to "xyz " (a space for a
    // CLOB), grows it to 6 and gives "xyz ab".
    const auto start = static_cast<std::size_t>(offset - 1);
    if (content.size() < start) {
        // Oracle fills the gap of a CLOB with spaces, of a BLOB with zero bytes.
        content.resize(start, LobType() == ltClob ? ' ' : '\0');
    }
    if (content.size() < start + data.size()) {
        content.resize(start + data.size());
    }
    content.replace(start, data.size(), data);
    Store(std::move(content));
}

void TSandboxLob::DoTrim(int64_t newLength) {
    if (newLength < 0 || static_cast<std::size_t>(newLength) > content_->size()) {
        throw OraError(22926, "specified trim length is greater than current LOB value's length");
    }
    Store(content_->substr(0, static_cast<std::size_t>(newLength)));
}

}  // namespace quillmark::sandbox
