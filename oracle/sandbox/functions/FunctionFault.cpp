#include "oracle/sandbox/functions/FunctionFault.h"

#include <utility>

#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

namespace {

struct TPendingFault {
    TFunctionFault Fault;
    // The text the statement's error will show: the message after its trip
    // through SQLite as UTF-8.
    std::string ErrorText;
};

thread_local std::optional<TPendingFault> pendingFault;

}  // namespace

void FailFunctionCall(sqlite3_context* context, TFunctionFault fault) {
    const std::string utf8 = ToUtf8(fault.Message);
    pendingFault = TPendingFault{std::move(fault), FromUtf8(utf8)};
    sqlite3_result_error(context, utf8.c_str(), static_cast<int>(utf8.size()));
}

std::optional<TFunctionFault> TakeFunctionFault(std::string_view errorText) {
    std::optional<TPendingFault> pending = std::exchange(pendingFault, std::nullopt);
    if (!pending || pending->ErrorText != errorText) {
        return std::nullopt;
    }
    return std::move(pending->Fault);
}

}  // namespace quillmark::sandbox
