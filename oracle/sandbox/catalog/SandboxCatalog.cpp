/*
 * Stores the sandbox's catalog (users, roles, objects with their source, errors and dependencies,
 * table details, constraints, indexes, triggers, grants, counters and sessions) in SQLite tables
 * under main.qm_*, and reads it back as records. Every method gets its statement from Cached,
 * which prepares each SQL text once on db_ and hands back the same statement object on later
 * calls. The helpers Execute, AnyRow, FirstRow and EveryRow bind ?1, ?2, ... from their arguments,
 * step the statement, and reset it through TResetGuard when they return. Readers collect whole
 * result sets into vectors before issuing further queries, and deletes run children first so
 * subqueries still find the rows they read.
 */
#include "oracle/sandbox/catalog/SandboxCatalog.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <type_traits>
#include <utility>

#include "base/AsciiText.h"
#include "oracle/sandbox/catalog/PasswordHash.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Resets a cached statement when the caller is done with it.
class TResetGuard {
public:
    // The guard only holds a reference, so the statement must outlive it; cached statements live
    // on the heap behind a unique_ptr, so their address stays fixed as cache_ grows.
    explicit TResetGuard(TSqliteStatement& statement) : statement_(statement) {}
    // Resetting in the destructor rewinds the statement on every way out of the scope, including
    // stack unwinding from a read callback, so the next user of the same cached SQL starts from a
    // fresh state.
    ~TResetGuard() { statement_.Reset(); }
    // Not copyable, so exactly one guard resets a given statement per scope.
    TResetGuard(const TResetGuard&) = delete;
    TResetGuard& operator=(const TResetGuard&) = delete;

private:
    TSqliteStatement& statement_;
};

// A NULL column becomes an empty string, so callers cannot tell NULL apart from stored empty text.
std::string OptionalText(const TSqliteStatement& s, int column) {
    return s.IsNull(column) ? std::string() : s.Text(column);
}

// Joins with commas and no spaces: {"A", "B"} gives "A,B", and an empty list gives "".
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i > 0 ? "," : "") + names[i];
    }
    return text;
}

// Splits on every comma and keeps empty pieces: "A,,B" gives {"A", "", "B"} and "A," gives {"A",
// ""}, while an empty text gives an empty list because of the !text.empty() test.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t comma = text.find(',', start);
        names.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return names;
}

// Binds the arguments to the parameters ?1, ?2, ... of a statement.
template <typename... TArgs>
void BindAll(TSqliteStatement& s, const TArgs&... args) {
    // Pre-increment makes the first argument bind to ?1; the comma fold runs left to right, so
    // argument order matches parameter numbers.
    int index = 0;
    (s.Bind(++index, args), ...);
}

// Runs a cached statement with its parameters bound from the arguments.
template <typename... TArgs>
void Execute(TSqliteStatement& s, const TArgs&... args) {
    // The guard is built before binding, so the reset happens after Run, on return.
    TResetGuard guard(s);
    BindAll(s, args...);
    s.Run();
}

// Whether a cached query returns a row.
template <typename... TArgs>
bool AnyRow(TSqliteStatement& s, const TArgs&... args) {
    // Only the first step is taken; any further rows are discarded by the reset.
    TResetGuard guard(s);
    BindAll(s, args...);
    return s.Step();
}

// The first row of a cached query as Read makes it; nothing without rows.
template <typename TRead, typename... TArgs>
auto FirstRow(TSqliteStatement& s, TRead read, const TArgs&... args)
    -> std::optional<std::invoke_result_t<TRead, const TSqliteStatement&>> {
    // The reader gets a const view, so it reads columns of the current row but cannot step; rows
    // after the first are dropped by the reset.
    TResetGuard guard(s);
    BindAll(s, args...);
    if (!s.Step()) {
        return std::nullopt;
    }
    return read(std::as_const(s));
}

// Every row of a cached query as Read makes it.
template <typename TRead, typename... TArgs>
auto EveryRow(TSqliteStatement& s, TRead read, const TArgs&... args)
    -> std::vector<std::invoke_result_t<TRead, const TSqliteStatement&>> {
    // Steps until the query reports no more rows, so the statement is fully consumed before the
    // guard resets it.
    TResetGuard guard(s);
    BindAll(s, args...);
    std::vector<std::invoke_result_t<TRead, const TSqliteStatement&>> rows;
    while (s.Step()) {
        rows.push_back(read(std::as_const(s)));
    }
    return rows;
}

// Column 0 as a number, or as a text.
int64_t FirstInteger(const TSqliteStatement& s) {
    // Row readers for single-column queries, passed to FirstRow and EveryRow.
    return s.Int64(0);
}
std::string FirstText(const TSqliteStatement& s) {
    return s.Text(0);
}

}  // namespace

// Maps an object type to the namespace that makes up the lookup key (owner, name, namespace): a
// PACKAGE BODY can share its name with the PACKAGE, and a TRIGGER or INDEX with a table, while
// every other type, e.g. "VIEW" or "TABLE", lands in nsObject and competes for the same names.
TNamespace NamespaceOf(const std::string& objectType) {
    if (objectType == "PACKAGE BODY" || objectType == "TYPE BODY") {
        return nsBody;
    }
    if (objectType == "TRIGGER") {
        return nsTrigger;
    }
    if (objectType == "INDEX") {
        return nsIndex;
    }
    return nsObject;
}

// Nanoseconds are zeroed so every stored date has whole-second resolution before FormatStoredDate
// turns it into text.
std::string TSandboxCatalog::Now() {
    TDateTime now = LocalNow();
    now.Nanosecond = 0;
    return FormatStoredDate(now);
}

// Looks through earlier entries for the same SQL; a match is reset before reuse, and a miss
// prepares it once and appends it. Because one SQL text maps to one statement object, a query must
// finish before the same SQL is requested again, or the second request rewinds the first.
TSqliteStatement& TSandboxCatalog::Cached(const char* sql) {
    for (auto& [text, statement] : cache_) {
        if (text == sql) {
            statement->Reset();
            return *statement;
        }
    }
    cache_.emplace_back(sql, std::make_unique<TSqliteStatement>(db_.Prepare(sql)));
    return *cache_.back().second;
}

// ---- Users ----

