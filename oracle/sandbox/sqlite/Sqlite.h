// Thin RAII wrappers over the SQLite C interface. Texts cross this boundary
// converted: the sandbox's C++ side holds Windows-1251 texts like the rest of
// the core, SQLite holds UTF-8. Every error is raised as ESqliteError.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark::sandbox {

// A failed SQLite call: the result code, the message (Windows-1251) and,
// for a statement that did not prepare, the byte offset of the fault in
// the UTF-8 statement text (-1 when SQLite does not say).
class ESqliteError : public std::runtime_error {
public:
    ESqliteError(int code, const std::string& message, int offset = -1)
        : std::runtime_error(message), code_(code), offset_(offset) {}

    // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...).
    int Code() const { return code_ & 0xFF; }
    int ExtendedCode() const { return code_; }
    int Offset() const { return offset_; }

private:
    int code_;
    int offset_;
};

// Windows-1251 <-> UTF-8 with a fast path for pure ASCII texts.
std::string ToUtf8(std::string_view cp1251);
std::string FromUtf8(std::string_view utf8);
// The number of Windows-1251 characters the first Bytes bytes of a UTF-8
// text hold.
int Utf8PrefixLength(std::string_view utf8, int bytes);

class TSqliteStatement {
public:
    TSqliteStatement() = default;
    // Prepares Sql (Windows-1251). Raises ESqliteError.
    TSqliteStatement(sqlite3* db, std::string_view sql);
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;
    TSqliteStatement(TSqliteStatement&& other) noexcept;
    TSqliteStatement& operator=(TSqliteStatement&& other) noexcept;
    ~TSqliteStatement();

    sqlite3_stmt* Handle() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1.
    TSqliteStatement& BindNull(int index);
    TSqliteStatement& Bind(int index, int64_t value);
    TSqliteStatement& Bind(int index, int value) {
        return Bind(index, static_cast<int64_t>(value));
    }
    TSqliteStatement& Bind(int index, double value);
    // A Windows-1251 text; an empty text is bound as Null, as Oracle takes it.
    TSqliteStatement& Bind(int index, std::string_view text);
    TSqliteStatement& Bind(int index, const char* text) {
        return Bind(index, std::string_view(text));
    }
    TSqliteStatement& Bind(int index, const std::string& text) {
        return Bind(index, std::string_view(text));
    }
    // The same, but an ASCII text is not copied: it must stay where it lies
    // until the statement is reset (a text needing conversion is copied).
    TSqliteStatement& BindUntilReset(int index, std::string_view text);
    TSqliteStatement& BindBlob(int index, std::string_view bytes);
    int ParameterCount() const;
    // "?1", ":NAME" ...; empty for a nameless parameter.
    std::string ParameterName(int index) const;

    // Runs to the next row: true when one is there, false when done.
    bool Step();
    // Steps to the end, ignoring rows.
    void Run();
    void Reset();

    int ColumnCount() const;
    int ColumnType(int column) const;
    bool IsNull(int column) const { return ColumnType(column) == SQLITE_NULL; }
    int64_t Int64(int column) const;
    double Double(int column) const;
    // Windows-1251; "" for Null.
    std::string Text(int column) const;
    std::string Blob(int column) const;
    std::string ColumnName(int column) const;
    // The declared type of a result column that is a table column; empty otherwise.
    std::string DeclaredType(int column) const;

private:
    void Check(int rc) const;
    // Adds the sorts the statement made to the call's statistics.
    void CountFinishedSorts();

    sqlite3_stmt* stmt_ = nullptr;
};

class TSqliteConnection {
public:
    TSqliteConnection() = default;
    // Opens (creating when missing) the database at Path (UTF-8 file name).
    explicit TSqliteConnection(const std::string& path);
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;
    TSqliteConnection(TSqliteConnection&& other) noexcept;
    TSqliteConnection& operator=(TSqliteConnection&& other) noexcept;
    ~TSqliteConnection();

    sqlite3* Handle() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    void Close();

    // Runs one or more statements without parameters.
    void Exec(std::string_view sql);
    TSqliteStatement Prepare(std::string_view sql) const { return TSqliteStatement(db_, sql); }
    int64_t Changes() const;
    bool InTransaction() const;

private:
    sqlite3* db_ = nullptr;
};

// Raises ESqliteError for a failed result code of Db.
void CheckSqlite(sqlite3* db, int rc);

}  // namespace quillmark::sandbox
