// The outcome of one statement: its function code, rows processed, warning
// flags and, for a query, its columns and rows (all fetched when the
// statement ran, so that no lock outlives the call).
#pragma once

#include <cstdint>
#include <vector>

#include "oracle/OracleCursor.h"

namespace quillmark::sandbox {

class TSandboxCursor : public TOracleCursor {
public:
    TSandboxCursor(int functionCode, int64_t rowsProcessed, int warningFlags = 0)
        : functionCode_(functionCode), rowsProcessed_(rowsProcessed), warningFlags_(warningFlags) {}
    TSandboxCursor(int functionCode, std::vector<TColumnInfo> columns, std::vector<TOracleRow> rows)
        : functionCode_(functionCode),
          isQuery_(true),
          columns_(std::move(columns)),
          rows_(std::move(rows)) {}

    int FunctionCode() const override { return functionCode_; }
    int64_t RowsProcessed() const override { return isQuery_ ? fetched_ : rowsProcessed_; }
    int WarningFlags() const override { return warningFlags_; }
    const std::vector<TColumnInfo>& Columns() const override { return columns_; }
    bool Fetch(TOracleRow& row) override;

    // The rows not fetched yet.
    int64_t PendingRows() const { return static_cast<int64_t>(rows_.size() - next_); }
    // The bytes the column names and the rows not fetched yet take in their
    // text form (a LOB counts its locator, not its content).
    int64_t PayloadBytes() const;

private:
    int functionCode_;
    int64_t rowsProcessed_ = 0;
    int warningFlags_ = 0;
    bool isQuery_ = false;
    std::vector<TColumnInfo> columns_;
    // A vector read from the front (a statement that is no query allocates
    // nothing for it); fetched rows are left moved from.
    std::vector<TOracleRow> rows_;
    std::size_t next_ = 0;
    int64_t fetched_ = 0;
};

}  // namespace quillmark::sandbox