std::optional<TUserRecord> TSandboxCatalog::FindUser(const std::string& name) {
    // password_salt and password_digest may be NULL and come back as empty strings; the
    // initializer order must follow the fields of TUserRecord.
    return FirstRow(
        Cached("SELECT user_id, username, password_salt, password_digest, account_status "
               "FROM main.qm_users WHERE username = ?1"),
        [](const TSqliteStatement& s) {
            return TUserRecord{s.Int64(0), s.Text(1), OptionalText(s, 2), OptionalText(s, 3),
                               s.Text(4)};
        },
        name);
}

std::vector<std::string> TSandboxCatalog::UserNames() {
    // Ordered by user_id, which CreateUser draws from an increasing counter, so names come back in
    // creation order.
    return EveryRow(Cached("SELECT username FROM main.qm_users ORDER BY user_id"), FirstText);
}

int64_t TSandboxCatalog::CreateUser(const std::string& name, const std::string& password) {
    // The id comes from the USER_ID counter rather than from SQLite; the counter is advanced
    // before the insert, so an insert that fails still uses up a number.
    const int64_t id = NextCounter("USER_ID");
    const std::string salt = NewPasswordSalt();
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_users (user_id, username, password_salt, password_digest, created) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    // The digest is computed from the fresh salt and the password, so the plain password is never
    // bound to the statement.
    Execute(s, id, name, salt, PasswordDigest(salt, password), Now());
    return id;
}

void TSandboxCatalog::SetPassword(const std::string& name, const std::string& password) {
    const std::string salt = NewPasswordSalt();
    // Each call draws a new salt. Any status containing LOCKED collapses to LOCKED and every other
    // status becomes OPEN, e.g. "EXPIRED & LOCKED" gives "LOCKED" and "EXPIRED" gives "OPEN";
    // expiry_date is cleared. An unknown name changes no row and reports nothing.
    Execute(Cached("UPDATE main.qm_users SET password_salt = ?2, password_digest = ?3, "
                   "account_status = CASE WHEN account_status LIKE '%LOCKED%' THEN 'LOCKED' ELSE "
                   "'OPEN' END, "
                   "expiry_date = NULL WHERE username = ?1"),
            name, salt, PasswordDigest(salt, password));
}

void TSandboxCatalog::SetAccountStatus(const std::string& name, const std::string& status) {
    // ?3 is the current time. lock_date is set to it when the status contains LOCKED and to NULL
    // otherwise, since the CASE has no ELSE; expiry_date is set only for statuses starting with
    // EXPIRED and kept otherwise. "EXPIRED & LOCKED" therefore sets both dates.
    Execute(Cached("UPDATE main.qm_users SET account_status = ?2, "
                   "lock_date = CASE WHEN ?2 LIKE '%LOCKED%' THEN ?3 END, "
                   "expiry_date = CASE WHEN ?2 LIKE 'EXPIRED%' THEN ?3 ELSE expiry_date END "
                   "WHERE username = ?1"),
            name, status, Now());
}

void TSandboxCatalog::DropUser(const std::string& name) {
    // Removes the user row and then every grant held by that user; objects the user owns are left
    // in place.
    Execute(Cached("DELETE FROM main.qm_users WHERE username = ?1"), name);
    Execute(Cached("DELETE FROM main.qm_grants WHERE grantee = ?1"), name);
}

bool TSandboxCatalog::RoleExists(const std::string& name) {
    // Binds the name and takes only the first step, so the result is whether any role row matches.
    return AnyRow(Cached("SELECT 1 FROM main.qm_roles WHERE role = ?1"), name);
}

void TSandboxCatalog::CreateRole(const std::string& name) {
    Execute(Cached("INSERT INTO main.qm_roles (role, created) VALUES (?1, ?2)"), name, Now());
}

void TSandboxCatalog::DropRole(const std::string& name) {
    Execute(Cached("DELETE FROM main.qm_roles WHERE role = ?1"), name);
    // Grants of a role are stored with kind 'ROLE' and the role name in privilege, so this removes
    // both grants held by the role and grants of the role to others.
    Execute(
        Cached(
            "DELETE FROM main.qm_grants WHERE grantee = ?1 OR (kind = 'ROLE' AND privilege = ?1)"),
        name);
}

// ---- Objects ----

