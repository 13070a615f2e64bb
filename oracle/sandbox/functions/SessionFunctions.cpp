// NVL, DECODE, GREATEST, the session's context (USER, SYS_CONTEXT, SYSDATE),
// column values and casts, sequences, hierarchies, calls of stored
// functions, and SYS_GUID, RAWTOHEX, VSIZE.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/AsciiText.h"
#include "oracle/sandbox/functions/FunctionRegistry.h"
#include "oracle/sandbox/functions/SqlFunctionCall.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::functions {

namespace {

// ---- NULL handling and conditionals ----

void FnNvl(const TCall& call) {
    // ResultValue returns an argument by its index, so NVL gives the second argument when the
    // first is NULL and the first argument otherwise.
    call.ResultValue(call.IsNull(0) ? 1 : 0);
}

void FnNvl2(const TCall& call) {
    // When the first argument is NULL, the third is returned; otherwise the second.
    call.ResultValue(call.IsNull(0) ? 2 : 1);
}

bool SameValue(const TCall& call, int a, int b) {
    // Two NULLs count as the same value here, which DECODE relies on; a NULL against any non-NULL
    // does not match.
    if (call.IsNull(a) || call.IsNull(b)) {
        return call.IsNull(a) && call.IsNull(b);
    }
    // If either side is a number, both are compared as numbers, so the text '1.0' matches 1. If
    // either text does not parse, the comparison falls back to plain text equality.
    if (call.IsNumber(a) || call.IsNumber(b)) {
        double x = 0;
        double y = 0;
        if (!TextToNumber(call.Text(a), x) || !TextToNumber(call.Text(b), y)) {
            return call.Text(a) == call.Text(b);
        }
        return x == y;
    }
    return call.Text(a) == call.Text(b);
}

void FnDecode(const TCall& call) {
    // Arguments 1, 3, 5 and so on are search values, and each is followed by its result. Take
    // DECODE(x, 1, 'a', 2, 'b', 'z') with 6 arguments: i = 1 and 3 are tested, the loop stops at i
    // = 5, and index 5 is the default 'z'. With 5 arguments and no default, an unmatched value
    // gives NULL.
    int i = 1;
    for (; i + 1 < call.Count(); i += 2) {
        if (SameValue(call, 0, i)) {
            call.ResultValue(i + 1);
            return;
        }
    }
    if (i < call.Count()) {
        call.ResultValue(i);
    } else {
        call.ResultNull();
    }
}

int CompareValues(const TCall& call, int a, int b) {
    // Only the type of argument a decides the kind of comparison: numeric when a is a number, and
    // byte-wise text otherwise.
    if (call.IsNumber(a)) {
        const double x = call.Number(a);
        const double y = call.Number(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::string x = call.Text(a);
    const std::string y = call.Text(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void FnGreatest(const TCall& call) {
    int best = 0;
    for (int i = 1; i < call.Count(); ++i) {
        // The comparison is strict, so on a tie the earlier argument wins. Argument i is the first
        // operand of each comparison, so its type picks numeric or text comparison.
        if (CompareValues(call, i, best) > 0) {
            best = i;
        }
    }
    call.ResultValue(best);
}

void FnLeast(const TCall& call) {
    int best = 0;
    for (int i = 1; i < call.Count(); ++i) {
        if (CompareValues(call, i, best) < 0) {
            best = i;
        }
    }
    call.ResultValue(best);
}

// ---- Session ----

void FnSysdate(const TCall& call) {
    call.ResultDate(call.Session().StatementTime());
}

void FnSystimestamp(const TCall& call) {
    // SYSTIMESTAMP reads the same session time as SYSDATE but asks for precision 6.
    call.ResultDate(call.Session().StatementTime(), 6);
}

void FnUser(const TCall& call) {
    call.ResultText(call.Session().SessionUser());
}

void FnSid(const TCall& call) {
    call.ResultInteger(call.Session().SessionSid());
}

void FnUid(const TCall& call) {
    call.ResultInteger(call.Session().UserId());
}

std::optional<std::string> ContextValue(const TCall& call, std::string_view parameter) {
    // The parameter is trimmed and upper-cased before matching. The fixed names are tried first,
    // then the session's NLS parameters, then client info and the other names. An unknown name
    // gives nullopt, which both callers turn into ORA-02003.
    const std::string p = ascii::Upper(ascii::Trim(parameter));
    TFunctionSession& session = call.Session();
    if (p == "SESSIONID") {
        return std::to_string(session.AuditSessionId());
    }
    if (p == "SID") {
        return std::to_string(session.SessionSid());
    }
    if (p == "SESSION_USER" || p == "CURRENT_USER" || p == "AUTHENTICATED_IDENTITY") {
        return session.SessionUser();
    }
    if (p == "CURRENT_SCHEMA") {
        return session.CurrentSchema();
    }
    if (p == "SESSION_USERID" || p == "CURRENT_USERID" || p == "CURRENT_SCHEMAID") {
        return std::to_string(session.UserId());
    }
    if (p == "DB_NAME" || p == "INSTANCE_NAME" || p == "DB_UNIQUE_NAME" || p == "SERVICE_NAME" ||
        p == "CON_NAME") {
        return std::string("SANDBOX");
    }
    if (p == "INSTANCE") {
        return std::string("1");
    }
    if (p == "LANGUAGE") {
        return std::string("AMERICAN_AMERICA.CL8MSWIN1251");
    }
    if (p == "LANG") {
        return std::string("US");
    }
    if (const auto nls = NlsParameterValue(session.Nls(), p)) {
        return nls;
    }
    if (p == "CLIENT_INFO") {
        return session.ClientInfo();
    }
    if (p == "MODULE") {
        return session.Module();
    }
    if (p == "ACTION") {
        return session.Action();
    }
    if (p == "ISDBA") {
        return std::string(session.SessionUser() == "SYS" ? "TRUE" : "FALSE");
    }
    if (p == "TERMINAL" || p == "HOST" || p == "SERVER_HOST") {
        return std::string("localhost");
    }
    if (p == "OS_USER") {
        // This comes from the process environment; when USER is unset, the result is empty text.
        const char* user = std::getenv("USER");
        return std::string(user != nullptr ? user : "");
    }
    if (p == "IP_ADDRESS") {
        return std::string("127.0.0.1");
    }
    if (p == "AUTHENTICATION_METHOD") {
        return std::string("PASSWORD");
    }
    return std::nullopt;
}

void FnUserenv(const TCall& call) {
    const std::string parameter = call.Text(0);
    auto value = ContextValue(call, parameter);
    if (!value) {
        Fail(2003, "invalid USERENV parameter");
    }
    // USERENV('SESSIONID') is a number.
    if (ascii::SameText(parameter, "SESSIONID")) {
        call.ResultInteger(call.Session().AuditSessionId());
        return;
    }
    call.ResultText(*value);
}

void FnSysContext(const TCall& call) {
    // Any namespace other than USERENV gives NULL instead of an error.
    const std::string space = ascii::Upper(call.Text(0));
    if (space != "USERENV") {
        // Application contexts hold nothing in the sandbox.
        call.ResultNull();
        return;
    }
    auto value = ContextValue(call, call.Text(1));
    if (!value) {
        Fail(2003, "invalid USERENV parameter");
    }
    call.ResultText(*value);
}

// QM_NLS_PARAMETER(name): the session's value of an NLS parameter.
void FnNlsParameter(const TCall& call) {
    // An unknown NLS name gives empty text, not an error.
    const auto value = NlsParameterValue(call.Session().Nls(), ascii::Upper(call.Text(0)));
    call.ResultText(value.value_or(std::string()));
}

// ---- Columns ----

// QM_COLUMN_VALUE(value, descriptor): the value as the column stores it, or
// Oracle's error for a value the column cannot take.
struct TColumnTarget {
    // Used only in the message for a value that is too long.
    std::string QualifiedName;  // "SCOTT"."EMP"."ENAME"
    // Left as the default TOracleType when the descriptor has no '|' or when its type does not
    // parse.
    TOracleType Type;
};

void DestroyColumnTarget(void* target) {
    // SQLite calls this deleter to free the copy when it drops the auxdata.
    delete static_cast<TColumnTarget*>(target);
}

// The descriptor is a constant of the statement: it is read once and kept
// with the statement while SQLite keeps it. Fresh is filled when there is
// nothing kept yet.
const TColumnTarget& ColumnTarget(const TCall& call, TColumnTarget& fresh) {
    // Slot 1 holds the parsed descriptor argument. When slot 1 is empty, the descriptor is parsed
    // into fresh and SQLite receives a heap copy, while the caller keeps using fresh for this row.
    if (const auto* cached = static_cast<TColumnTarget*>(sqlite3_get_auxdata(call.Context(), 1))) {
        return *cached;
    }
    const std::string descriptor = call.Text(1);
    // The descriptor is split at its first '|': the name comes before it and the type after it.
    // With no '|', the whole descriptor becomes the name.
    const std::size_t bar = descriptor.find('|');
    fresh.QualifiedName = descriptor.substr(0, bar);
    if (bar != std::string::npos) {
        fresh.Type = FromSqliteType(descriptor.substr(bar + 1)).value_or(TOracleType{});
    }
    sqlite3_set_auxdata(call.Context(), 1, new TColumnTarget(fresh), DestroyColumnTarget);
    return fresh;
}

// A value for a NUMBER column: rounded to the scale in decimal (1.005 to
// two places is 1.01), checked against the precision, and kept exactly.
void StoreNumber(const TCall& call, const TOracleType& type) {
    TDecimalNumber number;
    // Integers enter the decimal exactly. Non-finite floats fail with ORA-01426 before conversion,
    // and text is parsed.
    if (call.Type(0) == SQLITE_INTEGER) {
        number = DecimalOf(static_cast<int64_t>(sqlite3_value_int64(call.Value(0))));
    } else if (call.Type(0) == SQLITE_FLOAT) {
        const double value = sqlite3_value_double(call.Value(0));
        if (!std::isfinite(value)) {
            Fail(1426, "numeric overflow");
        }
        number = DecimalOf(value);
    } else {
        // Checks the text as an implicit conversion does.
        call.NumberText(0, number);
    }
    if (type.Scale) {
        number.Round(*type.Scale);
    }
    // With no positive precision, 38 is used. The number may have at most precision - scale
    // integer digits. For NUMBER(5,2), 123.456 rounds to 123.46 and fits, while 1234.5 fails with
    // ORA-01438. A negative scale raises the limit: NUMBER(5,-2) allows 7 digits.
    const int precision = type.Precision && *type.Precision > 0 ? *type.Precision : 38;
    if (!number.FitsIntegerDigits(precision - type.Scale.value_or(0))) {
        Fail(1438, "value larger than specified precision allowed for this column");
    }
    // A result that is a whole int64 is stored as an integer; anything else is stored as a double.
    if (const auto integer = number.AsInt64()) {
        call.ResultInteger(*integer);
        return;
    }
    // Only text input is held to exactness here; integer and float input reach the double
    // unchecked.
    if (!number.IsExact() && call.Type(0) == SQLITE_TEXT) {
        RequireExactNumber(number.ToText());
    }
    call.ResultNumber(number.AsDouble());
}

// Stops a writing statement between rows when a break asks for it.
void CheckBreak(const TCall& call) {
    // Both QM_CONTINUE and every column conversion check this flag, so a write stops at the next
    // row.
    if (call.Session().BreakRequested()) {
        Fail(1013, "user requested cancel of current operation");
    }
}

// QM_CONTINUE(): true, or the break's error; written into the conditions
// of UPDATE and DELETE.
void FnContinue(const TCall& call) {
    CheckBreak(call);
    call.ResultInteger(1);
}

void FnColumnValue(const TCall& call) {
    CheckBreak(call);
    TColumnTarget fresh;
    const TColumnTarget& target = ColumnTarget(call, fresh);
    const TOracleType& type = target.Type;
    // Only a real SQLite NULL is tested here. The LOB branch below runs before the IsNull test, so
    // text that IsNull would treat as NULL still reaches a LOB column as text.
    if (call.Type(0) == SQLITE_NULL) {
        call.ResultNull();
        return;
    }
    if (type.IsLob()) {
        // A BLOB value for a BLOB column passes through unchanged. Any other value for a LOB
        // column is stored as UTF-8 text.
        if (type.Kind == TOracleTypeKind::Blob && call.Type(0) == SQLITE_BLOB) {
            call.ResultValue(0);
            return;
        }
        // EMPTY_CLOB() is an empty, not a Null, CLOB.
        const std::string text = call.Text(0);
        const std::string utf8 = ToUtf8(text);
        sqlite3_result_text64(call.Context(), utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    if (type.IsNumeric()) {
        if (call.Date(0)) {
            Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
        }
        // Numeric kinds other than NUMBER take the plain double, with no scale rounding and no
        // precision check.
        if (type.Kind != TOracleTypeKind::Number) {
            call.ResultNumber(call.Number(0));
            return;
        }
        StoreNumber(call, type);
        return;
    }
    if (type.IsDateTime()) {
        if (call.IsNumber(0)) {
            Fail(932, "inconsistent datatypes: expected DATE got NUMBER");
        }
        const bool timestamp = type.Kind == TOracleTypeKind::Timestamp;
        // A timestamp column keeps its declared fraction precision, or 6 when none is declared; a
        // DATE column keeps 0.
        call.ResultDate(call.TextAsDate(0, timestamp), timestamp ? type.Precision.value_or(6) : 0);
        return;
    }
    if (type.Kind == TOracleTypeKind::Raw || type.Kind == TOracleTypeKind::Blob) {
        if (call.Type(0) == SQLITE_BLOB) {
            call.ResultValue(0);
            return;
        }
        const std::string hex = call.Text(0);
        // Text for RAW or BLOB must be an even number of hex digits in either case. For example,
        // "0A1" fails with ORA-01465.
        if (hex.size() % 2 != 0 ||
            hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            Fail(1465, "invalid hex number");
        }
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        // The RAW length is checked in bytes after decoding; BLOB has no limit here.
        if (type.Kind == TOracleTypeKind::Raw && static_cast<int>(bytes.size()) > type.Length) {
            Fail(12899, "value too large for column " + target.QualifiedName +
                            " (actual: " + std::to_string(bytes.size()) +
                            ", maximum: " + std::to_string(type.Length) + ")");
        }
        sqlite3_result_blob64(call.Context(), bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    std::string text = call.Text(0);
    // A length of 0 means there is no limit. The length is counted in bytes of the text.
    if (type.Length > 0 && static_cast<int>(text.size()) > type.Length) {
        Fail(12899, "value too large for column " + target.QualifiedName +
                        " (actual: " + std::to_string(text.size()) +
                        ", maximum: " + std::to_string(type.Length) + ")");
    }
    // CHAR and NCHAR values are padded with spaces to the full length: 'ab' in CHAR(5) is stored
    // as 'ab   '.
    if ((type.Kind == TOracleTypeKind::Char || type.Kind == TOracleTypeKind::NChar) &&
        static_cast<int>(text.size()) < type.Length) {
        text.resize(static_cast<std::size_t>(type.Length), ' ');
    }
    call.ResultText(text);
}

// QM_CAST(value, type)
void FnCast(const TCall& call) {
    // An unparsable type fails with ORA-00902.
    const auto type = FromSqliteType(call.Text(1));
    if (!type) {
        Fail(902, "invalid datatype");
    }
    if (type->IsNumeric()) {
        TDecimalNumber number = call.Decimal(0);
        // Only NUMBER with a declared scale is rounded; other numeric kinds keep every digit. Text
        // that is not exact after this raises InexactNumberError.
        if (type->Kind == TOracleTypeKind::Number && type->Scale) {
            number.Round(*type->Scale);
        }
        if (call.Type(0) == SQLITE_TEXT && !number.IsExact()) {
            throw InexactNumberError(number.ToText());
        }
        call.ResultDecimal(number);
    } else if (type->IsDateTime()) {
        const bool timestamp = type->Kind == TOracleTypeKind::Timestamp;
        call.ResultDate(call.TextAsDate(0, timestamp), timestamp ? 6 : 0);
    } else {
        std::string text = call.Text(0);
        // Text that is too long fails with ORA-25137 here, where a column store fails with
        // ORA-12899.
        if (type->Length > 0 && static_cast<int>(text.size()) > type->Length) {
            Fail(25137, "Data value out of range");
        }
        call.ResultText(text);
    }
}

// ---- Sequences and hierarchies ----

void FnNextval(const TCall& call) {
    // Both arguments pass to the session as text, and the sequence value comes back as a number.
    call.ResultNumber(call.Session().NextValue(call.Text(0), call.Text(1)));
}

void FnCurrval(const TCall& call) {
    call.ResultNumber(call.Session().CurrentValue(call.Text(0), call.Text(1)));
}

// QM_CONNECT_CHECK(path, row, nocycle): 1 when the row is not on the path
// of its ancestors; otherwise 0 with NOCYCLE, ORA-01436 without.
void FnConnectCheck(const TCall& call) {
    const std::string path = call.Text(0);
    // The row is wrapped in commas so that "1" does not match inside ",11,". The path must have a
    // comma before and after each entry for a match to be found. For example, ",1,11," with row 1
    // contains ",1," and so counts as a loop.
    const std::string row = "," + call.Text(1) + ",";
    if (path.find(row) == std::string::npos) {
        call.ResultInteger(1);
        return;
    }
    // A non-zero third argument means NOCYCLE: the row is dropped with 0 instead of raising the
    // error.
    if (call.Integer(2) != 0) {
        call.ResultInteger(0);
        return;
    }
    Fail(1436, "CONNECT BY loop in user data");
}

// ---- Miscellaneous ----

void FnSysGuid(const TCall& call) {
    unsigned char bytes[16];
    // SQLite's generator fills 16 bytes, and each byte becomes two upper-case hex digits, which
    // gives 32 characters.
    sqlite3_randomness(sizeof bytes, bytes);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    call.ResultText(hex);
}

void FnRawToHex(const TCall& call) {
    // A BLOB is returned as call.Text gives it. For any other value, each byte of its text becomes
    // two upper-case hex digits: a byte 0x3F becomes "3F".
    if (call.Type(0) == SQLITE_BLOB) {
        call.ResultText(call.Text(0));
        return;
    }
    std::string hex;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (char c : call.Text(0)) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    call.ResultText(hex);
}

void FnEmptyLob(const TCall& call) {
    // The literal is static, so SQLite need not copy it. EMPTY_CLOB and EMPTY_BLOB both return
    // this empty text.
    sqlite3_result_text(call.Context(), "", 0, SQLITE_STATIC);
}

void FnVsize(const TCall& call) {
    // The size is the byte length of the value's text form.
    call.ResultInteger(static_cast<int64_t>(call.Text(0).size()));
}

// QM_PLSQL(name, arguments...): a stored PL/SQL function, Name its dotted
// name as the statement writes it.
void FnPlSql(const TCall& call) {
    std::vector<std::string> name;
    const std::string dotted = call.Text(0);
    std::size_t start = 0;
    // The name is split at every dot: "A.B.C" gives {A, B, C}, a name without dots gives one part,
    // and "A..B" keeps an empty middle part.
    for (std::size_t dot = dotted.find('.'); dot != std::string::npos;
         dot = dotted.find('.', start)) {
        name.push_back(dotted.substr(start, dot - start));
        start = dot + 1;
    }
    name.push_back(dotted.substr(start));
    std::vector<TOracleValue> arguments;
    for (int i = 1; i < call.Count(); ++i) {
        // NULL arguments become empty values. INTEGER and FLOAT arguments are read through Number,
        // and everything else is passed as text.
        if (call.IsNull(i)) {
            arguments.emplace_back();
        } else if (call.Type(i) == SQLITE_INTEGER) {
            arguments.emplace_back(static_cast<int64_t>(call.Number(i)));
        } else if (call.Type(i) == SQLITE_FLOAT) {
            arguments.emplace_back(call.Number(i));
        } else {
            arguments.emplace_back(call.Text(i));
        }
    }
    const TOracleValue result = call.Session().CallStoredFunction(name, arguments);
    if (result.IsNull()) {
        call.ResultNull();
    } else if (result.IsInteger()) {
        call.ResultInteger(result.AsInteger());
    } else if (result.IsFloat()) {
        call.ResultNumber(result.AsFloat());
    } else if (result.IsDate()) {
        // A date from the stored function gets 0 nanoseconds.
        const TOracleDate date = result.AsDate();
        call.ResultDate(
            TDateTime{date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second, 0});
    } else {
        call.ResultText(result.AsText());
    }
}

}  // namespace

std::span<const TFunctionRegistration> SessionFunctions() {
    using enum TTypeHint;
    constexpr TPurity kSession = TPurity::Session;
    // DECODE, COALESCE, GREATEST and LEAST take up to 255 arguments, and QM_PLSQL takes any
    // number. COALESCE and NULLIF are registered as aliases.
    static constexpr TFunctionRegistration kTable[] = {
        // NULL handling and conditionals.
        Scalar("NVL", 2, 2, Unknown, FnNvl),
        Scalar("NVL2", 3, 3, Unknown, FnNvl2),
        Scalar("DECODE", 3, 255, Unknown, FnDecode),
        Alias("COALESCE", "COALESCE", 2, 255, Unknown),
        Alias("NULLIF", "NULLIF", 2, 2, Unknown),
        Scalar("GREATEST", 1, 255, Unknown, FnGreatest, kAnyNull),
        Scalar("LEAST", 1, 255, Unknown, FnLeast, kAnyNull),
        // The session.
        Internal("QM_SYSDATE", 0, 0, FnSysdate, kNullsPassed, kSession),
        Internal("QM_SYSTIMESTAMP", 0, 0, FnSystimestamp, kNullsPassed, kSession),
        Internal("QM_USER", 0, 0, FnUser, kNullsPassed, kSession),
        Internal("QM_UID", 0, 0, FnUid, kNullsPassed, kSession),
        Internal("QM_SID", 0, 0, FnSid, kNullsPassed, kSession),
        Scalar("USERENV", 1, 1, Unknown, FnUserenv, kNullsPassed, kSession),
        Scalar("SYS_CONTEXT", 2, 3, String, FnSysContext, kNullsPassed, kSession),
        Internal("QM_NLS_PARAMETER", 1, 1, FnNlsParameter, kNullsPassed, kSession),
        // Column values: conversions by the session's settings, no more.
        Internal("QM_COLUMN_VALUE", 2, 2, FnColumnValue, kNullsPassed, TPurity::Conversion),
        Internal("QM_CAST", 2, 2, FnCast, NullAt(0), TPurity::Conversion),
        Internal("QM_CONTINUE", 0, 0, FnContinue, kNullsPassed, kSession),
        // Sequences, hierarchies, stored functions.
        Internal("QM_NEXTVAL", 2, 2, FnNextval, kNullsPassed, kSession),
        Internal("QM_CURRVAL", 2, 2, FnCurrval, kNullsPassed, kSession),
        Internal("QM_CONNECT_CHECK", 3, 3, FnConnectCheck),
        Internal("QM_PLSQL", 1, kAnyNumber, FnPlSql, kNullsPassed, kSession),
        // Miscellaneous.
        Scalar("SYS_GUID", 0, 0, String, FnSysGuid, kNullsPassed, kSession),
        Scalar("RAWTOHEX", 1, 1, String, FnRawToHex, NullAt(0)),
        Scalar("EMPTY_CLOB", 0, 0, String, FnEmptyLob),
        Scalar("EMPTY_BLOB", 0, 0, String, FnEmptyLob),
        Scalar("VSIZE", 1, 1, Number, FnVsize, NullAt(0)),
    };
    return kTable;
}

}  // namespace quillmark::sandbox::functions
