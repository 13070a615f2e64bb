#include "tests/support/ScriptedReply.h"

namespace quillmark {

TScriptedReply& TScriptedReply::Columns(std::vector<TColumnInfo> columns) {
    columns_ = std::move(columns);
    return *this;
}

TScriptedReply& TScriptedReply::Row(TOracleRow values) {
    rows_.push_back(std::move(values));
    return *this;
}

TScriptedReply& TScriptedReply::FunctionCode(int code) {
    functionCode_ = code;
    return *this;
}

TScriptedReply& TScriptedReply::RowsProcessed(int64_t count) {
    rowsProcessed_ = count;
    return *this;
}

TScriptedReply& TScriptedReply::WarningFlags(int flags) {
    warningFlags_ = flags;
    return *this;
}

TScriptedReply& TScriptedReply::Error(std::string message, int code, int errorLine,
                                      int errorPosition) {
    error_.emplace(message, code, errorLine, errorPosition);
    return *this;
}

TScriptedReply& TScriptedReply::Assigns(std::string name, TOracleValue value) {
    assignments_.emplace_back(std::move(name), std::move(value));
    return *this;
}

TScriptedReply& TScriptedReply::Prints(std::vector<std::string> lines) {
    outputLines_.insert(outputLines_.end(), lines.begin(), lines.end());
    return *this;
}

TScriptedReply& TScriptedReply::WaitsForBreak() {
    waitsForBreak_ = true;
    return *this;
}

}  // namespace quillmark
