// An error that one of the sandbox's SQL functions raised, as data. SQLite
// hands only a text from a failing function to the statement that called
// it; the Oracle error's code and message travel beside that text, on the
// thread that steps the statement (SQLite calls functions on that thread).
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::sandbox {

struct TFunctionFault {
    int Code = 0;
    // Windows-1251, as Oracle shows it: «ORA-01722: invalid number».
    std::string Message;
};

// Ends the running call of a function with Fault: the statement fails with
// its message as SQLite's error text.
void FailFunctionCall(sqlite3_context* context, TFunctionFault fault);

// The fault behind a statement's error text (Windows-1251): the last one a
// function raised on this thread, when SQLite reported its text; nothing
// for any other error. Taking it clears it.
std::optional<TFunctionFault> TakeFunctionFault(std::string_view errorText);

}  // namespace quillmark::sandbox
