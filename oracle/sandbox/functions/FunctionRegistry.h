// How each SQL function of the sandbox is declared, once: its Oracle and
// SQLite names, its arguments, what it gives, its body, whether it reads
// the session, and which NULL arguments make its result NULL without the
// body being called. Each family of functions keeps a table of them; the
// translator, the registration on a connection and the statement undo
// rules all read those tables.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "oracle/sandbox/functions/SqlFunctions.h"

namespace quillmark::sandbox::functions {

class TCall;

using TFunctionBody = void (*)(const TCall&);

// An aggregate of the sandbox's own: SQLite's step and final callbacks, and
// for one that also serves as an analytic function the current value of
// its window and the step that takes a row out of it. The callbacks find
// the session (TFunctionSession*) as the function's user data.
struct TAggregateSteps {
    void (*Step)(sqlite3_context*, int, sqlite3_value**) = nullptr;
    void (*Final)(sqlite3_context*) = nullptr;
    void (*Value)(sqlite3_context*) = nullptr;
    void (*Inverse)(sqlite3_context*, int, sqlite3_value**) = nullptr;
};

// What a function depends on besides its arguments.
enum class TPurity {
    // Nothing: the same arguments give the same result, and it runs no
    // statement.
    Pure,
    // The session's settings (a conversion by its NLS formats); it runs no
    // statement.
    Conversion,
    // The session: its time, user, sequences, stored code. It may run
    // statements of its own.
    Session,
};

// The arguments whose NULL (or empty text) makes the result NULL: bit i for
// argument i, among the arguments a call passes.
using TNullArguments = uint32_t;
inline constexpr TNullArguments kNullsPassed = 0;  // the body sees every NULL
inline constexpr TNullArguments kAnyNull = ~TNullArguments{0};
constexpr TNullArguments NullAt(int first) {
    return TNullArguments{1} << first;
}
constexpr TNullArguments NullAt(int first, int second) {
    return NullAt(first) | NullAt(second);
}

struct TFunctionRegistration {
    // How the translator may call it. An empty Oracle name: a function only
    // the translator's own SQL calls.
    TSqlFunctionInfo Info;
    // The body: a scalar's, or an aggregate's steps; neither for SQLite's
    // own functions and for a second Oracle name of a function.
    TFunctionBody Body = nullptr;
    TAggregateSteps Steps = {};
    TPurity Purity = TPurity::Pure;
    TNullArguments NullIn = kNullsPassed;

    // The number of arguments SQLite is told: exact, or any (-1).
    int SqliteArguments() const { return Info.MinArgs == Info.MaxArgs ? Info.MinArgs : -1; }
};

// ---- Rows of the tables ----

inline constexpr int kAnyNumber = -1;

// A scalar function of Oracle SQL with a body of the sandbox.
constexpr TFunctionRegistration Scalar(std::string_view name, int minArgs, int maxArgs,
                                       TTypeHint result, TFunctionBody body,
                                       TNullArguments nullIn = kNullsPassed,
                                       TPurity purity = TPurity::Pure) {
    return {{name, name, minArgs, maxArgs, false, false, result}, body, {}, purity, nullIn};
}

// A function the translator's SQL calls by a name of the sandbox's (QM_...).
constexpr TFunctionRegistration Internal(std::string_view sqlName, int minArgs, int maxArgs,
                                         TFunctionBody body, TNullArguments nullIn = kNullsPassed,
                                         TPurity purity = TPurity::Pure) {
    return {{{}, sqlName, minArgs, maxArgs, false, false, TTypeHint::Unknown},
            body,
            {},
            purity,
            nullIn};
}

// An Oracle name for a function registered under another name, or for one
// of SQLite's own (SqlName = Name).
constexpr TFunctionRegistration Alias(std::string_view name, std::string_view sqlName, int minArgs,
                                      int maxArgs, TTypeHint result) {
    return {{name, sqlName, minArgs, maxArgs, false, false, result}};
}

// An aggregate (it may take DISTINCT); Steps when it is the sandbox's own.
constexpr TFunctionRegistration Aggregate(std::string_view name, std::string_view sqlName,
                                          int minArgs, int maxArgs, TTypeHint result,
                                          TAggregateSteps steps = {}) {
    return {{name, sqlName, minArgs, maxArgs, true, false, result}, nullptr, steps};
}

// An analytic function of SQLite's (it needs OVER).
constexpr TFunctionRegistration Window(std::string_view name, int minArgs, int maxArgs,
                                       TTypeHint result) {
    return {{name, name, minArgs, maxArgs, false, true, result}};
}

// ---- The families ----

// NVL, DECODE, ..., the session's context, column values and casts,
// sequences, hierarchies and calls of stored functions.
std::span<const TFunctionRegistration> SessionFunctions();
// Text functions and REGEXP_*.
std::span<const TFunctionRegistration> TextFunctions();
// Numbers, dates, conversions and the operators' arithmetic.
std::span<const TFunctionRegistration> NumberDateFunctions();
// Aggregates and analytic functions.
std::span<const TFunctionRegistration> AggregateFunctions();

}  // namespace quillmark::sandbox::functions
