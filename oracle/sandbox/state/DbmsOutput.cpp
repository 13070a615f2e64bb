/*
 * Buffers PUT text in a pending line and moves it to complete lines on NEW_LINE. The used_ byte
 * count is checked against the limit, and GetLine hands out complete lines. A read followed by any
 * write discards the unread lines.
 */
#include "oracle/sandbox/state/DbmsOutput.h"

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

void TDbmsOutput::Enable(int bufferSize) {
    enabled_ = true;
    // For example, 500 becomes 2000, 50000 stays, and 0 becomes -1 (no limit); the buffer's
    // contents are kept.
    limit_ = bufferSize <= 0 ? -1 : std::max(bufferSize, 2000);
}

void TDbmsOutput::Disable() {
    enabled_ = false;
    pending_.clear();
    lines_.clear();
    used_ = 0;
    read_ = false;
}

void TDbmsOutput::DropUnread() {
    if (read_) {
        read_ = false;
        lines_.clear();
        // The pending partial line survives; only its bytes stay counted.
        used_ = static_cast<long>(pending_.size());
    }
}

void TDbmsOutput::Put(const std::string& text) {
    if (!enabled_) {
        return;
    }
    DropUnread();
    // Checked before appending, so an overflowing PUT leaves the buffer unchanged: with 19990
    // bytes used, a 20-byte text raises the error.
    if (limit_ >= 0 && used_ + static_cast<long>(text.size()) > limit_) {
        throw OraError(20000,
                       "ORU-10027: buffer overflow, limit of " + std::to_string(limit_) + " bytes");
    }
    used_ += static_cast<long>(text.size());
    pending_ += text;
}

void TDbmsOutput::PutLine(const std::string& text) {
    Put(text);
    NewLine();
}

void TDbmsOutput::NewLine() {
    if (!enabled_) {
        return;
    }
    DropUnread();
    lines_.push_back(std::move(pending_));
    pending_.clear();
}

std::optional<std::string> TDbmsOutput::GetLine() {
    read_ = true;
    if (lines_.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    // Line breaks are never counted, so only the text's bytes are given back.
    used_ -= static_cast<long>(line.size());
    if (lines_.empty() && pending_.empty()) {
        used_ = 0;
    }
    return line;
}

}  // namespace quillmark::sandbox
