// The outcome of one executed statement and, for a query, its rows, fetched
// from the server in batches into arrays of buffers, one array a column.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/oci/OciConnection.h"
#include "oracle/oci/OciTypes.h"

namespace quillmark::oci {

class TOciBinds;

// A prepared statement, released when its owner goes.
class TOciStatementHandle {
public:
    TOciStatementHandle(std::shared_ptr<TOciConnection> connection, void* statement)
        : connection_(std::move(connection)), statement_(statement) {}
    TOciStatementHandle(const TOciStatementHandle&) = delete;
    TOciStatementHandle& operator=(const TOciStatementHandle&) = delete;
    ~TOciStatementHandle();

    void* Get() const { return statement_; }
    TOciConnection& Connection() const { return *connection_; }
    const std::shared_ptr<TOciConnection>& SharedConnection() const { return connection_; }

private:
    std::shared_ptr<TOciConnection> connection_;
    void* statement_;
};

// Rows a batch holds at most, and the buffer memory a batch aims at.
inline constexpr int kMaxBatchRows = 100;
inline constexpr std::size_t kBatchBytes = 1 << 20;

class TOciCursor : public TOracleCursor {
public:
    // A statement that is no query.
    TOciCursor(int functionCode, int64_t rowsProcessed, int warningFlags);
    // A query: describes and defines its columns (under the connection's
    // Lock). Raises EOracleError for a column that cannot be shown. The
    // buffers of the query's bind variables stay with the statement.
    TOciCursor(std::unique_ptr<TOciStatementHandle> statement, std::unique_ptr<TOciBinds> binds,
               int functionCode, int warningFlags);
    ~TOciCursor() override;

    int FunctionCode() const override { return functionCode_; }
    int64_t RowsProcessed() const override { return rowsProcessed_; }
    int WarningFlags() const override { return warningFlags_; }
    const std::vector<TColumnInfo>& Columns() const override { return columns_; }
    bool Fetch(TOracleRow& row) override;

    // Rows asked for by each fetch call.
    int BatchRows() const { return batchRows_; }

private:
    struct TColumnBuffer;

    void Describe();
    void Define();
    void FetchBatch();
    TOracleValue Value(TColumnBuffer& column, int row);

    int functionCode_;
    int64_t rowsProcessed_ = 0;
    int warningFlags_;
    std::vector<TColumnInfo> columns_;
    // Declared before the statement so that they go after it.
    std::unique_ptr<TOciBinds> binds_;
    std::unique_ptr<TOciStatementHandle> statement_;
    std::vector<std::unique_ptr<TColumnBuffer>> buffers_;
    int batchRows_ = 1;
    int rowsInBatch_ = 0;
    int nextRow_ = 0;
    bool lastBatch_ = false;
    // The error of a fetch that still delivered rows, raised after them.
    std::optional<EOracleError> pendingError_;
};

}  // namespace quillmark::oci
