// Whether a statement needs the savepoint that makes a failing statement
// leave nothing behind in the open transaction.
#pragma once

#include <string_view>

#include "oracle/sandbox/sqlite/Sqlite.h"

namespace quillmark::sandbox {

// True when Sql (Windows-1251), failing, backs out all it did by itself, so
// that no statement savepoint is needed around it. SQLite undoes a failing
// statement's own changes, but not what other statements run from inside it
// did: those of the functions it calls (a sequence's next value, a stored
// PL/SQL function) and of triggers. The statement therefore qualifies only
// when SQLite's program for it (table defaults and constraints included)
// fires no trigger and calls only functions known to run no statement.
// False when the program cannot be read.
bool UndoesItselfOnError(const TSqliteConnection& db, std::string_view sql);

}  // namespace quillmark::sandbox
