#include "oracle/oci/OciError.h"

#include <algorithm>
#include <array>

#include "base/AsciiText.h"

namespace quillmark::oci {

namespace {

// PL/SQL error stacks are a few lines; long texts are cut, not overrun.
constexpr std::size_t kMessageBufferSize = 8192;
// A client that never answers OCI_NO_DATA must not keep us reading.
constexpr ub4 kMaxRecords = 32;

std::string StatusName(sword status) {
    switch (status) {
        case kInvalidHandle:
            return "OCI_INVALID_HANDLE";
        case kNeedData:
            return "OCI_NEED_DATA";
        case kNoData:
            return "OCI_NO_DATA";
        case kStillExecuting:
            return "OCI_STILL_EXECUTING";
        case kError:
            return "OCI_ERROR";
        default:
            return "status " + std::to_string(status);
    }
}

}  // namespace

std::vector<TOciErrorRecord> ReadErrorRecords(const TOciApi& api, void* handle, ub4 handleType) {
    std::vector<TOciErrorRecord> records;
    if (handle == nullptr) {
        return records;
    }
    std::array<oratext, kMessageBufferSize> buffer{};
    for (ub4 record = 1; record <= kMaxRecords; ++record) {
        sb4 code = 0;
        buffer[0] = 0;
        const sword status = api.ErrorGet(handle, record, nullptr, &code, buffer.data(),
                                          static_cast<ub4>(buffer.size()), handleType);
        // Information here means a message cut to the buffer; it is kept.
        if (status != kSuccess && status != kSuccessWithInfo) {
            break;
        }
        buffer.back() = 0;
        const auto* text = reinterpret_cast<const char*>(buffer.data());
        std::string message(ascii::Trim(std::string_view(text)));
        const bool repeated = std::any_of(
            records.begin(), records.end(),
            [&](const TOciErrorRecord& r) { return r.Code == code && r.Message == message; });
        if (!repeated) {
            records.push_back({static_cast<int>(code), std::move(message)});
        }
    }
    return records;
}

EOracleError ErrorFromRecords(const std::vector<TOciErrorRecord>& records, sword status,
                              std::string_view call) {
    std::string message;
    for (const TOciErrorRecord& record : records) {
        if (!record.Message.empty()) {
            message += message.empty() ? "" : "\n";
            message += record.Message;
        }
    }
    const int code = records.empty() ? 0 : records.front().Code;
    if (message.empty()) {
        message = "Oracle client call " + std::string(call) + " failed with " + StatusName(status);
        if (code != 0) {
            message += " (error " + std::to_string(code) + ")";
        }
    }
    return EOracleError(message, code);
}

bool IsConnectionLostError(int code) {
    static constexpr std::array<int, 8> kLost = {28, 1012, 3113, 3114, 3135, 12537, 12547, 12570};
    return std::find(kLost.begin(), kLost.end(), code) != kLost.end();
}

}  // namespace quillmark::oci
