// SQL*Plus-like feedback after a statement.
#pragma once

#include <cstdint>
#include <string>

namespace quillmark {

// The count followed by the Russian word for rows in the right form:
// "1 строка", "3 строки", "12 строк", "21 строка".
std::string RowCountText(int64_t count);
// The same, appended to Out.
void AppendRowCountText(std::string& out, int64_t count);

// The feedback text for Oracle's statement function code; INSERT, SELECT,
// UPDATE and DELETE append RowCountText(count). Unknown codes give "Выполнено".
std::string FeedbackMessage(int code, int64_t count);
// The same, appended to Out (printed after every statement: one buffer
// serves them all).
void AppendFeedbackMessage(std::string& out, int code, int64_t count);

}  // namespace quillmark
