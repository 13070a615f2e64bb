// Turns a SQLite error into the Oracle error a user expects: its number,
// Oracle's text and the place of the fault in the statement as written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "oracle/OracleError.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

// The SQLite name of the index that holds a unique key of several columns
// against rows with a NULL part is this prefix and the constraint's name.
inline constexpr std::string_view kNullPartKeyPrefix = "QM$U$";

// What the mapper knows about the failing statement.
struct TErrorContext {
    // The translation that ran; null when the SQL was the sandbox's own.
    const TTranslation* Translation = nullptr;
    // The statement's verb: INSERT, UPDATE, DELETE, MERGE, SELECT, DDL.
    std::string Verb;
    // The owner of the table the statement writes, for constraint messages.
    std::string Owner;
    // The name of a constraint from the table and the columns SQLite names
    // (UNIQUE), or from the kind (R) for a foreign key; empty when unknown.
    std::function<std::string(const std::string& table, const std::string& columns)>
        UniqueConstraint;
    std::function<std::string(const std::string& verb)> ForeignKeyConstraint;
};

EOracleError MapSqliteError(const ESqliteError& error, const TErrorContext& context);

// The error of a statement that was interrupted.
EOracleError CancelledError();

}  // namespace quillmark::sandbox
