// Number and date functions, conversions (TO_CHAR, TO_DATE, TO_NUMBER) and
// the arithmetic operators with Oracle's date rules.
#include "oracle/sandbox/functions/FunctionRegistry.h"
#include "oracle/sandbox/functions/SqlFunctionCall.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "oracle/sandbox/types/NumberFormat.h"

namespace quillmark::sandbox::functions {

// ---- Conversion ----

void FnToChar(const TCall& call) {
    // A NULL format counts as no format, so TO_CHAR(x, NULL) takes the same paths as TO_CHAR(x).
    const bool hasFormat = call.Count() > 1 && !call.IsNull(1);
    // A value that reads as a date takes the date paths; only other values reach the number
    // formatting below.
    if (auto date = call.Date(0)) {
        if (!hasFormat) {
            // A stored timestamp has a fraction after the seconds.
            call.ResultText(call.DateText(*date, call.Text(0).size() > 19));
            return;
        }
        call.ResultText(FormatDateTime(*date, call.Text(1)));
        return;
    }
    if (hasFormat) {
        // Number formatting uses the session's NLS decimal and group characters, so the same
        // format can give different text in different sessions.
        const TNlsSettings& nls = call.Session().Nls();
        call.ResultText(
            FormatNumber(call.Decimal(0), call.Text(1), nls.DecimalChar, nls.GroupChar));
        return;
    }
    // Without a format, a number and any other non-date value both come back as their text
    // unchanged.
    if (call.IsNumber(0)) {
        call.ResultText(call.Text(0));
        return;
    }
    call.ResultText(call.Text(0));
}

void FnToDate(const TCall& call) {
    // Without a format, or with a NULL one, the text is read by the default date rules; the false
    // asks TextAsDate for a DATE rather than a timestamp.
    if (call.Count() < 2 || call.IsNull(1)) {
        TDateTime value = call.TextAsDate(0, false);
        // DATE keeps whole seconds, so any fraction the text carried is dropped on both paths.
        value.Nanosecond = 0;
        call.ResultDate(value);
        return;
    }
    // ParseDateTime also receives the statement's time alongside the text and the format.
    TDateTime value = ParseDateTime(call.Text(0), call.Text(1), call.Session().StatementTime());
    value.Nanosecond = 0;
    call.ResultDate(value);
}

void FnToTimestamp(const TCall& call) {
    if (call.Count() < 2 || call.IsNull(1)) {
        // Unlike TO_DATE, the fraction is kept, and ResultDate is given precision 6.
        call.ResultDate(call.TextAsDate(0, true), 6);
        return;
    }
    call.ResultDate(ParseDateTime(call.Text(0), call.Text(1), call.Session().StatementTime()), 6);
}

void FnToNumber(const TCall& call) {
    // With a format, the text is read by ParseNumber using the session's decimal and group
    // characters.
    if (call.Count() > 1 && !call.IsNull(1)) {
        const TNlsSettings& nls = call.Session().Nls();
        call.ResultNumber(ParseNumber(call.Text(0), call.Text(1), nls.DecimalChar, nls.GroupChar));
        return;
    }
    // Text without a format is parsed as a decimal. A value that the decimal cannot hold exactly
    // raises InexactNumberError instead of being rounded silently; other input types go through a
    // double.
    if (call.Type(0) == SQLITE_TEXT) {
        TDecimalNumber number;
        call.NumberText(0, number);
        if (!number.IsExact()) {
            throw InexactNumberError(number.ToText());
        }
        call.ResultDecimal(number);
        return;
    }
    call.ResultNumber(call.Number(0));
}

void FnToText(const TCall& call) {
    call.ResultText(call.Text(0));
}

// ---- Numbers and dates ----

// The places of ROUND(n, places) and TRUNC(n, places): 0 when not given;
// beyond Oracle's range of digits they change nothing or give zero.
int PlacesOf(const TCall& call) {
    // A missing or NULL places argument gives 0. The clamp keeps huge counts in int range: for
    // example, TRUNC(n, 1000) behaves as TRUNC(n, 400).
    const int64_t places = call.Count() > 1 && !call.IsNull(1) ? call.Integer(1) : 0;
    return static_cast<int>(std::clamp<int64_t>(places, -400, 400));
}

void FnTrunc(const TCall& call) {
    if (auto date = call.Date(0)) {
        // A date is tested first, so TruncateDate never sees a number. A missing or NULL unit
        // defaults to "DD", which cuts to the day.
        const std::string unit = call.Count() > 1 && !call.IsNull(1) ? call.Text(1) : "DD";
        call.ResultDate(TruncateDate(*date, unit));
        return;
    }
    TDecimalNumber number = call.Decimal(0);
    // Truncate cuts digits toward zero, while ROUND below rounds them. Both work in decimal, so
    // they avoid binary float error.
    Truncate(number, PlacesOf(call));
    call.ResultDecimal(number);
}

void FnRound(const TCall& call) {
    if (auto date = call.Date(0)) {
        const std::string unit = call.Count() > 1 && !call.IsNull(1) ? call.Text(1) : "DD";
        call.ResultDate(RoundDate(*date, unit));
        return;
    }
    TDecimalNumber number = call.Decimal(0);
    number.Round(PlacesOf(call));
    call.ResultDecimal(number);
}

void FnMod(const TCall& call) {
    // Two integers take the integer path, where a zero divisor returns the dividend: MOD(7, 0) is
    // 7. C++ % truncates toward zero, so the sign follows the dividend: MOD(-7, 3) is -1. Other
    // values go to the decimal Remainder.
    if (call.IsInteger(0) && call.IsInteger(1)) {
        const int64_t a = call.Integer(0);
        const int64_t b = call.Integer(1);
        call.ResultInteger(b == 0 ? a : a % b);
        return;
    }
    call.ResultDecimal(Remainder(call.Decimal(0), call.Decimal(1)));
}

void FnRemainder(const TCall& call) {
    const double a = call.Number(0);
    const double b = call.Number(1);
    // A zero divisor fails with ORA-01476 before any division is made.
    if (b == 0) {
        Fail(1476, "divisor is equal to zero");
    }
    // The quotient is rounded to the nearest integer, not truncated. For REMAINDER(11, 4), 11 / 4
    // = 2.75 rounds to 3, which gives 11 - 12 = -1, where MOD gives 3.
    call.ResultNumber(a - b * std::nearbyint(a / b));
}

void FnSign(const TCall& call) {
    const double value = call.Number(0);
    call.ResultInteger(value > 0 ? 1 : (value < 0 ? -1 : 0));
}

void FnAbs(const TCall& call) {
    call.ResultNumber(std::fabs(call.Number(0)));
}

void FnCeil(const TCall& call) {
    call.ResultNumber(std::ceil(call.Number(0)));
}

void FnFloor(const TCall& call) {
    call.ResultNumber(std::floor(call.Number(0)));
}

void FnPower(const TCall& call) {
    call.ResultNumber(std::pow(call.Number(0), call.Number(1)));
}

void FnSqrt(const TCall& call) {
    const double value = call.Number(0);
    // Zero is accepted and gives 0; only negatives fail.
    if (value < 0) {
        Fail(1428, "argument '" + NumberToText(value) + "' is out of range");
    }
    call.ResultNumber(std::sqrt(value));
}

void FnExp(const TCall& call) {
    call.ResultNumber(std::exp(call.Number(0)));
}

void FnLn(const TCall& call) {
    const double value = call.Number(0);
    if (value <= 0) {
        Fail(1428, "argument '" + NumberToText(value) + "' is out of range");
    }
    call.ResultNumber(std::log(value));
}

void FnLog(const TCall& call) {
    const double base = call.Number(0);
    const double value = call.Number(1);
    // Base 1 is refused because log(1) = 0 would be the divisor. The message names the value when
    // the value is out of range, and the base otherwise. LOG(2, 8) gives 3.
    if (base <= 0 || base == 1 || value <= 0) {
        Fail(1428, "argument '" + NumberToText(value <= 0 ? value : base) + "' is out of range");
    }
    call.ResultNumber(std::log(value) / std::log(base));
}

void FnBitand(const TCall& call) {
    // Both operands are read as 64-bit integers and combined bit by bit.
    call.ResultInteger(call.Integer(0) & call.Integer(1));
}

void FnAddMonths(const TCall& call) {
    // The month count is narrowed to int before AddMonths applies it.
    call.ResultDate(AddMonths(call.RequireDate(0), static_cast<int>(call.Integer(1))));
}

void FnMonthsBetween(const TCall& call) {
    const TDateTime a = call.RequireDate(0);
    const TDateTime b = call.RequireDate(1);
    // Whole months come from the year and month fields only; days and time add a fraction only
    // when the test below does not apply.
    const double months = (a.Year - b.Year) * 12.0 + (a.Month - b.Month);
    const bool bothLast =
        a.Day == DaysInMonth(a.Year, a.Month) && b.Day == DaysInMonth(b.Year, b.Month);
    // The result is a whole number when both dates fall on the same day of the month, or when both
    // are the last day of their months. Otherwise the day and time difference is divided by a
    // 31-day month. For example, the 15th at noon minus the 10th of the previous month at midnight
    // gives 1 + (5 + 43200/86400) / 31 ≈ 1.1774.
    if (a.Day == b.Day || bothLast) {
        call.ResultNumber(months);
        return;
    }
    const double secondsA = a.Hour * 3600.0 + a.Minute * 60.0 + a.Second;
    const double secondsB = b.Hour * 3600.0 + b.Minute * 60.0 + b.Second;
    call.ResultNumber(months + ((a.Day - b.Day) + (secondsA - secondsB) / 86400.0) / 31.0);
}

void FnLastDay(const TCall& call) {
    TDateTime value = call.RequireDate(0);
    // Only the day changes, so the time of day passes through.
    value.Day = DaysInMonth(value.Year, value.Month);
    call.ResultDate(value);
}

void FnNextDay(const TCall& call) {
    static constexpr std::string_view kDays[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                 "THURSDAY", "FRIDAY", "SATURDAY"};
    const TDateTime value = call.RequireDate(0);
    // The name is trimmed and upper-cased, then matched as a prefix of at least two letters. Two
    // letters already tell all seven days apart, so at most one entry matches, and a single letter
    // fails with ORA-01846.
    const std::string name = ascii::Upper(ascii::Trim(call.Text(1)));
    int wanted = -1;
    for (int i = 0; i < 7; ++i) {
        if (name.size() >= 2 && kDays[i].substr(0, name.size()) == name) {
            wanted = i;
        }
    }
    if (wanted < 0) {
        Fail(1846, "not a valid day of the week");
    }
    const int64_t days = DaysFromCivil(value.Year, value.Month, value.Day);
    // This formula makes day number 0 fall on index 4, THURSDAY in kDays. The added 7 keeps the
    // remainder non-negative for day numbers below zero.
    const int weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    int ahead = (wanted - weekday + 7) % 7;
    // A date that is already on the wanted weekday moves a full week ahead, so NEXT_DAY never
    // returns its own date.
    if (ahead == 0) {
        ahead = 7;
    }
    TDateTime result = value;
    // Only the year, month and day are replaced, so the time of day is kept.
    CivilFromDays(days + ahead, result.Year, result.Month, result.Day);
    call.ResultDate(result);
}

// QM_EXTRACT(field, value)
void FnExtract(const TCall& call) {
    // The field is compared exactly, so it must arrive in upper case. SECOND adds the fraction of
    // a second; the other fields are whole integers.
    const std::string field = call.Text(0);
    const TDateTime value = call.RequireDate(1);
    if (field == "YEAR") {
        call.ResultInteger(value.Year);
    } else if (field == "MONTH") {
        call.ResultInteger(value.Month);
    } else if (field == "DAY") {
        call.ResultInteger(value.Day);
    } else if (field == "HOUR") {
        call.ResultInteger(value.Hour);
    } else if (field == "MINUTE") {
        call.ResultInteger(value.Minute);
    } else if (field == "SECOND") {
        call.ResultNumber(value.Second + value.Nanosecond / 1e9);
    } else {
        Fail(30076, "invalid extract field for extract source");
    }
}

// ---- Operators ----

// A + B (Sign 1) or A - B (Sign -1) of two stored numbers of at most 18
// places by the short decimal fast path; false when it does not apply.
bool AddShortNumbers(const TCall& call, int sign) {
    const auto a = call.ShortDecimal(0);
    // Each step runs only when the one before it gave a value. A non-short operand, a sum that
    // does not fit, or a sum with no stored form all end in false with no result set, which leaves
    // the caller to use the full decimal path.
    const auto b = a ? call.ShortDecimal(1) : std::nullopt;
    const auto sum = b ? AddShort(*a, *b, sign) : std::nullopt;
    const auto stored = sum ? StoredNumberOf(*sum) : std::nullopt;
    if (stored) {
        call.ResultStored(*stored);
    }
    return stored.has_value();
}

// Date arithmetic: date + days, days + date, date - days, date - date.
// A long chain of one additive operator (generated SQL: a + b + c + ...),
// taken in one call so that it does not nest as deep as it is long. It folds
// from the left, as the nested calls would; a date may only come first.
void FnAdditiveChain(const TCall& call, bool subtract) {
    // Every operand after the first is checked before any work is done, so a misplaced date fails
    // at once, not partway through the fold.
    for (int i = 1; i < call.Count(); ++i) {
        if (call.Date(i)) {
            Fail(3001, "unimplemented feature: a date after the first operand of a long chain of " +
                           std::string(subtract ? "-" : "+") + " is not supported by the sandbox");
        }
    }
    if (const auto first = call.Date(0)) {
        TDateTime date = *first;
        for (int i = 1; i < call.Count(); ++i) {
            const double days = call.Number(i);
            // The day counts may carry fractions of a day, for example +0.5 for twelve hours. They
            // are applied one at a time through the day number, as separate nested calls would be.
            date = DayNumberToDate(DateToDayNumber(date) + (subtract ? -days : days));
        }
        call.ResultDate(date);
        return;
    }
    TDecimalNumber result = call.Decimal(0);
    for (int i = 1; i < call.Count(); ++i) {
        // Subtraction folds to the left: a - b - c is computed as (a - b) - c.
        result = subtract ? Subtract(result, call.Decimal(i)) : Add(result, call.Decimal(i));
    }
    call.ResultDecimal(result);
}

void FnAdd(const TCall& call) {
    if (call.Count() > 2) {
        FnAdditiveChain(call, false);
        return;
    }
    const auto a = call.Date(0);
    const auto b = call.Date(1);
    // date + date is refused. date + n and n + date both add n days, whichever side the date is
    // on.
    if (a && b) {
        Fail(975, "date + date not allowed");
    }
    if (a || b) {
        const TDateTime date = a ? *a : *b;
        const double days = call.Number(a ? 1 : 0);
        call.ResultDate(DayNumberToDate(DateToDayNumber(date) + days));
        return;
    }
    // The exact integer sum is used unless it overflows. INT64_MAX + 1, for example, falls through
    // to the short and full decimal paths.
    if (call.IsInteger(0) && call.IsInteger(1)) {
        int64_t sum = 0;
        if (!__builtin_add_overflow(call.Integer(0), call.Integer(1), &sum)) {
            call.ResultInteger(sum);
            return;
        }
    }
    if (!AddShortNumbers(call, 1)) {
        call.ResultDecimal(Add(call.Decimal(0), call.Decimal(1)));
    }
}

void FnSubtract(const TCall& call) {
    if (call.Count() > 2) {
        FnAdditiveChain(call, true);
        return;
    }
    const auto a = call.Date(0);
    const auto b = call.Date(1);
    if (a && b) {
        // date - date gives the difference in days, with fractions for time: noon minus midnight
        // of the same day is 0.5.
        call.ResultNumber(DateToDayNumber(*a) - DateToDayNumber(*b));
        return;
    }
    if (a) {
        call.ResultDate(DayNumberToDate(DateToDayNumber(*a) - call.Number(1)));
        return;
    }
    // A number minus a date is refused; only the date side may come first.
    if (b) {
        Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
    }
    if (call.IsInteger(0) && call.IsInteger(1)) {
        int64_t difference = 0;
        // As in FnAdd, an overflowing difference falls through to the decimal paths instead of
        // wrapping.
        if (!__builtin_sub_overflow(call.Integer(0), call.Integer(1), &difference)) {
            call.ResultInteger(difference);
            return;
        }
    }
    if (!AddShortNumbers(call, -1)) {
        call.ResultDecimal(Subtract(call.Decimal(0), call.Decimal(1)));
    }
}

// Dates take no part in multiplication and division.
void RequireNoDates(const TCall& call) {
    for (int i = 0; i < 2; ++i) {
        if (call.Date(i)) {
            Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
        }
    }
}

void FnMultiply(const TCall& call) {
    if (call.IsInteger(0) && call.IsInteger(1)) {
        int64_t product = 0;
        // An overflowing integer product falls through to the short decimal product and then to
        // the full decimal product.
        if (!__builtin_mul_overflow(call.Integer(0), call.Integer(1), &product)) {
            call.ResultInteger(product);
            return;
        }
    }
    const auto a = call.ShortDecimal(0);
    const auto b = a ? call.ShortDecimal(1) : std::nullopt;
    const auto product = b ? MultiplyShort(*a, *b) : std::nullopt;
    if (const auto stored = product ? StoredNumberOf(*product) : std::nullopt) {
        call.ResultStored(*stored);
        return;
    }
    // Dates are checked only after both fast paths have declined.
    RequireNoDates(call);
    call.ResultDecimal(Multiply(call.Decimal(0), call.Decimal(1)));
}

void FnDivide(const TCall& call) {
    if (call.IsInteger(0) && call.IsInteger(1)) {
        const int64_t divisor = call.Integer(1);
        // The integer path applies only to exact division: 6 / 3 gives 2, while 7 / 2 goes to the
        // decimal path for 3.5. The divisor -1 is sent to the decimal path because INT64_MIN / -1
        // overflows, and a zero divisor is left to Divide.
        if (divisor != 0 && divisor != -1 && call.Integer(0) % divisor == 0) {
            call.ResultInteger(call.Integer(0) / divisor);
            return;
        }
    }
    RequireNoDates(call);
    call.ResultDecimal(Divide(call.Decimal(0), call.Decimal(1)));
}

std::span<const TFunctionRegistration> NumberDateFunctions() {
    using enum TTypeHint;
    // The conversions read the session's NLS settings.
    constexpr TPurity kSession = TPurity::Session;
    // The two numbers after each name are the least and most argument counts. TRUNC and ROUND have
    // the hint Unknown because they return a date or a number depending on the input. The operator
    // entries accept up to kMaxChainOperands arguments, which lets FnAdd and FnSubtract take whole
    // chains.
    static constexpr TFunctionRegistration kTable[] = {
        // Conversions.
        Scalar("TO_CHAR", 1, 3, String, FnToChar, NullAt(0), kSession),
        Scalar("TO_NCHAR", 1, 3, String, FnToChar, NullAt(0), kSession),
        Scalar("TO_DATE", 1, 3, Date, FnToDate, NullAt(0), kSession),
        Scalar("TO_TIMESTAMP", 1, 3, Date, FnToTimestamp, NullAt(0), kSession),
        Scalar("TO_NUMBER", 1, 3, Number, FnToNumber, NullAt(0)),
        Scalar("TO_CLOB", 1, 1, String, FnToText, NullAt(0)),
        Scalar("TO_NCLOB", 1, 1, String, FnToText, NullAt(0)),
        // Numbers.
        Scalar("TRUNC", 1, 2, Unknown, FnTrunc, NullAt(0)),
        Scalar("ROUND", 1, 2, Unknown, FnRound, NullAt(0)),
        Scalar("MOD", 2, 2, Number, FnMod, kAnyNull),
        Scalar("REMAINDER", 2, 2, Number, FnRemainder, kAnyNull),
        Scalar("SIGN", 1, 1, Number, FnSign, NullAt(0)),
        Scalar("ABS", 1, 1, Number, FnAbs, NullAt(0)),
        Scalar("CEIL", 1, 1, Number, FnCeil, NullAt(0)),
        Scalar("FLOOR", 1, 1, Number, FnFloor, NullAt(0)),
        Scalar("POWER", 2, 2, Number, FnPower, kAnyNull),
        Scalar("SQRT", 1, 1, Number, FnSqrt, NullAt(0)),
        Scalar("EXP", 1, 1, Number, FnExp, NullAt(0)),
        Scalar("LN", 1, 1, Number, FnLn, NullAt(0)),
        Scalar("LOG", 2, 2, Number, FnLog, kAnyNull),
        Alias("SIN", "SIN", 1, 1, Number),
        Alias("COS", "COS", 1, 1, Number),
        Alias("TAN", "TAN", 1, 1, Number),
        Scalar("BITAND", 2, 2, Number, FnBitand, kAnyNull),
        // Dates.
        Scalar("ADD_MONTHS", 2, 2, Date, FnAddMonths, kAnyNull),
        Scalar("MONTHS_BETWEEN", 2, 2, Number, FnMonthsBetween, kAnyNull),
        Scalar("LAST_DAY", 1, 1, Date, FnLastDay, NullAt(0)),
        Scalar("NEXT_DAY", 2, 2, Date, FnNextDay, kAnyNull),
        // EXTRACT(field FROM value) as QM_EXTRACT(field, value).
        Internal("QM_EXTRACT", 2, 2, FnExtract, NullAt(1)),
        // The operators with Oracle's date arithmetic and division.
        Internal("QM_ADD", 2, kMaxChainOperands, FnAdd, kAnyNull),
        Internal("QM_SUBTRACT", 2, kMaxChainOperands, FnSubtract, kAnyNull),
        Internal("QM_MULTIPLY", 2, 2, FnMultiply, kAnyNull),
        Internal("QM_DIVIDE", 2, 2, FnDivide, kAnyNull),
    };
    return kTable;
}

}  // namespace quillmark::sandbox::functions