namespace {

// Expects the columns object_id, owner, object_name, object_type, status in that order; every
// object SELECT here and ReadTriggerRow follow it.
TObjectRecord ReadObject(const TSqliteStatement& s) {
    return TObjectRecord{s.Int64(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

}  // namespace

std::optional<TObjectRecord> TSandboxCatalog::FindObject(const std::string& owner,
                                                         const std::string& name, TNamespace ns) {
    // The namespace is bound as its integer value, the same form AddObject stores.
    return FirstRow(
        Cached("SELECT object_id, owner, object_name, object_type, status FROM main.qm_objects "
               "WHERE owner = ?1 AND object_name = ?2 AND namespace = ?3"),
        ReadObject, owner, name, static_cast<int>(ns));
}

std::optional<TObjectRecord> TSandboxCatalog::FindObject(const std::string& owner,
                                                         const std::string& name,
                                                         const std::string& type) {
    // Looks up by the type's namespace, then rejects a different type: asking for VIEW X when X is
    // a TABLE returns nothing, even though the name is taken in that namespace.
    auto object = FindObject(owner, name, NamespaceOf(type));
    if (object && object->Type != type) {
        return std::nullopt;
    }
    return object;
}

std::optional<TObjectRecord> TSandboxCatalog::ObjectById(int64_t id) {
    // Looks up one object by its id; no row gives nothing.
    return FirstRow(
        Cached("SELECT object_id, owner, object_name, object_type, status FROM main.qm_objects "
               "WHERE object_id = ?1"),
        ReadObject, id);
}

std::vector<TObjectRecord> TSandboxCatalog::ObjectsOf(const std::string& owner) {
    // Ordered by object_id, which follows insertion order of AddObject.
    return EveryRow(
        Cached("SELECT object_id, owner, object_name, object_type, status FROM main.qm_objects "
               "WHERE owner = ?1 ORDER BY object_id"),
        ReadObject, owner);
}

int64_t TSandboxCatalog::AddObject(const std::string& owner, const std::string& name,
                                   const std::string& type, const std::string& status) {
    // created and last_ddl_time both get ?5, the same text as now.
    const std::string now = Now();
    std::string timestamp = now;
    // The timestamp column holds the same date text with its eleventh character set to a colon;
    // this requires the formatted date to have at least eleven characters.
    timestamp[10] = ':';
    // object_id is not bound, so SQLite assigns it.
    Execute(
        Cached("INSERT INTO main.qm_objects (owner, object_name, object_type, namespace, created, "
               "last_ddl_time, timestamp, status) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7)"),
        owner, name, type, static_cast<int>(NamespaceOf(type)), now, timestamp, status);
    // The new id is read from the connection's last inserted rowid, so it must be taken right
    // after this insert and before any other insert on db_.
    return sqlite3_last_insert_rowid(db_.Handle());
}

void TSandboxCatalog::TouchObject(int64_t id, const std::string& status) {
    const std::string now = Now();
    // Builds the timestamp text the same way as AddObject; created is left unchanged.
    std::string timestamp = now;
    timestamp[10] = ':';
    Execute(Cached("UPDATE main.qm_objects SET last_ddl_time = ?2, timestamp = ?3, status = ?4 "
                   "WHERE object_id = ?1"),
            id, now, timestamp, status);
}

void TSandboxCatalog::SetStatus(int64_t id, const std::string& status) {
    // Changes only status; InvalidateDependants uses this to mark objects INVALID.
    Execute(Cached("UPDATE main.qm_objects SET status = ?2 WHERE object_id = ?1"), id, status);
}

void TSandboxCatalog::RenameObject(int64_t id, const std::string& newName) {
    // Updates the name and last_ddl_time in qm_objects only; comments are renamed separately
    // through RenameComments.
    Execute(
        Cached(
            "UPDATE main.qm_objects SET object_name = ?2, last_ddl_time = ?3 WHERE object_id = ?1"),
        id, newName, Now());
}

void TSandboxCatalog::DeleteObject(int64_t id) {
    // Order matters: qm_cons_columns is cleared before qm_constraints because its subquery reads
    // constraint names from there, and the grants delete runs before the qm_objects delete because
    // it reads the object's owner and name from that row. Dependencies are removed in both
    // directions.
    static const char* const kDeletes[] = {
        "DELETE FROM main.qm_source WHERE object_id = ?1",
        "DELETE FROM main.qm_errors WHERE object_id = ?1",
        "DELETE FROM main.qm_dependencies WHERE d_obj = ?1 OR p_obj = ?1",
        "DELETE FROM main.qm_dependency_columns WHERE d_obj = ?1 OR p_obj = ?1",
        "DELETE FROM main.qm_columns WHERE object_id = ?1",
        "DELETE FROM main.qm_tables WHERE object_id = ?1",
        "DELETE FROM main.qm_views WHERE object_id = ?1",
        "DELETE FROM main.qm_sequences WHERE object_id = ?1",
        "DELETE FROM main.qm_synonyms WHERE object_id = ?1",
        "DELETE FROM main.qm_cons_columns WHERE (owner, constraint_name) IN "
        "(SELECT owner, constraint_name FROM main.qm_constraints WHERE table_id = ?1)",
        "DELETE FROM main.qm_constraints WHERE table_id = ?1",
        "DELETE FROM main.qm_ind_columns WHERE object_id = ?1",
        "DELETE FROM main.qm_indexes WHERE object_id = ?1",
        "DELETE FROM main.qm_triggers WHERE object_id = ?1",
        "DELETE FROM main.qm_grants WHERE kind = 'OBJECT' AND (owner, table_name) IN "
        "(SELECT owner, object_name FROM main.qm_objects WHERE object_id = ?1 AND "
        "namespace = 1)",
        "DELETE FROM main.qm_objects WHERE object_id = ?1",
    };
    for (const char* sql : kDeletes) {
        // Each SQL text gets its own cached statement, bound with the one id.
        Execute(Cached(sql), id);
    }
}

// ---- Stored code ----

void TSandboxCatalog::SetSource(int64_t id, const std::vector<std::string>& lines) {
    // Replaces the whole source: old lines go first, then the new ones are numbered from 1.
    Execute(Cached("DELETE FROM main.qm_source WHERE object_id = ?1"), id);
    TSqliteStatement& s =
        Cached("INSERT INTO main.qm_source (object_id, line, text) VALUES (?1, ?2, ?3)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A guard per iteration resets the insert after each line, so the next line binds into a
        // fresh run.
        TResetGuard guard(s);
        s.Bind(1, id).Bind(2, static_cast<int64_t>(i + 1));
        // An empty line is kept as an empty text, not as Null.
        if (lines[i].empty()) {
            // The literal has static storage, so SQLITE_STATIC needs no copy; a non-null pointer
            // with length 0 makes an empty text value.
            sqlite3_bind_text(s.Handle(), 3, "", 0, SQLITE_STATIC);
        } else {
            s.Bind(3, lines[i]);
        }
        s.Run();
    }
}

std::vector<std::string> TSandboxCatalog::Source(int64_t id) {
    // Lines come back ordered by their stored number, i.e. as SetSource received them.
    return EveryRow(Cached("SELECT text FROM main.qm_source WHERE object_id = ?1 ORDER BY line"),
                    FirstText, id);
}

void TSandboxCatalog::SetErrors(int64_t id, const std::vector<TUnitErrorRecord>& errors) {
    // Replaces all errors of the object; sequence numbers restart at 1.
    Execute(Cached("DELETE FROM main.qm_errors WHERE object_id = ?1"), id);
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_errors (object_id, sequence, line, position, text, attribute, "
        "message_number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const TUnitErrorRecord& error = errors[i];
        TResetGuard guard(s);
        // «PLS-00103: ...» gives the message number 103.
        int number = 0;
        // Only texts starting with "PLW-" are stored as WARNING; every other text is an ERROR.
        const bool warning = error.Text.rfind("PLW-", 0) == 0;
        // The number is parsed only when the text is longer than nine characters with a dash at
        // index 3; atoi stops at the first non-digit, so "PLS-00103: ..." gives 103 and anything
        // else keeps 0.
        if (error.Text.size() > 9 && error.Text[3] == '-') {
            number = std::atoi(error.Text.c_str() + 4);
        }
        s.Bind(1, id).Bind(2, static_cast<int64_t>(i + 1)).Bind(3, error.Line);
        s.Bind(4, error.Position).Bind(5, error.Text).Bind(6, warning ? "WARNING" : "ERROR");
        s.Bind(7, number);
        s.Run();
    }
}

int TSandboxCatalog::ErrorCount(int64_t id) {
    // Counts only rows with attribute ERROR, so warnings do not count; count(*) always yields a
    // row, and value_or only covers a missing one.
    return static_cast<int>(
        FirstRow(Cached("SELECT count(*) FROM main.qm_errors WHERE object_id = ?1 AND "
                        "attribute = 'ERROR'"),
                 FirstInteger, id)
            .value_or(0));
}

// ---- Dependencies ----

void TSandboxCatalog::SetDependencies(int64_t id,
                                      const std::vector<TDependencyRecord>& dependencies) {
    // Replaces every dependency recorded for id, including its column lists, before inserting the
    // new ones.
    Execute(Cached("DELETE FROM main.qm_dependencies WHERE d_obj = ?1"), id);
    Execute(Cached("DELETE FROM main.qm_dependency_columns WHERE d_obj = ?1"), id);
    // A repeated entry for the same referenced object merges into one row, whose whole flag stays
    // 1 if any entry was whole.
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_dependencies (d_obj, p_obj, whole) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (d_obj, p_obj) DO UPDATE SET whole = max(whole, excluded.whole)");
    TSqliteStatement& c = Cached(
        "INSERT OR IGNORE INTO main.qm_dependency_columns (d_obj, p_obj, column_name) "
        "VALUES (?1, ?2, ?3)");
    for (const TDependencyRecord& dependency : dependencies) {
        // An object never records a dependency on itself.
        if (dependency.ReferencedId == id) {
            continue;
        }
        Execute(s, id, dependency.ReferencedId, dependency.Whole ? 1 : 0);
        for (const std::string& column : dependency.Columns) {
            Execute(c, id, dependency.ReferencedId, column);
        }
    }
}

std::vector<int64_t> TSandboxCatalog::Dependants(int64_t id) {
    // Objects that depend on id, i.e. rows where it is the referenced side.
    return EveryRow(
        Cached("SELECT d_obj FROM main.qm_dependencies WHERE p_obj = ?1 ORDER BY d_obj"),
        FirstInteger, id);
}

std::vector<int64_t> TSandboxCatalog::References(int64_t id) {
    // Objects that id depends on.
    return EveryRow(
        Cached("SELECT p_obj FROM main.qm_dependencies WHERE d_obj = ?1 ORDER BY p_obj"),
        FirstInteger, id);
}

std::vector<int64_t> TSandboxCatalog::InvalidateDependants(
    int64_t id, const std::optional<std::set<std::string>>& columns) {
    // With columns absent every direct dependant is affected; with a set, only dependants that use
    // the whole object or one of the listed columns. Further levels are invalidated regardless of
    // columns. seen starts with id, so id itself is never marked and each object is marked once
    // even in cycles. Example: table 5, view 7 using column A, procedure 9 using view 7: a change
    // to {B} marks nothing, a change to {A} marks 7 then 9 and returns {7, 9}.
    std::vector<int64_t> invalidated;
    std::set<int64_t> seen{id};
    std::deque<int64_t> pending;
    // The direct dependants: with a column change, only those that use a
    // changed column or the whole table.
    {
        // The direct rows are collected into a vector before the column queries run.
        const std::vector<std::pair<int64_t, bool>> direct = EveryRow(
            Cached("SELECT d_obj, whole FROM main.qm_dependencies WHERE p_obj = ?1"),
            [](const TSqliteStatement& s) { return std::pair(s.Int64(0), s.Int64(1) != 0); }, id);
        for (const auto& [dependant, whole] : direct) {
            // An empty set of columns matches no column, so then only dependants with whole set
            // are affected.
            bool affected = whole || !columns;
            if (!affected) {
                for (const std::string& column :
                     EveryRow(Cached("SELECT column_name FROM main.qm_dependency_columns WHERE "
                                     "d_obj = ?1 AND p_obj = ?2"),
                              FirstText, dependant, id)) {
                    if (columns->count(column) != 0) {
                        affected = true;
                    }
                }
            }
            // insert reports true only the first time an id is seen, so no object is queued twice.
            if (affected && seen.insert(dependant).second) {
                pending.push_back(dependant);
            }
        }
    }
    // Everything that depends on an invalid object is invalid too.
    while (!pending.empty()) {
        // Breadth-first: objects are marked and returned in the order they were reached, including
        // ones that were already INVALID.
        const int64_t current = pending.front();
        pending.pop_front();
        SetStatus(current, "INVALID");
        invalidated.push_back(current);
        for (int64_t dependant : Dependants(current)) {
            if (seen.insert(dependant).second) {
                pending.push_back(dependant);
            }
        }
    }
    return invalidated;
}

// ---- Tables and views ----

void TSandboxCatalog::AddTable(int64_t id) {
    // The tablespace is always USERS. When the insert replaces an existing row, columns not listed
    // here, such as num_rows, take their defaults.
    Execute(Cached("INSERT OR REPLACE INTO main.qm_tables (object_id, tablespace_name) VALUES (?1, "
                   "'USERS')"),
            id);
}

void TSandboxCatalog::SetColumns(int64_t id, const std::vector<TColumnDefinition>& columns) {
    // Replaces all columns; column_id numbers them from 1 in vector order.
    Execute(Cached("DELETE FROM main.qm_columns WHERE object_id = ?1"), id);
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_columns (object_id, column_id, column_name, declaration, data_type, "
        "data_length, data_precision, data_scale, nullable, data_default, char_length, char_used, "
        "identity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TColumnDefinition& column = columns[i];
        const TOracleType& type = column.Type;
        TResetGuard guard(s);
        s.Bind(1, id).Bind(2, static_cast<int64_t>(i + 1)).Bind(3, column.Name);
        s.Bind(4, type.SqliteType()).Bind(5, type.DataType()).Bind(6, type.DataLength());
        // data_precision is bound for NUMBER only with a positive precision and for FLOAT with 126
        // when none is given; e.g. NUMBER(10,2) binds 10 and a bare FLOAT binds 126.
        if (type.Kind == TOracleTypeKind::Number && type.Precision && *type.Precision > 0) {
            s.Bind(7, *type.Precision);
        } else if (type.Kind == TOracleTypeKind::Float) {
            s.Bind(7, type.Precision.value_or(126));
        }
        // data_scale holds a NUMBER's scale, or for TIMESTAMP its precision with 6 when none is
        // given; NUMBER(10,2) binds 2.
        if (type.Kind == TOracleTypeKind::Number && type.Scale) {
            s.Bind(8, *type.Scale);
        } else if (type.Kind == TOracleTypeKind::Timestamp) {
            s.Bind(8, type.Precision.value_or(6));
        }
        s.Bind(9, column.Nullable ? "Y" : "N");
        if (!column.DefaultText.empty()) {
            s.Bind(10, column.DefaultText);
        }
        // char_length is the declared length for character types and 0 for every other type.
        s.Bind(11, type.IsCharacter() ? type.Length : 0);
        // char_used ("C" or "B") is bound only for character types other than LONG.
        if (type.IsCharacter() && type.Kind != TOracleTypeKind::Long) {
            s.Bind(12, type.CharSemantics ? "C" : "B");
        }
        s.Bind(13, column.Identity);
        s.Run();
    }
}

std::vector<TColumnDefinition> TSandboxCatalog::Columns(int64_t id) {
    // Only name, declaration, nullable, default and identity are read back; the type is rebuilt
    // from the declaration text, and a declaration FromSqliteType cannot parse gives a default
    // TOracleType.
    return EveryRow(
        Cached("SELECT column_name, declaration, nullable, data_default, identity "
               "FROM main.qm_columns WHERE object_id = ?1 ORDER BY column_id"),
        [](const TSqliteStatement& s) {
            TColumnDefinition column;
            column.Name = s.Text(0);
            column.Type = FromSqliteType(s.Text(1)).value_or(TOracleType{});
            column.Nullable = s.Text(2) == "Y";
            column.DefaultText = OptionalText(s, 3);
            column.Identity = OptionalText(s, 4);
            return column;
        },
        id);
}

void TSandboxCatalog::SetView(int64_t id, const std::string& text,
                              const std::vector<std::string>& columnNames, bool readOnly) {
    // Column names are stored as one comma-joined text that ViewColumnNames splits again.
    Execute(
        Cached("INSERT OR REPLACE INTO main.qm_views (object_id, text, column_names, read_only) "
               "VALUES (?1, ?2, ?3, ?4)"),
        id, text, JoinNames(columnNames), readOnly ? "Y" : "N");
}

std::string TSandboxCatalog::ViewText(int64_t id) {
    // A missing view row gives an empty text.
    return FirstRow(Cached("SELECT text FROM main.qm_views WHERE object_id = ?1"), FirstText, id)
        .value_or(std::string());
}

std::vector<std::string> TSandboxCatalog::ViewColumnNames(int64_t id) {
    // A missing row, a NULL column list and an empty one all give an empty list.
    return FirstRow(
               Cached("SELECT column_names FROM main.qm_views WHERE object_id = ?1"),
               [](const TSqliteStatement& s) { return SplitNames(OptionalText(s, 0)); }, id)
        .value_or(std::vector<std::string>());
}

void TSandboxCatalog::SetTableStatistics(int64_t id, int64_t rows) {
    // Changes nothing when id has no qm_tables row.
    Execute(
        Cached("UPDATE main.qm_tables SET num_rows = ?2, last_analyzed = ?3 WHERE object_id = ?1"),
        id, rows, Now());
}

// ---- Sequences and synonyms ----

void TSandboxCatalog::SetSequence(int64_t id, const TSequenceRecord& sequence) {
    // Arguments follow the column order, and the flags are stored as "Y" or "N".
    Execute(Cached("INSERT OR REPLACE INTO main.qm_sequences (object_id, min_value, max_value, "
                   "increment_by, cycle_flag, order_flag, cache_size, last_number) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
            id, sequence.MinValue, sequence.MaxValue, sequence.IncrementBy,
            sequence.Cycle ? "Y" : "N", sequence.Order ? "Y" : "N", sequence.CacheSize,
            sequence.LastNumber);
}

std::optional<TSequenceRecord> TSandboxCatalog::Sequence(int64_t id) {
    return FirstRow(
        Cached("SELECT min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, "
               "last_number FROM main.qm_sequences WHERE object_id = ?1"),
        [](const TSqliteStatement& s) {
            // The numbers are read back as doubles, in the same field order SetSequence binds
            // them.
            return TSequenceRecord{s.Double(0),      s.Double(1), s.Double(2), s.Text(3) == "Y",
                                   s.Text(4) == "Y", s.Double(5), s.Double(6)};
        },
        id);
}

void TSandboxCatalog::SetSynonym(int64_t id, const std::string& tableOwner,
                                 const std::string& tableName) {
    // Replaces any earlier target recorded for id.
    Execute(Cached("INSERT OR REPLACE INTO main.qm_synonyms (object_id, table_owner, table_name) "
                   "VALUES (?1, ?2, ?3)"),
            id, tableOwner, tableName);
}

std::optional<std::pair<std::string, std::string>> TSandboxCatalog::SynonymTarget(int64_t id) {
    return FirstRow(
        Cached("SELECT table_owner, table_name FROM main.qm_synonyms WHERE object_id = ?1"),
        [](const TSqliteStatement& s) { return std::make_pair(OptionalText(s, 0), s.Text(1)); },
        id);
}

// ---- Comments, constraints, indexes, triggers, grants ----

void TSandboxCatalog::SetComment(const std::string& owner, const std::string& table,
                                 const std::string& column, const std::string& text) {
    // Replaces any earlier comment stored for the same owner, table and column.
    TSqliteStatement& s = Cached(
        "INSERT OR REPLACE INTO main.qm_comments (owner, table_name, column_name, comments) "
        "VALUES (?1, ?2, ?3, ?4)");
    TResetGuard guard(s);
    s.Bind(1, owner).Bind(2, table);
    // The column name is bound directly, so an empty name is stored as an empty text instead of
    // going through Bind; equality tests and unique keys never match NULL, so this keeps
    // RenameColumnComment and later replacements able to find the row.
    sqlite3_bind_text(s.Handle(), 3, column.c_str(), static_cast<int>(column.size()),
                      SQLITE_TRANSIENT);
    s.Bind(4, text);
    s.Run();
}

void TSandboxCatalog::DeleteComments(const std::string& owner, const std::string& table) {
    // Removes the table's comment and all its column comments.
    Execute(Cached("DELETE FROM main.qm_comments WHERE owner = ?1 AND table_name = ?2"), owner,
            table);
}

void TSandboxCatalog::RenameComments(const std::string& owner, const std::string& table,
                                     const std::string& newTable) {
    // Moves every comment row of the table, column comments included, to the new table name.
    Execute(
        Cached("UPDATE main.qm_comments SET table_name = ?3 WHERE owner = ?1 AND table_name = ?2"),
        owner, table, newTable);
}

void TSandboxCatalog::RenameColumnComment(const std::string& owner, const std::string& table,
                                          const std::string& column, const std::string& newColumn) {
    // Renames only the comment row of that one column.
    Execute(
        Cached("UPDATE main.qm_comments SET column_name = ?4 WHERE owner = ?1 AND table_name = ?2 "
               "AND column_name = ?3"),
        owner, table, column, newColumn);
}

void TSandboxCatalog::AddConstraint(int64_t tableId, const TConstraintRecord& constraint) {
    // Parameter numbers do not follow column order: status takes ?11, generated ?9 and index_name
    // ?10, so Bind(9) is the naming kind, Bind(10) the index name and Bind(11) the status.
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_constraints (owner, constraint_name, constraint_type, table_id, "
        "search_condition, r_owner, r_constraint_name, delete_rule, status, generated, "
        "index_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?11, ?9, ?10)");
    {
        TResetGuard guard(s);
        s.Bind(1, constraint.Owner).Bind(2, constraint.Name).Bind(3, constraint.Type);
        s.Bind(4, tableId).Bind(5, constraint.SearchCondition).Bind(6, constraint.ReferencedOwner);
        s.Bind(7, constraint.ReferencedConstraint);
        // Only foreign keys (type R) get a delete rule, with NO ACTION when none is given.
        if (constraint.Type == "R") {
            s.Bind(8, constraint.DeleteRule.empty() ? "NO ACTION" : constraint.DeleteRule);
        }
        s.Bind(9, constraint.Generated ? "GENERATED NAME" : "USER NAME");
        // Primary and unique keys record an index named after the constraint itself.
        if (constraint.Type == "P" || constraint.Type == "U") {
            s.Bind(10, constraint.Name);
        }
        s.Bind(11, constraint.Disabled ? "DISABLED" : "ENABLED");
        s.Run();
    }
    TSqliteStatement& c = Cached(
        "INSERT INTO main.qm_cons_columns (owner, constraint_name, column_name, position) "
        "VALUES (?1, ?2, ?3, ?4)");
    // Column positions are numbered from 1 in the record's order.
    for (std::size_t i = 0; i < constraint.Columns.size(); ++i) {
        Execute(c, constraint.Owner, constraint.Name, constraint.Columns[i],
                static_cast<int64_t>(i + 1));
    }
}

std::vector<TConstraintRecord> TSandboxCatalog::Constraints(int64_t tableId) {
    // Ordered by rowid, i.e. in the order constraints were added.
    std::vector<TConstraintRecord> constraints = EveryRow(
        Cached("SELECT owner, constraint_name, constraint_type, search_condition, r_owner, "
               "r_constraint_name, delete_rule, generated, status FROM main.qm_constraints "
               "WHERE table_id = ?1 ORDER BY rowid"),
        [](const TSqliteStatement& s) {
            TConstraintRecord record;
            record.Owner = s.Text(0);
            record.Name = s.Text(1);
            record.Type = s.Text(2);
            record.SearchCondition = OptionalText(s, 3);
            record.ReferencedOwner = OptionalText(s, 4);
            record.ReferencedConstraint = OptionalText(s, 5);
            record.DeleteRule = OptionalText(s, 6);
            record.Generated = s.Text(7) == "GENERATED NAME";
            record.Disabled = s.Text(8) == "DISABLED";
            return record;
        },
        tableId);
    TSqliteStatement& c = Cached(
        "SELECT column_name FROM main.qm_cons_columns WHERE owner = ?1 AND constraint_name = ?2 "
        "ORDER BY position");
    // Columns are loaded only after all constraint rows are collected, reusing one cached query
    // per record.
    for (TConstraintRecord& record : constraints) {
        record.Columns = EveryRow(c, FirstText, record.Owner, record.Name);
    }
    return constraints;
}

std::optional<TConstraintRecord> TSandboxCatalog::FindConstraint(const std::string& owner,
                                                                 const std::string& name) {
    // 0 stands for no such constraint.
    const int64_t table = ConstraintTable(owner, name);
    if (table == 0) {
        return std::nullopt;
    }
    // Loads every constraint of the owning table and keeps the one with matching owner and name.
    for (TConstraintRecord& record : Constraints(table)) {
        if (record.Owner == owner && record.Name == name) {
            return record;
        }
    }
    return std::nullopt;
}

int64_t TSandboxCatalog::ConstraintTable(const std::string& owner, const std::string& name) {
    // Finds the table that holds the named constraint, or 0 when none does.
    return FirstRow(Cached("SELECT table_id FROM main.qm_constraints WHERE owner = ?1 AND "
                           "constraint_name = ?2"),
                    FirstInteger, owner, name)
        .value_or(0);
}

void TSandboxCatalog::DropConstraint(const std::string& owner, const std::string& name) {
    // Column rows go first, then the constraint row; foreign keys of other tables that point at it
    // are left as they are.
    for (const char* sql : {"DELETE FROM main.qm_cons_columns WHERE owner = ?1 AND "
                            "constraint_name = ?2",
                            "DELETE FROM main.qm_constraints WHERE owner = ?1 AND "
                            "constraint_name = ?2"}) {
        Execute(Cached(sql), owner, name);
    }
}

void TSandboxCatalog::SetConstraintStatus(const std::string& owner, const std::string& name,
                                          bool enabled) {
    // Stores ENABLED or DISABLED for the named constraint.
    Execute(
        Cached(
            "UPDATE main.qm_constraints SET status = ?3 WHERE owner = ?1 AND constraint_name = ?2"),
        owner, name, enabled ? "ENABLED" : "DISABLED");
}

void TSandboxCatalog::RenameConstraint(const std::string& owner, const std::string& name,
                                       const std::string& newName) {
    // Three updates: the constraint's columns, the constraint itself (index_name follows the new
    // name only where one was set, and the name now counts as user-given), and every foreign key
    // whose r_constraint_name pointed at the old name.
    for (const char* sql : {"UPDATE main.qm_cons_columns SET constraint_name = ?3 WHERE "
                            "owner = ?1 AND constraint_name = ?2",
                            "UPDATE main.qm_constraints SET constraint_name = ?3, "
                            "index_name = CASE WHEN index_name IS NULL THEN NULL ELSE ?3 END, "
                            "generated = 'USER NAME' WHERE owner = ?1 AND constraint_name = ?2",
                            "UPDATE main.qm_constraints SET r_constraint_name = ?3 WHERE "
                            "r_owner = ?1 AND r_constraint_name = ?2"}) {
        Execute(Cached(sql), owner, name, newName);
    }
}

void TSandboxCatalog::ReplaceConstraints(int64_t tableId,
                                         const std::vector<TConstraintRecord>& constraints) {
    // All current constraints are collected before any is dropped, then the new list is added in
    // its order.
    for (const TConstraintRecord& old : Constraints(tableId)) {
        DropConstraint(old.Owner, old.Name);
    }
    for (const TConstraintRecord& constraint : constraints) {
        AddConstraint(tableId, constraint);
    }
}

void TSandboxCatalog::DropIndex(int64_t indexId) {
    // An index is a catalog object, so dropping it runs DeleteObject's full cleanup, which
    // includes its qm_indexes and qm_ind_columns rows.
    DeleteObject(indexId);
}

std::vector<TConstraintRecord> TSandboxCatalog::ReferencingConstraints(int64_t tableId) {
    // Finds foreign keys on any table whose referenced key belongs to tableId, self-references
    // included, in the order they were added.
    const std::vector<std::pair<std::string, std::string>> names = EveryRow(
        Cached("SELECT r.owner, r.constraint_name FROM main.qm_constraints r "
               "JOIN main.qm_constraints k ON k.owner = r.r_owner AND "
               "k.constraint_name = r.r_constraint_name WHERE r.constraint_type = 'R' AND "
               "k.table_id = ?1 ORDER BY r.rowid"),
        [](const TSqliteStatement& s) { return std::make_pair(s.Text(0), s.Text(1)); }, tableId);
    std::vector<TConstraintRecord> constraints;
    // Names are collected first, then each full record, columns included, is loaded through
    // FindConstraint.
    for (const auto& [owner, name] : names) {
        if (auto record = FindConstraint(owner, name)) {
            constraints.push_back(std::move(*record));
        }
    }
    return constraints;
}

std::string TSandboxCatalog::NewConstraintName() {
    char name[32];
    // Pads the counter to at least seven digits: 42 gives "SYS_C0000042"; larger values just grow
    // longer, and 32 bytes hold any 64-bit value.
    std::snprintf(name, sizeof name, "SYS_C%07lld",
                  static_cast<long long>(NextCounter("CONSTRAINT")));
    return name;
}

void TSandboxCatalog::AddIndex(const TIndexRecord& index, const std::string& sqlName) {
    // Replaces the index row, then clears its column rows and inserts the current ones numbered
    // from 1; each column pair holds the name and whether it is descending.
    Execute(Cached("INSERT OR REPLACE INTO main.qm_indexes (object_id, table_id, uniqueness, "
                   "index_type, sql_name) VALUES (?1, ?2, ?3, 'NORMAL', ?4)"),
            index.Id, index.TableId, index.Unique ? "UNIQUE" : "NONUNIQUE", sqlName);
    { Execute(Cached("DELETE FROM main.qm_ind_columns WHERE object_id = ?1"), index.Id); }
    TSqliteStatement& c = Cached(
        "INSERT INTO main.qm_ind_columns (object_id, column_position, column_name, descend) "
        "VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t i = 0; i < index.Columns.size(); ++i) {
        Execute(c, index.Id, static_cast<int64_t>(i + 1), index.Columns[i].first,
                index.Columns[i].second ? "DESC" : "ASC");
    }
}

std::vector<TIndexRecord> TSandboxCatalog::Indexes(int64_t tableId) {
    // The inner join with qm_objects supplies owner and name, so an index without an object row is
    // left out.
    std::vector<TIndexRecord> indexes = EveryRow(
        Cached("SELECT i.object_id, o.owner, o.object_name, i.uniqueness FROM main.qm_indexes i "
               "JOIN main.qm_objects o ON o.object_id = i.object_id WHERE i.table_id = ?1 "
               "ORDER BY i.object_id"),
        [tableId](const TSqliteStatement& s) {
            TIndexRecord index;
            index.Id = s.Int64(0);
            index.Owner = s.Text(1);
            index.Name = s.Text(2);
            index.TableId = tableId;
            index.Unique = s.Text(3) == "UNIQUE";
            return index;
        },
        tableId);
    TSqliteStatement& c = Cached(
        "SELECT column_name, descend FROM main.qm_ind_columns WHERE object_id = ?1 "
        "ORDER BY column_position");
    // Columns are read after all index rows are collected, one cached query per index.
    for (TIndexRecord& index : indexes) {
        index.Columns = EveryRow(
            c,
            [](const TSqliteStatement& s) {
                return std::make_pair(s.Text(0), s.Text(1) == "DESC");
            },
            index.Id);
    }
    return indexes;
}

std::optional<std::string> TSandboxCatalog::IndexSqlName(int64_t indexId) {
    // Nothing when the index has no qm_indexes row.
    return FirstRow(Cached("SELECT sql_name FROM main.qm_indexes WHERE object_id = ?1"), FirstText,
                    indexId);
}

void TSandboxCatalog::SetTrigger(int64_t id, const std::string& tableOwner,
                                 const std::string& tableName, const std::string& type,
                                 const std::string& event, const std::string& status,
                                 const std::string& description, const std::string& whenClause,
                                 const std::string& baseObjectType) {
    // Parameter numbers do not follow column order: base_object_type takes ?9, status ?6,
    // description ?7 and when_clause ?8. NULLIF stores an empty table name as NULL.
    Execute(
        Cached(
            "INSERT OR REPLACE INTO main.qm_triggers (object_id, table_owner, table_name, "
            "trigger_type, triggering_event, base_object_type, status, description, when_clause) "
            "VALUES (?1, ?2, NULLIF(?3, ''), ?4, ?5, ?9, ?6, ?7, ?8)"),
        id, tableOwner, tableName, type, event, status, description, whenClause, baseObjectType);
}

namespace {

// A row of the trigger queries: the object's columns, then trigger_type,
// triggering_event and status.
TEventTriggerRecord ReadTriggerRow(const TSqliteStatement& row) {
    // Columns 0 to 4 are read by ReadObject, so the trigger fields start at column 5.
    TEventTriggerRecord trigger;
    trigger.Object = ReadObject(row);
    trigger.TriggerType = row.Text(5);
    trigger.TriggeringEvent = row.Text(6);
    trigger.Enabled = row.Text(7) == "ENABLED";
    return trigger;
}

}  // namespace

std::vector<TEventTriggerRecord> TSandboxCatalog::EventTriggers(const std::string& user) {
    // DATABASE triggers apply to every user; SCHEMA triggers only where table_owner is the given
    // user. Disabled triggers are returned too, with Enabled false.
    TSqliteStatement& s = Cached(
        "SELECT o.object_id, o.owner, o.object_name, o.object_type, o.status, t.trigger_type, "
        "t.triggering_event, t.status FROM main.qm_triggers t "
        "JOIN main.qm_objects o ON o.object_id = t.object_id "
        "WHERE t.base_object_type = 'DATABASE' "
        "OR (t.base_object_type = 'SCHEMA' AND t.table_owner = ?1) ORDER BY o.object_id");
    return EveryRow(s, ReadTriggerRow, user);
}

std::vector<int64_t> TSandboxCatalog::TriggersOn(const std::string& owner,
                                                 const std::string& table) {
    // Ids of every trigger recorded on that table, whatever their base object type.
    return EveryRow(Cached("SELECT object_id FROM main.qm_triggers WHERE table_owner = ?1 AND "
                           "table_name = ?2 ORDER BY object_id"),
                    FirstInteger, owner, table);
}

std::vector<TEventTriggerRecord> TSandboxCatalog::TableTriggers(const std::string& owner,
                                                                const std::string& table) {
    // Unlike TriggersOn, only triggers whose base object is a TABLE or VIEW.
    TSqliteStatement& s = Cached(
        "SELECT o.object_id, o.owner, o.object_name, o.object_type, o.status, t.trigger_type, "
        "t.triggering_event, t.status FROM main.qm_triggers t "
        "JOIN main.qm_objects o ON o.object_id = t.object_id "
        "WHERE t.table_owner = ?1 AND t.table_name = ?2 "
        "AND t.base_object_type IN ('TABLE', 'VIEW') ORDER BY o.object_id");
    return EveryRow(s, ReadTriggerRow, owner, table);
}

void TSandboxCatalog::SetTriggerStatus(int64_t id, const std::string& status) {
    // Changes only the trigger's own status, not the status of its object.
    Execute(Cached("UPDATE main.qm_triggers SET status = ?2 WHERE object_id = ?1"), id, status);
}

void TSandboxCatalog::Grant(const std::string& kind, const std::string& grantee,
                            const std::string& owner, const std::string& object,
                            const std::string& privilege, const std::string& grantor,
                            bool grantable) {
    // Replaces an earlier grant row where the table's key already matches.
    TSqliteStatement& s = Cached(
        "INSERT OR REPLACE INTO main.qm_grants (grantee, owner, table_name, privilege, grantor, "
        "grantable, kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    TResetGuard guard(s);
    s.Bind(1, grantee);
    // Owner and object are bound directly so empty values are stored as empty text, which Revoke's
    // equality tests can match later, unlike NULL.
    sqlite3_bind_text(s.Handle(), 2, owner.c_str(), static_cast<int>(owner.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(s.Handle(), 3, object.c_str(), static_cast<int>(object.size()),
                      SQLITE_TRANSIENT);
    s.Bind(4, privilege).Bind(5, grantor).Bind(6, grantable ? "YES" : "NO").Bind(7, kind);
    s.Run();
}

bool TSandboxCatalog::Revoke(const std::string& kind, const std::string& grantee,
                             const std::string& owner, const std::string& object,
                             const std::string& privilege) {
    // The privilege 'ALL' removes every privilege of that kind for the grantee on that object.
    TSqliteStatement& s = Cached(
        "DELETE FROM main.qm_grants WHERE grantee = ?1 AND owner = ?2 AND table_name = ?3 AND "
        "(privilege = ?4 OR ?4 = 'ALL') AND kind = ?5");
    TResetGuard guard(s);
    s.Bind(1, grantee);
    // Bound the same way as in Grant, so empty owner and object values match what Grant stored.
    sqlite3_bind_text(s.Handle(), 2, owner.c_str(), static_cast<int>(owner.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(s.Handle(), 3, object.c_str(), static_cast<int>(object.size()),
                      SQLITE_TRANSIENT);
    s.Bind(4, privilege).Bind(5, kind);
    s.Run();
    // Changes counts the rows of the most recent statement, so it must be read right after this
    // Run.
    return db_.Changes() > 0;
}

// ---- Counters and sessions ----

int64_t TSandboxCatalog::NextCounter(const std::string& name) {
    // The first call for a name inserts 1 and each later call adds 1, returning the new value:
    // "USER_ID" gives 1, then 2, and so on.
    TSqliteStatement& s = Cached(
        "INSERT INTO main.qm_counters (name, value) VALUES (?1, 1) "
        "ON CONFLICT (name) DO UPDATE SET value = value + 1 RETURNING value");
    TResetGuard guard(s);
    s.Bind(1, name);
    s.Step();
    const int64_t value = s.Int64(0);
    // The remaining steps run the statement to its end before the guard resets it.
    while (s.Step()) {
    }
    return value;
}

void TSandboxCatalog::RegisterSession(int64_t sid, int64_t audsid, const std::string& user) {
    // schemaname starts out equal to the user name, since both columns take ?4.
    TSqliteStatement& s = Cached(
        "INSERT OR REPLACE INTO main.qm_sessions (sid, serial, audsid, username, schemaname, "
        "logon_time, osuser, process, program) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8)");
    const char* osUser = std::getenv("USER");
    // serial is audsid modulo 65536, e.g. 70000 gives 4464; osuser is the USER variable or empty
    // when it is unset, and process is this process's id.
    Execute(s, sid, audsid % 65536, audsid, user, Now(), osUser != nullptr ? osUser : "",
            static_cast<int64_t>(getpid()), "quillmark");
}

void TSandboxCatalog::UpdateSession(int64_t sid, const std::string& schema,
                                    const std::string& clientInfo, const std::string& module,
                                    const std::string& action) {
    // Only the session row with that sid changes; a sid never registered changes nothing.
    Execute(Cached("UPDATE main.qm_sessions SET schemaname = ?2, client_info = ?3, module = ?4, "
                   "action = ?5 WHERE sid = ?1"),
            sid, schema, clientInfo, module, action);
}

void TSandboxCatalog::UnregisterSession(int64_t sid) {
    // Removes the session row that RegisterSession added.
    Execute(Cached("DELETE FROM main.qm_sessions WHERE sid = ?1"), sid);
}

}  // namespace quillmark::sandbox
