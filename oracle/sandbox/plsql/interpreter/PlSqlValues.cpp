/*
 * Converts, compares and computes with TOracleValue under PL/SQL rules. ValueText renders any
 * value as text, ValueNumber parses text into a number, and ConvertTo coerces a value into a
 * declared PL/SQL type, enforcing length, precision and scale. CompareValues picks a numeric, date
 * or text ordering based on the operands, and DecimalArithmetic computes in decimal rather than
 * double. Numbers are held as int64 when whole and small, otherwise as double. Booleans are the
 * integers 1 and 0, and empty text converts to null.
 */
#include "oracle/sandbox/plsql/interpreter/PlSqlValues.h"

#include <cmath>
#include <stdexcept>

#include "oracle/LobLocator.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/DecimalArithmetic.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox::plsql {

namespace {

TDateTime ToDateTime(const TOracleDate& date) {
    // The fractional-second field is set to 0, so no fraction survives the round trip through
    // TDateTime.
    return TDateTime{date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second, 0};
}

TOracleDate ToOracleDate(const TDateTime& value) {
    return TOracleDate{value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second};
}

double NumberOf(const TOracleValue& value) {
    // Integer values are widened to double, so magnitudes above 2^53 may lose precision.
    return value.IsInteger() ? static_cast<double>(value.AsInteger()) : value.AsFloat();
}

TOracleValue DateOf(const TOracleValue& value) {
    if (value.IsDate() || value.IsNull()) {
        return value;
    }
    const std::string text = ValueText(value);
    // The stored date format is tried first, then DateFromText. A std::invalid_argument from the
    // latter becomes ORA-01861.
    if (const auto stored = ParseStoredDate(text)) {
        return TOracleValue(ToOracleDate(*stored));
    }
    try {
        return TOracleValue(DateFromText(text));
    } catch (const std::invalid_argument&) {
        throw TPlSqlException::Oracle(1861, "literal does not match format string");
    }
}

}  // namespace

std::string ValueText(const TOracleValue& value) {
    if (value.IsInteger()) {
        return NumberToText(value.AsInteger());
    }
    if (value.IsFloat()) {
        return NumberToText(value.AsFloat());
    }
    if (value.IsDate()) {
        return FormatStoredDate(ToDateTime(value.AsDate()));
    }
    if (value.IsLob()) {
        const auto& lob = value.AsLob();
        // A LOB that is absent or null renders as empty text; otherwise its whole content is read.
        return lob && !lob->IsNull() ? lob->Read() : std::string();
    }
    return value.AsText();
}

bool IsNumeric(const TOracleValue& value) {
    return value.IsInteger() || value.IsFloat();
}

TOracleValue NormalNumber(double value) {
    // NaN and infinity raise ORA-01426.
    if (!std::isfinite(value)) {
        throw TPlSqlException::Oracle(1426, "numeric overflow");
    }
    // Whole values below 9e15 in magnitude, which a double holds exactly, become int64, so 42.0
    // yields 42. Other values are passed through text, so the stored double matches its printed
    // form.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return TOracleValue(static_cast<int64_t>(value));
    }
    double rounded = value;
    TextToNumber(NumberToText(value), rounded);
    return TOracleValue(rounded);
}

namespace {

TDecimalNumber DecimalOfValue(const TOracleValue& value) {
    if (value.IsInteger()) {
        return DecimalOf(value.AsInteger());
    }
    const double number = value.AsFloat();
    if (!std::isfinite(number)) {
        throw TPlSqlException::Oracle(1426, "numeric overflow");
    }
    return DecimalOf(number);
}

}  // namespace

TOracleValue DecimalArithmetic(const std::string& op, const TOracleValue& a,
                               const TOracleValue& b) {
    const TDecimalNumber x = DecimalOfValue(a);
    const TDecimalNumber y = DecimalOfValue(b);
    // Any op other than +, -, * or / computes the remainder.
    const TDecimalNumber result = op == "+"   ? Add(x, y)
                                  : op == "-" ? Subtract(x, y)
                                  : op == "*" ? Multiply(x, y)
                                  : op == "/" ? Divide(x, y)
                                              : Remainder(x, y);
    const TStoredNumber stored = StoredNumberOf(result);
    // StoredNumberOf decides whether the decimal result comes back as int64 or as double.
    if (const auto* integer = std::get_if<int64_t>(&stored)) {
        return TOracleValue(*integer);
    }
    return TOracleValue(std::get<double>(stored));
}

