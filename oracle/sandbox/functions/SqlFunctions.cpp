/*
 * Registers the sandbox's functions and its two collations on a SQLite connection, and answers
 * lookups over the same list of entries. Families gathers the four family lists that all of this
 * reads. Each entry with a Body gets its own heap TRegistration pairing it with the session.
 * SQLite hands that registration back to Trampoline on every call and frees it through
 * DestroyRegistration when the function goes away. Trampoline wraps the arguments in a TCall,
 * answers NULL early when a NULL-sensitive argument is NULL, runs the body, and turns what the
 * body throws into the statement's error. Aggregate and window entries get the session itself as
 * their user data.
 */
#include "oracle/sandbox/functions/SqlFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "base/AsciiText.h"
#include "oracle/sandbox/functions/FunctionRegistry.h"
#include "oracle/sandbox/functions/SqlFunctionCall.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

// Always throws, and arguments is ignored. name.back() is the last part of the name as written, so
// name must not be empty.
TOracleValue TFunctionSession::CallStoredFunction(const std::vector<std::string>& name,
                                                  const std::vector<TOracleValue>& arguments) {
    (void)arguments;
    throw OraError(3001, "unimplemented feature: calling the PL/SQL function " + name.back() +
                             " from SQL is not supported here");
}

namespace {

using namespace functions;

// Every function the sandbox knows, family by family.
std::span<const std::span<const TFunctionRegistration>> Families() {
    // Built once, on the first call. FindSqlFunction returns pointers into these families, so they
    // must stay valid for as long as those pointers are used.
    static const std::span<const TFunctionRegistration> kFamilies[] = {
        SessionFunctions(),
        TextFunctions(),
        NumberDateFunctions(),
        AggregateFunctions(),
    };
    return kFamilies;
}

// The user data of one scalar function: which entry to run and for which session. Once registered,
// SQLite holds it and hands it to DestroyRegistration.
struct TRegistration {
    const TFunctionRegistration* Function;
    TFunctionSession* Session;
};

// Whether an argument whose NULL makes the result NULL is NULL.
bool NullGivesNull(const TCall& call, TNullArguments nullIn) {
    // Only as many arguments as TNullArguments has value bits can be flagged, so a later argument
    // never makes the result NULL here. For example, a mask holding only NullAt(1) with a call
    // whose argument 1 is '' gives true, because IsNull counts an empty text as NULL.
    const int count = std::min(call.Count(), std::numeric_limits<TNullArguments>::digits);
    for (int i = 0; i < count; ++i) {
        if ((nullIn & NullAt(i)) != 0 && call.IsNull(i)) {
            return true;
        }
    }
    return false;
}

void Trampoline(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* registration = static_cast<const TRegistration*>(sqlite3_user_data(context));
    const TFunctionRegistration& function = *registration->Function;
    try {
        const TCall call(context, argc, argv, registration->Session);
        if (NullGivesNull(call, function.NullIn)) {
            call.ResultNull();
            return;
        }
        // The body sets the result itself through call.
        function.Body(call);
    } catch (const TFunctionError& error) {
        FailFunctionCall(context, error.Fault);
    } catch (const EOracleError& error) {
        FailFunctionCall(context, TFunctionFault{error.ErrorCode(), error.what()});
    } catch (const std::exception& error) {
        // Any other std::exception becomes a plain SQLite error carrying its message and no Oracle
        // code.
        sqlite3_result_error(context, error.what(), -1);
    }
}

void DestroyRegistration(void* data) {
    delete static_cast<TRegistration*>(data);
}

// Trailing blanks are stripped from both sides before an unsigned byte comparison, so 'AB ' equals
// 'AB'. When one text is a prefix of the other, the shorter sorts first: 'AB' comes before 'ABC'.
int CompareBlankPadded(void*, int leftSize, const void* left, int rightSize, const void* right) {
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    while (leftSize > 0 && a[leftSize - 1] == ' ') {
        --leftSize;
    }
    while (rightSize > 0 && b[rightSize - 1] == ' ') {
        --rightSize;
    }
    const int common = std::min(leftSize, rightSize);
    // The zero check keeps memcmp off an empty range.
    const int order = common > 0 ? std::memcmp(a, b, static_cast<std::size_t>(common)) : 0;
    if (order != 0) {
        return order;
    }
    return leftSize < rightSize ? -1 : (leftSize > rightSize ? 1 : 0);
}

// A DATE or TIMESTAMP column compared with a text in the session's format
// (WHERE hired = '05.03.2024' under NLS_DATE_FORMAT = 'DD.MM.YYYY'): the
// text is read as a date first. Stored dates compare as they are.
int CompareDates(void* data, int leftSize, const void* left, int rightSize, const void* right) {
    const std::string_view a(static_cast<const char*>(left), static_cast<std::size_t>(leftSize));
    const std::string_view b(static_cast<const char*>(right), static_cast<std::size_t>(rightSize));
    // This is the session passed at registration; it may be null.
    const auto* session = static_cast<const TFunctionSession*>(data);
    // A text that already parses as a stored date is kept. Otherwise it is tried in the date
    // format, then the timestamp format, and the first that parses is rewritten in stored form,
    // with 6 fraction digits for the timestamp format. A text that parses in neither is kept and
    // compares as plain text.
    auto stored = [session](std::string_view text) -> std::string {
        if (ParseStoredDate(text)) {
            return std::string(text);
        }
        const TNlsSettings& nls = session->Nls();
        // The collation receives UTF-8 bytes, while the format parser reads Windows-1251.
        const std::string cp1251 = FromUtf8(text);
        for (const std::string* format : {&nls.DateFormat, &nls.TimestampFormat}) {
            try {
                return FormatStoredDate(ParseDateTime(cp1251, *format, session->StatementTime()),
                                        format == &nls.TimestampFormat ? 6 : 0);
            } catch (...) {
                // Not a date in this format.
            }
        }
        return std::string(text);
    };
    // With no session, or when StoredDateForms holds, the bytes are compared as they stand. Both
    // paths fold the result to -1, 0 or 1.
    if (session == nullptr || session->Nls().StoredDateForms()) {
        const int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    const int order = stored(a).compare(stored(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void CheckRegistration(sqlite3* db, int rc) {
    CheckSqlite(db, rc);
}

}  // namespace

// A linear scan in family order where the first match wins. Entries with an empty OracleName are
// never found.
const TSqlFunctionInfo* FindSqlFunction(std::string_view oracleName) {
    for (const auto& family : Families()) {
        for (const TFunctionRegistration& function : family) {
            if (!function.Info.OracleName.empty() && function.Info.OracleName == oracleName) {
                return &function.Info;
            }
        }
    }
    return nullptr;
}

// Only entries with a Body count, and the first one whose SqlName matches decides. An entry of
// Session purity gives false.
bool CallsNoStatement(std::string_view sqlName) {
    // The scalar functions with a body of the sandbox's are told apart by
    // their purity; any other function is not known to run none.
    for (const auto& family : Families()) {
        for (const TFunctionRegistration& function : family) {
            if (function.Body != nullptr && function.Info.SqlName == sqlName) {
                return function.Purity != TPurity::Session;
            }
        }
    }
    return false;
}

void RegisterSqlFunctions(sqlite3* db, TFunctionSession* session) {
    for (const auto& family : Families()) {
        for (const TFunctionRegistration& function : family) {
            const std::string name(function.Info.SqlName);
            if (function.Body != nullptr) {
                auto* registration = new TRegistration{&function, session};
                const int flags =
                    SQLITE_UTF8 | (function.Purity == TPurity::Pure ? SQLITE_DETERMINISTIC : 0);
                CheckRegistration(
                    db, sqlite3_create_function_v2(db, name.c_str(), function.SqliteArguments(),
                                                   flags, registration, Trampoline, nullptr,
                                                   nullptr, DestroyRegistration));
            } else if (function.Steps.Value != nullptr) {
                CheckRegistration(db, sqlite3_create_window_function(
                                          db, name.c_str(), function.SqliteArguments(), SQLITE_UTF8,
                                          session, function.Steps.Step, function.Steps.Final,
                                          function.Steps.Value, function.Steps.Inverse, nullptr));
            } else if (function.Steps.Step != nullptr) {
                CheckRegistration(
                    db, sqlite3_create_function_v2(
                            db, name.c_str(), function.SqliteArguments(), SQLITE_UTF8, session,
                            nullptr, function.Steps.Step, function.Steps.Final, nullptr));
            }
        }
    }
    // The CHAR collation needs no user data. The date collation reads the session, so the session
    // must outlive the connection's use of it.
    CheckRegistration(db, sqlite3_create_collation(db, std::string(kBlankPaddedCollation).c_str(),
                                                   SQLITE_UTF8, nullptr, CompareBlankPadded));
    CheckRegistration(db, sqlite3_create_collation(db, std::string(kDateCollation).c_str(),
                                                   SQLITE_UTF8, session, CompareDates));
}

// The quoted owner.table, a dot, the quoted column name, then '|' and the column type's SQLite
// type.
std::string ColumnValueDescriptor(const std::string& owner, const std::string& table,
                                  const TColumnDefinition& column) {
    return QuotedName(owner, table) + "." + QuotedName(column.Name) + "|" +
           column.Type.SqliteType();
}

}  // namespace quillmark::sandbox
