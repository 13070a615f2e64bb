/*
 * Wraps the SQLite C API for a sandbox that works in CP1251 text: every SQL string, bound text,
 * column value and error message is converted to UTF-8 on the way in and back on the way out, and
 * ASCII skips the conversion. TSqliteConnection owns a database handle, and TSqliteStatement owns
 * a prepared statement. Both are move-only owners that release their handle on destruction. Any
 * failing SQLite result code becomes an ESqliteError carrying the extended error code. Statement
 * preparation, Exec calls and sort counts are reported to the session statistics.
 */
#include "oracle/sandbox/Sqlite.h"

#include <algorithm>
#include <utility>

#include "base/Cp1251.h"
#include "oracle/sandbox/SessionStatistics.h"

namespace quillmark::sandbox {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ErrorText(sqlite3* db, int rc) {
    // With no connection, only the generic text for the result code is available.
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return FromUtf8(message != nullptr ? message : sqlite3_errstr(rc));
}

// SQLite's process-wide settings, made before its first connection.
void ConfigureSqlite() {
    // Nothing reads SQLite's memory statistics; keeping them takes a global
    // lock on every allocation. A program that started SQLite before keeps
    // its settings (the call is then refused, harmlessly).
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace

std::string ToUtf8(std::string_view cp1251) {
    return IsAscii(cp1251) ? std::string(cp1251) : Cp1251ToUtf8(cp1251);
}

std::string FromUtf8(std::string_view utf8) {
    return IsAscii(utf8) ? std::string(utf8) : Utf8ToCp1251(utf8);
}

// Counts the characters in the first bytes of the text by skipping continuation bytes: for the
// bytes D0 B6 61 and a limit of 2, the result is 1.
int Utf8PrefixLength(std::string_view utf8, int bytes) {
    int length = 0;
    const int end = std::min(bytes, static_cast<int>(utf8.size()));
    for (int i = 0; i < end; ++i) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) {
            ++length;
        }
    }
    return length;
}

void CheckSqlite(sqlite3* db, int rc) {
    // SQLITE_ROW and SQLITE_DONE are step results, not failures.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw ESqliteError(db != nullptr ? sqlite3_extended_errcode(db) : rc, ErrorText(db, rc));
    }
}

// ---- TSqliteStatement ----

TSqliteStatement::TSqliteStatement(sqlite3* db, std::string_view sql) {
    const std::string utf8 = ToUtf8(sql);
    const int rc =
        sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()) + 1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The offset, message and code are read before finalize, which would otherwise change the
        // connection's error state.
        const int offset = sqlite3_error_offset(db);
        const std::string message = ErrorText(db, rc);
        const int code = sqlite3_extended_errcode(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw ESqliteError(code, message, offset);
    }
    CountPreparedStatement();
}

