// What a driver hands back for one executed statement: the outcome of the
// execution and, for a query, its columns and a way to fetch its rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oracle/OracleValue.h"

namespace quillmark {

enum TFieldType : uint8_t {
    ftString = 0,
    ftInteger = 1,
    ftFloat = 2,
    ftDate = 3,
    ftClob = 4,
    ftBlob = 5,
};

inline bool IsLobType(TFieldType type) {
    return type == ftClob || type == ftBlob;
}

// One column of a query's result.
struct TColumnInfo {
    std::string Name;
    TFieldType DataType = ftString;
    int Size = 0;  // characters of a string column; 0 for the other types

    bool operator==(const TColumnInfo&) const = default;
};

using TOracleRow = std::vector<TOracleValue>;

// Warning flags after an execution.
enum TWarningFlag : int {
    wfCompiledWithErrors = 32,  // stored code was created but does not compile
};

class TOracleCursor {
public:
    TOracleCursor() = default;
    TOracleCursor(const TOracleCursor&) = delete;
    TOracleCursor& operator=(const TOracleCursor&) = delete;
    virtual ~TOracleCursor() = default;

    // Oracle's SQL command code of the statement (3 INSERT, 4 SELECT, ...).
    virtual int FunctionCode() const = 0;
    // Rows the statement changed; for a query the rows fetched so far.
    virtual int64_t RowsProcessed() const = 0;
    // A combination of TWarningFlag values.
    virtual int WarningFlags() const = 0;
    // The result's columns; empty when the statement is no query.
    virtual const std::vector<TColumnInfo>& Columns() const = 0;
    // Fills Row with the next row's values, one per column (a CLOB or BLOB
    // column holds a locator or Null); false when no row is left.
    virtual bool Fetch(TOracleRow& row) = 0;
};

}  // namespace quillmark
