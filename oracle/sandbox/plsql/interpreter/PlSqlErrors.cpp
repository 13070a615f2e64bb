/*
 * Builds the exceptions the PL/SQL interpreter raises and the errors the session finally reports.
 * A fixed table ties each predefined exception name to its Oracle number and message text, and two
 * lookups scan it by name or by number. The TPlSqlException factories set the number and an
 * "ORA-nnnnn: " message, and a user-defined exception also carries a key. SqlCode, SqlErrm and
 * ToOracleError derive SQLCODE, SQLERRM and the reported error, and ToOracleError appends the
 * trace lines. Free helpers build ORA-06550 position errors and ORA-03001 errors for unsupported
 * constructs.
 */
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"

#include <cstdio>
#include <utility>

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// One predefined exception: its upper-case name, its positive Oracle number and its message
// without the "ORA-nnnnn: " prefix.
struct TPredefined {
    std::string_view Name;
    int Code;
    std::string_view Text;
};

// Both lookups scan this table from the top, so if two rows shared a number, the lookup by number
// would return the first of them.
constexpr TPredefined kPredefined[] = {
    {"ACCESS_INTO_NULL", 6530, "Reference to uninitialized composite"},
    {"CASE_NOT_FOUND", 6592, "CASE not found while executing CASE statement"},
    {"COLLECTION_IS_NULL", 6531, "Reference to uninitialized collection"},
    {"CURSOR_ALREADY_OPEN", 6511, "PL/SQL: cursor already open"},
    {"DUP_VAL_ON_INDEX", 1, "unique constraint (.) violated"},
    {"INVALID_CURSOR", 1001, "invalid cursor"},
    {"INVALID_NUMBER", 1722, "invalid number"},
    {"LOGIN_DENIED", 1017, "invalid username/password; logon denied"},
    {"NO_DATA_FOUND", 1403, "no data found"},
    {"NOT_LOGGED_ON", 1012, "not logged on"},
    {"PROGRAM_ERROR", 6501, "PL/SQL: program error"},
    {"ROWTYPE_MISMATCH", 6504,
     "PL/SQL: Return types of Result Set variables or query do not "
     "match"},
    {"SELF_IS_NULL", 30625, "method dispatch on NULL SELF argument is disallowed"},
    {"STORAGE_ERROR", 6500, "PL/SQL: storage error"},
    {"SUBSCRIPT_BEYOND_COUNT", 6533, "Subscript beyond count"},
    {"SUBSCRIPT_OUTSIDE_LIMIT", 6532, "Subscript outside of limit"},
    {"SYS_INVALID_ROWID", 1410, "invalid ROWID"},
    {"TIMEOUT_ON_RESOURCE", 51, "timeout occurred while waiting for a resource"},
    {"TOO_MANY_ROWS", 1422, "exact fetch returns more than requested number of rows"},
    {"VALUE_ERROR", 6502, "PL/SQL: numeric or value error"},
    {"ZERO_DIVIDE", 1476, "divisor is equal to zero"},
};

// The number is zero-padded to five digits: 1403 gives "ORA-01403: " and 20001 gives "ORA-20001:
// ".
std::string Prefix(int code) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return prefix;
}

}  // namespace

// The match is exact and case-sensitive, so callers must upper-case the name first;
// "no_data_found" returns 0 just like a name that is not predefined.
int PredefinedExceptionCode(std::string_view upperName) {
    for (const TPredefined& item : kPredefined) {
        if (item.Name == upperName) {
            return item.Code;
        }
    }
    return 0;
}

// A number missing from the table still yields an exception, whose message is only the prefix, for
// example "ORA-20005: ".
TPlSqlException PredefinedException(int code) {
    for (const TPredefined& item : kPredefined) {
        if (item.Code == code) {
            return TPlSqlException::Oracle(code, item.Text);
        }
    }
    return TPlSqlException::Oracle(code, "");
}

TPlSqlException TPlSqlException::Oracle(int code, std::string_view text) {
    TPlSqlException error;
    error.code_ = code;
    error.message_ = Prefix(code) + std::string(text);
    return error;
}

// An empty detail gives the bare table text; the detail "x" gives "ORA-06502: PL/SQL: numeric or
// value error: x".
TPlSqlException TPlSqlException::ValueError(std::string_view detail) {
    return Oracle(6502, detail.empty() ? std::string("PL/SQL: numeric or value error")
                                       : "PL/SQL: numeric or value error: " + std::string(detail));
}

// Code 0 means no EXCEPTION_INIT. It is stored as 1 with the fixed text "User-Defined Exception",
// and SqlCode and ToOracleError test for that text. Any other code gets a message made only of its
// prefix.
TPlSqlException TPlSqlException::User(std::string key, int code) {
    TPlSqlException error;
    error.key_ = std::move(key);
    error.code_ = code == 0 ? 1 : code;
    error.message_ = code == 0 ? "User-Defined Exception" : Prefix(code);
    return error;
}

TPlSqlException TPlSqlException::FromOracle(const EOracleError& error) {
    TPlSqlException result;
    result.code_ = error.ErrorCode();
    result.message_ = error.what();
    return result;
}

// A user-defined exception without a number gives +1 and NO_DATA_FOUND gives +100. Every other
// code is negated, so ZERO_DIVIDE (1476) gives -1476.
int TPlSqlException::SqlCode() const {
    if (!key_.empty() && code_ == 1 && message_ == "User-Defined Exception") {
        return 1;
    }
    return code_ == 1403 ? 100 : -code_;
}

std::string TPlSqlException::SqlErrm() const {
    return message_;
}

// A user-defined exception without a number is reported as ORA-06510. The trace lines are appended
// after the message, one per line, in the order AddTrace received them.
EOracleError TPlSqlException::ToOracleError() const {
    std::string text;
    int code = code_;
    if (!key_.empty() && message_ == "User-Defined Exception") {
        text = Prefix(6510) + "PL/SQL: unhandled user-defined exception";
        code = 6510;
    } else {
        text = message_;
    }
    for (const std::string& line : trace_) {
        text += "\n" + line;
    }
    return EOracleError(text, code);
}

namespace {

std::string At(TSourcePos pos) {
    return "ORA-06550: line " + std::to_string(pos.Line) + ", column " +
           std::to_string(pos.Column) + ":\n";
}

}  // namespace

EOracleError PlsError(TSourcePos pos, const std::string& text) {
    return EOracleError(At(pos) + text, 6550);
}

EOracleError PlsStatementError(TSourcePos pos, const std::string& text) {
    // The position header appears twice: once before the text and again before "PL/SQL: Statement
    // ignored".
    return PlsError(pos, text + "\n" + At(pos) + "PL/SQL: Statement ignored");
}

EOracleError Unsupported(const std::string& what, TSourcePos pos) {
    return OraError(3001,
                    "unimplemented feature: " + what + " is not supported by the sandbox's PL/SQL",
                    pos.Line, pos.Column);
}

}  // namespace quillmark::sandbox::plsql