TSqliteStatement::TSqliteStatement(TSqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& other) noexcept {
    if (this != &other) {
        // The statement being replaced reports its sorts before it is finalized.
        CountFinishedSorts();
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

TSqliteStatement::~TSqliteStatement() {
    CountFinishedSorts();
    sqlite3_finalize(stmt_);
}

void TSqliteStatement::Check(int rc) const {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(stmt_);
        throw ESqliteError(sqlite3_extended_errcode(db), ErrorText(db, rc));
    }
}

TSqliteStatement& TSqliteStatement::BindNull(int index) {
    // The connection comes from the statement, so the error text and code are those of the
    // statement's own connection.
    Check(sqlite3_bind_null(stmt_, index));
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::string_view text) {
    // Empty text is bound as NULL, not as an empty string.
    if (text.empty()) {
        return BindNull(index);
    }
    // SQLite copies the text: ASCII, the same in UTF-8, goes as it is.
    if (IsAscii(text)) {
        Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        return *this;
    }
    const std::string utf8 = Cp1251ToUtf8(text);
    Check(
        sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

TSqliteStatement& TSqliteStatement::BindUntilReset(int index, std::string_view text) {
    // Only non-empty ASCII can be bound without a copy; anything else goes through Bind, which
    // copies it.
    if (text.empty() || !IsAscii(text)) {
        return Bind(index, text);
    }
    // Reset clears the bindings, so SQLite never reads the text after that.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(int index, std::string_view bytes) {
    Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

int TSqliteStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

std::string TSqliteStatement::ParameterName(int index) const {
    const char* name = sqlite3_bind_parameter_name(stmt_, index);
    return name != nullptr ? FromUtf8(name) : std::string();
}

bool TSqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3* db = sqlite3_db_handle(stmt_);
    const std::string message = ErrorText(db, rc);
    const int code = sqlite3_extended_errcode(db);
    // The message and code are taken before the reset, which can change them.
    sqlite3_reset(stmt_);
    throw ESqliteError(code, message);
}

void TSqliteStatement::Run() {
    // Steps until SQLITE_DONE and throws on the first error; any rows returned are discarded.
    while (Step()) {
    }
}

void TSqliteStatement::CountFinishedSorts() {
    if (stmt_ != nullptr) {
        // A reset flag of 1 returns the counter and zeroes it, so each sort is counted once,
        // whether through Reset, reassignment or destruction.
        CountSorts(sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_SORT, 1));
    }
}

void TSqliteStatement::Reset() {
    CountFinishedSorts();
    sqlite3_reset(stmt_);
    // Clearing the bindings drops any text bound with SQLITE_STATIC, so BindUntilReset callers may
    // release their text after this.
    sqlite3_clear_bindings(stmt_);
}

int TSqliteStatement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

int TSqliteStatement::ColumnType(int column) const {
    return sqlite3_column_type(stmt_, column);
}

int64_t TSqliteStatement::Int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double TSqliteStatement::Double(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string TSqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (text == nullptr) {
        return {};
    }
    // Gets the byte length after the text pointer so it measures the UTF-8 form, and converts back
    // to CP1251.
    return FromUtf8(
        std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))));
}

std::string TSqliteStatement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // A NULL value and a zero-length blob both come back as an empty string.
    if (bytes == nullptr) {
        return {};
    }
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string TSqliteStatement::ColumnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? FromUtf8(name) : std::string();
}

std::string TSqliteStatement::DeclaredType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type != nullptr ? FromUtf8(type) : std::string();
}

// ---- TSqliteConnection ----

TSqliteConnection::TSqliteConnection(const std::string& path) {
    // The function-local static runs the process-wide setup once, before the first connection is
    // opened.
    static const bool configured = (ConfigureSqlite(), true);
    (void)configured;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = ErrorText(db_, rc) + " (" + FromUtf8(path) + ")";
        // A failed open can still hand back a handle, which has to be closed.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw ESqliteError(rc, message);
    }
    // Extended codes make the codes in ESqliteError more specific than the primary result codes.
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name is a name, never a string literal.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

TSqliteConnection::TSqliteConnection(TSqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)) {}

TSqliteConnection& TSqliteConnection::operator=(TSqliteConnection&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

TSqliteConnection::~TSqliteConnection() {
    Close();
}

void TSqliteConnection::Close() {
    if (db_ != nullptr) {
        // close_v2 defers the actual close while any prepared statements remain unfinalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void TSqliteConnection::Exec(std::string_view sql) {
    const std::string utf8 = ToUtf8(sql);
    // Exec is counted as one prepared statement, even when the SQL text holds several.
    CountPreparedStatement();
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, utf8.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = FromUtf8(error != nullptr ? error : sqlite3_errstr(rc));
        // The message is copied before the buffer SQLite allocated is freed.
        sqlite3_free(error);
        throw ESqliteError(sqlite3_extended_errcode(db_), message);
    }
}

int64_t TSqliteConnection::Changes() const {
    return sqlite3_changes64(db_);
}

bool TSqliteConnection::InTransaction() const {
    // Autocommit is off only inside an explicit transaction.
    return sqlite3_get_autocommit(db_) == 0;
}

}  // namespace quillmark::sandbox