TOracleValue ValueNumber(const TOracleValue& value) {
    // Null and numeric values pass unchanged and dates raise a value error. Empty text yields
    // null, and unparsable text raises a conversion error.
    if (value.IsNull() || IsNumeric(value)) {
        return value;
    }
    if (value.IsDate()) {
        throw TPlSqlException::ValueError("");
    }
    const std::string text = ValueText(value);
    double number = 0;
    if (text.empty()) {
        return {};
    }
    if (!TextToNumber(text, number)) {
        throw TPlSqlException::ValueError("character to number conversion error");
    }
    return NormalNumber(number);
}

bool IsTrue(const TOracleValue& value) {
    // Null is false and any nonzero number is true. Text is parsed first, so '0' is false and
    // 'abc' raises a value error.
    return !value.IsNull() && NumberOf(ValueNumber(value)) != 0;
}

TOracleValue BooleanValue(bool value) {
    return TOracleValue(value ? 1 : 0);
}

TOracleValue ConvertTo(const TPlType& type, const TOracleValue& value) {
    if (value.IsNull()) {
        return value;
    }
    switch (type.Kind) {
        case TPlTypeKind::Any:
        case TPlTypeKind::Record:
        case TPlTypeKind::Collection:
            return value;
        case TPlTypeKind::Boolean:
            // Booleans must already be integers, as BooleanValue produces.
            if (!value.IsInteger()) {
                throw TPlSqlException::ValueError("");
            }
            return value;
        case TPlTypeKind::Number: {
            TOracleValue number = ValueNumber(value);
            // Rounding applies only when a scale or precision is declared, and a negative scale
            // counts as 0. For example, NUMBER(5,2) turns 123.456 into 123.46, which is below
            // 10^(5-2) = 1000, while 1234.5 raises the error.
            if (type.Scale >= 0 || type.Precision > 0) {
                const int scale = type.Scale < 0 ? 0 : type.Scale;
                const double factor = std::pow(10.0, scale);
                const double rounded = std::round(NumberOf(number) * factor) / factor;
                if (type.Precision > 0 &&
                    std::fabs(rounded) >= std::pow(10.0, type.Precision - scale)) {
                    throw TPlSqlException::ValueError("number precision too large");
                }
                number = NormalNumber(rounded);
            }
            return number;
        }
        case TPlTypeKind::Integer:
            // std::round rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
            return NormalNumber(std::round(NumberOf(ValueNumber(value))));
        case TPlTypeKind::Date:
            if (IsNumeric(value)) {
                throw TPlSqlException::ValueError("");
            }
            return DateOf(value);
        case TPlTypeKind::Varchar:
        case TPlTypeKind::Char:
        case TPlTypeKind::Clob: {
            std::string text = ValueText(value);
            // Empty text becomes null, for CLOB as well as for the character types.
            if (text.empty()) {
                return {};
            }
            // The length check is skipped for CLOB and when Length is 0 or less. CHAR is padded
            // with spaces to Length, at least 1, so CHAR(3) turns 'ab' into 'ab '.
            if (type.Kind != TPlTypeKind::Clob && type.Length > 0 &&
                static_cast<int>(text.size()) > type.Length) {
                throw TPlSqlException::ValueError("character string buffer too small");
            }
            if (type.Kind == TPlTypeKind::Char) {
                text.resize(static_cast<std::size_t>(std::max(type.Length, 1)), ' ');
            }
            return TOracleValue(std::move(text));
        }
    }
    return value;
}

std::optional<int> CompareValues(const TOracleValue& a, const TOracleValue& b) {
    if (a.IsNull() || b.IsNull()) {
        return std::nullopt;
    }
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // If either side is numeric, both are parsed as numbers, so '10' compared with 9 gives 1. Two
    // integers compare exactly; any other pair compares as doubles.
    if (IsNumeric(a) || IsNumeric(b)) {
        const TOracleValue x = ValueNumber(a);
        const TOracleValue y = ValueNumber(b);
        if (x.IsInteger() && y.IsInteger()) {
            return order(x.AsInteger(), y.AsInteger());
        }
        return order(NumberOf(x), NumberOf(y));
    }
    if (a.IsDate() || b.IsDate()) {
        // With no number involved, a date on either side makes DateOf parse the other side as a
        // date. Otherwise std::string comparison orders the text byte by byte.
        return order(DateOf(a).AsDate(), DateOf(b).AsDate());
    }
    return order(ValueText(a), ValueText(b));
}

}  // namespace quillmark::sandbox::plsql
