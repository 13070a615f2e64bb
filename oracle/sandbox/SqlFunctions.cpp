#include "oracle/sandbox/SqlFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"
#include "oracle/sandbox/SqlFunctionCall.h"

namespace quillmark::sandbox {

namespace functions {

// ---- NULL handling and conditionals ----

void FnNvl(const TCall& call) {
    call.ResultValue(call.IsNull(0) ? 1 : 0);
}

void FnNvl2(const TCall& call) {
    call.ResultValue(call.IsNull(0) ? 2 : 1);
}

bool SameValue(const TCall& call, int a, int b) {
    if (call.IsNull(a) || call.IsNull(b)) {
        return call.IsNull(a) && call.IsNull(b);
    }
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
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    int best = 0;
    for (int i = 1; i < call.Count(); ++i) {
        if (CompareValues(call, i, best) > 0) {
            best = i;
        }
    }
    call.ResultValue(best);
}

void FnLeast(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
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
    const auto value = NlsParameterValue(call.Session().Nls(), ascii::Upper(call.Text(0)));
    call.ResultText(value.value_or(std::string()));
}

// ---- Columns ----

// QM_COLUMN_VALUE(value, descriptor): the value as the column stores it, or
// Oracle's error for a value the column cannot take.
struct TColumnTarget {
    std::string QualifiedName;  // "SCOTT"."EMP"."ENAME"
    TOracleType Type;
};

void DestroyColumnTarget(void* target) {
    delete static_cast<TColumnTarget*>(target);
}

// The descriptor is a constant of the statement: it is read once and kept
// with the statement while SQLite keeps it. Fresh is filled when there is
// nothing kept yet.
const TColumnTarget& ColumnTarget(const TCall& call, TColumnTarget& fresh) {
    if (const auto* cached = static_cast<TColumnTarget*>(sqlite3_get_auxdata(call.Context(), 1))) {
        return *cached;
    }
    const std::string descriptor = call.Text(1);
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
    const int precision = type.Precision && *type.Precision > 0 ? *type.Precision : 38;
    if (!number.FitsIntegerDigits(precision - type.Scale.value_or(0))) {
        Fail(1438, "value larger than specified precision allowed for this column");
    }
    if (const auto integer = number.AsInt64()) {
        call.ResultInteger(*integer);
        return;
    }
    if (!number.IsExact() && call.Type(0) == SQLITE_TEXT) {
        RequireExactNumber(number.ToText());
    }
    call.ResultNumber(number.AsDouble());
}

// Stops a writing statement between rows when a break asks for it.
void CheckBreak(const TCall& call) {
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
    if (call.Type(0) == SQLITE_NULL) {
        call.ResultNull();
        return;
    }
    if (type.IsLob()) {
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
        call.ResultDate(call.TextAsDate(0, timestamp), timestamp ? type.Precision.value_or(6) : 0);
        return;
    }
    if (type.Kind == TOracleTypeKind::Raw || type.Kind == TOracleTypeKind::Blob) {
        if (call.Type(0) == SQLITE_BLOB) {
            call.ResultValue(0);
            return;
        }
        const std::string hex = call.Text(0);
        if (hex.size() % 2 != 0 ||
            hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            Fail(1465, "invalid hex number");
        }
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        if (type.Kind == TOracleTypeKind::Raw && static_cast<int>(bytes.size()) > type.Length) {
            Fail(12899, "value too large for column " + target.QualifiedName +
                            " (actual: " + std::to_string(bytes.size()) +
                            ", maximum: " + std::to_string(type.Length) + ")");
        }
        sqlite3_result_blob64(call.Context(), bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    std::string text = call.Text(0);
    if (type.Length > 0 && static_cast<int>(text.size()) > type.Length) {
        Fail(12899, "value too large for column " + target.QualifiedName +
                        " (actual: " + std::to_string(text.size()) +
                        ", maximum: " + std::to_string(type.Length) + ")");
    }
    if ((type.Kind == TOracleTypeKind::Char || type.Kind == TOracleTypeKind::NChar) &&
        static_cast<int>(text.size()) < type.Length) {
        text.resize(static_cast<std::size_t>(type.Length), ' ');
    }
    call.ResultText(text);
}

// QM_CAST(value, type)
void FnCast(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    const auto type = FromSqliteType(call.Text(1));
    if (!type) {
        Fail(902, "invalid datatype");
    }
    if (type->IsNumeric()) {
        double value = call.Number(0);
        if (type->Kind == TOracleTypeKind::Number && type->Scale) {
            value = RoundHalfAway(value, *type->Scale);
        }
        call.ResultNumber(value);
    } else if (type->IsDateTime()) {
        const bool timestamp = type->Kind == TOracleTypeKind::Timestamp;
        call.ResultDate(call.TextAsDate(0, timestamp), timestamp ? 6 : 0);
    } else {
        std::string text = call.Text(0);
        if (type->Length > 0 && static_cast<int>(text.size()) > type->Length) {
            Fail(25137, "Data value out of range");
        }
        call.ResultText(text);
    }
}

// ---- Sequences and hierarchies ----

void FnNextval(const TCall& call) {
    call.ResultNumber(call.Session().NextValue(call.Text(0), call.Text(1)));
}

void FnCurrval(const TCall& call) {
    call.ResultNumber(call.Session().CurrentValue(call.Text(0), call.Text(1)));
}

// QM_CONNECT_CHECK(path, row, nocycle): 1 when the row is not on the path
// of its ancestors; otherwise 0 with NOCYCLE, ORA-01436 without.
void FnConnectCheck(const TCall& call) {
    const std::string path = call.Text(0);
    const std::string row = "," + call.Text(1) + ",";
    if (path.find(row) == std::string::npos) {
        call.ResultInteger(1);
        return;
    }
    if (call.Integer(2) != 0) {
        call.ResultInteger(0);
        return;
    }
    Fail(1436, "CONNECT BY loop in user data");
}

// ---- Miscellaneous ----

void FnSysGuid(const TCall& call) {
    unsigned char bytes[16];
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
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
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
    sqlite3_result_text(call.Context(), "", 0, SQLITE_STATIC);
}

void FnVsize(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    call.ResultInteger(static_cast<int64_t>(call.Text(0).size()));
}

// QM_PLSQL(name, arguments...): a stored PL/SQL function, Name its dotted
// name as the statement writes it.
void FnPlSql(const TCall& call) {
    std::vector<std::string> name;
    const std::string dotted = call.Text(0);
    std::size_t start = 0;
    for (std::size_t dot = dotted.find('.'); dot != std::string::npos;
         dot = dotted.find('.', start)) {
        name.push_back(dotted.substr(start, dot - start));
        start = dot + 1;
    }
    name.push_back(dotted.substr(start));
    std::vector<TOracleValue> arguments;
    for (int i = 1; i < call.Count(); ++i) {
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
        const TOracleDate date = result.AsDate();
        call.ResultDate(
            TDateTime{date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second, 0});
    } else {
        call.ResultText(result.AsText());
    }
}

}  // namespace functions

TOracleValue TFunctionSession::CallStoredFunction(const std::vector<std::string>& name,
                                                  const std::vector<TOracleValue>& arguments) {
    (void)arguments;
    throw OraError(3001, "unimplemented feature: calling the PL/SQL function " + name.back() +
                             " from SQL is not supported here");
}

namespace {

using namespace functions;

using TFunctionBody = void (*)(const TCall&);

struct TRegistration {
    TFunctionBody Body;
    TFunctionSession* Session;
};

void Trampoline(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* registration = static_cast<const TRegistration*>(sqlite3_user_data(context));
    try {
        registration->Body(TCall(context, argc, argv, registration->Session));
    } catch (const TFunctionError& error) {
        const std::string utf8 = ToUtf8(error.Message);
        sqlite3_result_error(context, utf8.c_str(), static_cast<int>(utf8.size()));
    } catch (const EOracleError& error) {
        const std::string utf8 = ToUtf8(error.what());
        sqlite3_result_error(context, utf8.c_str(), static_cast<int>(utf8.size()));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// ---- The table ----

struct TScalar {
    std::string_view SqlName;
    int Args;  // -1: any number
    bool Deterministic;
    TFunctionBody Body;
};

constexpr TScalar kScalars[] = {
    {"NVL", 2, true, FnNvl},
    {"NVL2", 3, true, FnNvl2},
    {"DECODE", -1, true, FnDecode},
    {"GREATEST", -1, true, FnGreatest},
    {"LEAST", -1, true, FnLeast},
    {"QM_SYSDATE", 0, false, FnSysdate},
    {"QM_SYSTIMESTAMP", 0, false, FnSystimestamp},
    {"QM_USER", 0, false, FnUser},
    {"QM_UID", 0, false, FnUid},
    {"QM_SID", 0, false, FnSid},
    {"USERENV", 1, false, FnUserenv},
    {"SYS_CONTEXT", -1, false, FnSysContext},
    {"TO_CHAR", -1, false, FnToChar},
    {"TO_NCHAR", -1, false, FnToChar},
    {"TO_DATE", -1, false, FnToDate},
    {"TO_TIMESTAMP", -1, false, FnToTimestamp},
    {"TO_NUMBER", -1, true, FnToNumber},
    {"TO_CLOB", 1, true, FnToText},
    {"TO_NCLOB", 1, true, FnToText},
    {"UPPER", 1, true, FnUpper},
    {"LOWER", 1, true, FnLower},
    {"NLS_UPPER", -1, true, FnUpper},
    {"NLS_LOWER", -1, true, FnLower},
    {"INITCAP", 1, true, FnInitcap},
    {"LENGTH", 1, true, FnLength},
    {"LENGTHB", 1, true, FnLengthb},
    {"SUBSTR", -1, true, FnSubstr},
    {"INSTR", -1, true, FnInstr},
    {"LPAD", -1, true, FnLpad},
    {"RPAD", -1, true, FnRpad},
    {"LTRIM", -1, true, FnLtrim},
    {"RTRIM", -1, true, FnRtrim},
    {"QM_TRIM", -1, true, FnTrim},
    {"REPLACE", -1, true, FnReplace},
    {"TRANSLATE", 3, true, FnTranslate},
    {"QM_CONCAT", -1, true, FnConcat},
    {"CHR", 1, true, FnChr},
    {"ASCII", 1, true, FnAscii},
    {"TRUNC", -1, true, FnTrunc},
    {"ROUND", -1, true, FnRound},
    {"MOD", 2, true, FnMod},
    {"REMAINDER", 2, true, FnRemainder},
    {"SIGN", 1, true, FnSign},
    {"ABS", 1, true, FnAbs},
    {"CEIL", 1, true, FnCeil},
    {"FLOOR", 1, true, FnFloor},
    {"POWER", 2, true, FnPower},
    {"SQRT", 1, true, FnSqrt},
    {"EXP", 1, true, FnExp},
    {"LN", 1, true, FnLn},
    {"LOG", 2, true, FnLog},
    {"BITAND", 2, true, FnBitand},
    {"ADD_MONTHS", 2, true, FnAddMonths},
    {"MONTHS_BETWEEN", 2, true, FnMonthsBetween},
    {"LAST_DAY", 1, true, FnLastDay},
    {"NEXT_DAY", 2, true, FnNextDay},
    {"QM_EXTRACT", 2, true, FnExtract},
    {"QM_ADD", 2, true, FnAdd},
    {"QM_SUBTRACT", 2, true, FnSubtract},
    {"QM_DIVIDE", 2, true, FnDivide},
    {"QM_COLUMN_VALUE", 2, false, FnColumnValue},
    {"QM_NLS_PARAMETER", 1, false, FnNlsParameter},
    {"QM_CONTINUE", 0, false, FnContinue},
    {"QM_CAST", 2, false, FnCast},
    {"QM_NEXTVAL", 2, false, FnNextval},
    {"QM_CURRVAL", 2, false, FnCurrval},
    {"QM_CONNECT_CHECK", 3, true, FnConnectCheck},
    {"QM_PLSQL", -1, false, FnPlSql},
    {"SYS_GUID", 0, false, FnSysGuid},
    {"RAWTOHEX", 1, true, FnRawToHex},
    {"EMPTY_CLOB", 0, true, FnEmptyLob},
    {"EMPTY_BLOB", 0, true, FnEmptyLob},
    {"VSIZE", 1, true, FnVsize},
    {"REGEXP_LIKE", -1, true, FnRegexpLike},
    {"REGEXP_REPLACE", -1, true, FnRegexpReplace},
    {"REGEXP_SUBSTR", -1, true, FnRegexpSubstr},
    {"REGEXP_INSTR", -1, true, FnRegexpInstr},
    {"REGEXP_COUNT", -1, true, FnRegexpCount},
};

constexpr TSqlFunctionInfo kFunctions[] = {
    // Oracle name, SQLite name, arguments, aggregate, window only, result
    {"NVL", "NVL", 2, 2, false, false, TTypeHint::Unknown},
    {"NVL2", "NVL2", 3, 3, false, false, TTypeHint::Unknown},
    {"DECODE", "DECODE", 3, 255, false, false, TTypeHint::Unknown},
    {"COALESCE", "COALESCE", 2, 255, false, false, TTypeHint::Unknown},
    {"NULLIF", "NULLIF", 2, 2, false, false, TTypeHint::Unknown},
    {"GREATEST", "GREATEST", 1, 255, false, false, TTypeHint::Unknown},
    {"LEAST", "LEAST", 1, 255, false, false, TTypeHint::Unknown},
    {"USERENV", "USERENV", 1, 1, false, false, TTypeHint::Unknown},
    {"SYS_CONTEXT", "SYS_CONTEXT", 2, 3, false, false, TTypeHint::String},
    {"TO_CHAR", "TO_CHAR", 1, 3, false, false, TTypeHint::String},
    {"TO_NCHAR", "TO_NCHAR", 1, 3, false, false, TTypeHint::String},
    {"TO_DATE", "TO_DATE", 1, 3, false, false, TTypeHint::Date},
    {"TO_TIMESTAMP", "TO_TIMESTAMP", 1, 3, false, false, TTypeHint::Date},
    {"TO_NUMBER", "TO_NUMBER", 1, 3, false, false, TTypeHint::Number},
    {"TO_CLOB", "TO_CLOB", 1, 1, false, false, TTypeHint::String},
    {"TO_NCLOB", "TO_NCLOB", 1, 1, false, false, TTypeHint::String},
    {"UPPER", "UPPER", 1, 1, false, false, TTypeHint::String},
    {"LOWER", "LOWER", 1, 1, false, false, TTypeHint::String},
    {"NLS_UPPER", "NLS_UPPER", 1, 2, false, false, TTypeHint::String},
    {"NLS_LOWER", "NLS_LOWER", 1, 2, false, false, TTypeHint::String},
    {"INITCAP", "INITCAP", 1, 1, false, false, TTypeHint::String},
    {"LENGTH", "LENGTH", 1, 1, false, false, TTypeHint::Number},
    {"LENGTHB", "LENGTHB", 1, 1, false, false, TTypeHint::Number},
    {"SUBSTR", "SUBSTR", 2, 3, false, false, TTypeHint::String},
    {"SUBSTRB", "SUBSTR", 2, 3, false, false, TTypeHint::String},
    {"INSTR", "INSTR", 2, 4, false, false, TTypeHint::Number},
    {"INSTRB", "INSTR", 2, 4, false, false, TTypeHint::Number},
    {"LPAD", "LPAD", 2, 3, false, false, TTypeHint::String},
    {"RPAD", "RPAD", 2, 3, false, false, TTypeHint::String},
    {"LTRIM", "LTRIM", 1, 2, false, false, TTypeHint::String},
    {"RTRIM", "RTRIM", 1, 2, false, false, TTypeHint::String},
    {"REPLACE", "REPLACE", 2, 3, false, false, TTypeHint::String},
    {"TRANSLATE", "TRANSLATE", 3, 3, false, false, TTypeHint::String},
    {"CONCAT", "QM_CONCAT", 2, 2, false, false, TTypeHint::String},
    {"CHR", "CHR", 1, 1, false, false, TTypeHint::String},
    {"ASCII", "ASCII", 1, 1, false, false, TTypeHint::Number},
    {"TRUNC", "TRUNC", 1, 2, false, false, TTypeHint::Unknown},
    {"ROUND", "ROUND", 1, 2, false, false, TTypeHint::Unknown},
    {"MOD", "MOD", 2, 2, false, false, TTypeHint::Number},
    {"REMAINDER", "REMAINDER", 2, 2, false, false, TTypeHint::Number},
    {"SIGN", "SIGN", 1, 1, false, false, TTypeHint::Number},
    {"ABS", "ABS", 1, 1, false, false, TTypeHint::Number},
    {"CEIL", "CEIL", 1, 1, false, false, TTypeHint::Number},
    {"FLOOR", "FLOOR", 1, 1, false, false, TTypeHint::Number},
    {"POWER", "POWER", 2, 2, false, false, TTypeHint::Number},
    {"SQRT", "SQRT", 1, 1, false, false, TTypeHint::Number},
    {"EXP", "EXP", 1, 1, false, false, TTypeHint::Number},
    {"LN", "LN", 1, 1, false, false, TTypeHint::Number},
    {"LOG", "LOG", 2, 2, false, false, TTypeHint::Number},
    {"SIN", "SIN", 1, 1, false, false, TTypeHint::Number},
    {"COS", "COS", 1, 1, false, false, TTypeHint::Number},
    {"TAN", "TAN", 1, 1, false, false, TTypeHint::Number},
    {"BITAND", "BITAND", 2, 2, false, false, TTypeHint::Number},
    {"ADD_MONTHS", "ADD_MONTHS", 2, 2, false, false, TTypeHint::Date},
    {"MONTHS_BETWEEN", "MONTHS_BETWEEN", 2, 2, false, false, TTypeHint::Number},
    {"LAST_DAY", "LAST_DAY", 1, 1, false, false, TTypeHint::Date},
    {"NEXT_DAY", "NEXT_DAY", 2, 2, false, false, TTypeHint::Date},
    {"SYS_GUID", "SYS_GUID", 0, 0, false, false, TTypeHint::String},
    {"RAWTOHEX", "RAWTOHEX", 1, 1, false, false, TTypeHint::String},
    {"EMPTY_CLOB", "EMPTY_CLOB", 0, 0, false, false, TTypeHint::String},
    {"EMPTY_BLOB", "EMPTY_BLOB", 0, 0, false, false, TTypeHint::String},
    {"VSIZE", "VSIZE", 1, 1, false, false, TTypeHint::Number},
    {"SOUNDEX", "SOUNDEX", 1, 1, false, false, TTypeHint::String},
    {"REGEXP_LIKE", "REGEXP_LIKE", 2, 3, false, false, TTypeHint::Number},
    {"REGEXP_REPLACE", "REGEXP_REPLACE", 2, 6, false, false, TTypeHint::String},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR", 2, 6, false, false, TTypeHint::String},
    {"REGEXP_INSTR", "REGEXP_INSTR", 2, 7, false, false, TTypeHint::Number},
    {"REGEXP_COUNT", "REGEXP_COUNT", 2, 4, false, false, TTypeHint::Number},
    // Aggregates.
    {"COUNT", "COUNT", 1, 1, true, false, TTypeHint::Number},
    {"SUM", "SUM", 1, 1, true, false, TTypeHint::Number},
    {"AVG", "AVG", 1, 1, true, false, TTypeHint::Number},
    {"MIN", "MIN", 1, 1, true, false, TTypeHint::Unknown},
    {"MAX", "MAX", 1, 1, true, false, TTypeHint::Unknown},
    {"STDDEV", "STDDEV", 1, 1, true, false, TTypeHint::Number},
    {"VARIANCE", "VARIANCE", 1, 1, true, false, TTypeHint::Number},
    {"MEDIAN", "MEDIAN", 1, 1, true, false, TTypeHint::Number},
    {"LISTAGG", "QM_LISTAGG", 1, 2, true, false, TTypeHint::String},
    // Analytic functions.
    {"ROW_NUMBER", "ROW_NUMBER", 0, 0, false, true, TTypeHint::Number},
    {"RANK", "RANK", 0, 0, false, true, TTypeHint::Number},
    {"DENSE_RANK", "DENSE_RANK", 0, 0, false, true, TTypeHint::Number},
    {"PERCENT_RANK", "PERCENT_RANK", 0, 0, false, true, TTypeHint::Number},
    {"CUME_DIST", "CUME_DIST", 0, 0, false, true, TTypeHint::Number},
    {"NTILE", "NTILE", 1, 1, false, true, TTypeHint::Number},
    {"LAG", "LAG", 1, 3, false, true, TTypeHint::Unknown},
    {"LEAD", "LEAD", 1, 3, false, true, TTypeHint::Unknown},
    {"FIRST_VALUE", "FIRST_VALUE", 1, 1, false, true, TTypeHint::Unknown},
    {"LAST_VALUE", "LAST_VALUE", 1, 1, false, true, TTypeHint::Unknown},
    {"NTH_VALUE", "NTH_VALUE", 2, 2, false, true, TTypeHint::Unknown},
};

void DestroyRegistration(void* data) {
    delete static_cast<TRegistration*>(data);
}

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
    const auto* session = static_cast<const TFunctionSession*>(data);
    auto stored = [session](std::string_view text) -> std::string {
        if (ParseStoredDate(text)) {
            return std::string(text);
        }
        const TNlsSettings& nls = session->Nls();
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

const TSqlFunctionInfo* FindSqlFunction(std::string_view oracleName) {
    for (const TSqlFunctionInfo& info : kFunctions) {
        if (info.OracleName == oracleName) {
            return &info;
        }
    }
    return nullptr;
}

bool CallsNoStatement(std::string_view sqlName) {
    // Not deterministic, yet only conversions by the session's settings.
    if (sqlName == "QM_COLUMN_VALUE" || sqlName == "QM_CAST") {
        return true;
    }
    for (const TScalar& scalar : kScalars) {
        if (scalar.SqlName == sqlName) {
            return scalar.Deterministic;
        }
    }
    return false;
}

void RegisterSqlFunctions(sqlite3* db, TFunctionSession* session) {
    for (const TScalar& scalar : kScalars) {
        auto* registration = new TRegistration{scalar.Body, session};
        const int flags = SQLITE_UTF8 | (scalar.Deterministic ? SQLITE_DETERMINISTIC : 0);
        const std::string name(scalar.SqlName);
        CheckRegistration(
            db, sqlite3_create_function_v2(db, name.c_str(), scalar.Args, flags, registration,
                                           Trampoline, nullptr, nullptr, DestroyRegistration));
    }
    RegisterAggregates(db);
    CheckRegistration(db, sqlite3_create_collation(db, std::string(kBlankPaddedCollation).c_str(),
                                                   SQLITE_UTF8, nullptr, CompareBlankPadded));
    CheckRegistration(db, sqlite3_create_collation(db, std::string(kDateCollation).c_str(),
                                                   SQLITE_UTF8, session, CompareDates));
}

std::string ColumnValueDescriptor(const std::string& owner, const std::string& table,
                                  const TColumnDefinition& column) {
    return QuotedName(owner, table) + "." + QuotedName(column.Name) + "|" +
           column.Type.SqliteType();
}

}  // namespace quillmark::sandbox
