// Oracle's NUMBER arithmetic on decimal digits.
//
// How the sandbox keeps a NUMBER, and why:
//
// SQLite knows 64-bit integers and binary doubles. A double is exact for a
// whole number below 2^53 and, read back as its shortest decimal text, for
// any decimal of at most 15 significant digits: 0.1 is kept as the double
// nearest to 0.1, and that double reads back as "0.1". So every NUMBER value
// has exactly one stored form:
//
//   - a whole number within the 64-bit range: an SQLite INTEGER;
//   - any other number of at most 15 significant digits: an SQLite REAL,
//     the double nearest to it.
//
// Both forms are plain SQLite numbers, so they sort, compare for equality
// and index as SQLite's own numbers do, without a collation, and writing
// and reading a row costs nothing extra. One value never has two stored
// forms, so "=" and an index lookup find exactly the equal values.
//
// What SQLite would do wrong is the arithmetic on the doubles (0.1 + 0.2
// is not the double of 0.3). The operators + - * /, SUM and AVG, ROUND,
// TRUNC, MOD and TO_CHAR therefore work on the decimal digits of their
// operands (TDecimalNumber: a REAL operand is read as its shortest decimal
// text, which is the number that was stored) and round as Oracle does: to
// 40 significant digits, 39 when the first pair of digits in Oracle's base
// 100 holds one digit. The result goes back in its stored form, so
// 0.1 + 0.2 is the same REAL as the literal 0.3 and SUM of 0.10, 0.20 and
// -0.30 is the INTEGER 0. Integer operands within the 64-bit range take
// a fast path without decimal digits.
//
// A result the stored forms cannot hold exactly: a fraction with more than
// 15 significant digits (1/3) becomes the nearest double, as before; a
// whole number beyond the 64-bit range with more than 15 significant digits
// (9223372036854775807 + 1) raises ORA-03001 rather than losing a digit,
// as a literal with too many digits does.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "oracle/sandbox/types/DecimalNumber.h"

namespace quillmark::sandbox {

// a + b, a - b, a * b and a / b rounded as Oracle rounds a result.
// Divide raises ORA-01476 for a zero divisor; a result beyond Oracle's range
// raises ORA-01426, one below it is zero.
TDecimalNumber Add(const TDecimalNumber& a, const TDecimalNumber& b);
TDecimalNumber Subtract(const TDecimalNumber& a, const TDecimalNumber& b);
TDecimalNumber Multiply(const TDecimalNumber& a, const TDecimalNumber& b);
TDecimalNumber Divide(const TDecimalNumber& a, const TDecimalNumber& b);
// Oracle's MOD: a - b * TRUNC(a / b), exactly; a when b is zero.
TDecimalNumber Remainder(const TDecimalNumber& a, const TDecimalNumber& b);
// -1, 0 or 1.
int Compare(const TDecimalNumber& a, const TDecimalNumber& b);
// Cuts the digits after Scale places (a negative Scale cuts tens,
// hundreds, ...).
void Truncate(TDecimalNumber& number, int scale);
// Rounds half away from zero to Oracle's 39 or 40 significant digits and
// checks Oracle's range.
void RoundToOracle(TDecimalNumber& number);

// The form the sandbox keeps a number in (see above).
using TStoredNumber = std::variant<int64_t, double>;
// The stored form of Number: exact when there is one; the nearest double for
// a fraction with more than 15 significant digits; ORA-03001 for a whole
// number that no stored form holds.
TStoredNumber StoredNumberOf(const TDecimalNumber& number);

// The fast path of + and - and of SUM for short decimals: the number
// Coefficient / 10^Scale, with at most 18 digits after the point.
struct TShortDecimal {
    int64_t Coefficient = 0;
    int Scale = 0;
};
// The short decimal a stored number is: a whole number as it stands, a
// double as its shortest decimal text; nothing when that does not fit.
std::optional<TShortDecimal> ShortDecimalOf(double value);
inline TShortDecimal ShortDecimalOf(int64_t value) {
    return {value, 0};
}
// A + B or A - B (Sign -1); nothing when a coefficient would overflow.
std::optional<TShortDecimal> AddShort(TShortDecimal a, TShortDecimal b, int sign = 1);
// A * B; its scale is the sum of theirs (up to 36). Nothing when the
// coefficient would overflow.
std::optional<TShortDecimal> MultiplyShort(TShortDecimal a, TShortDecimal b);
// The stored form of a short decimal; nothing when it has more than 15
// significant digits after all (then the decimal digits decide).
std::optional<TStoredNumber> StoredNumberOf(TShortDecimal number);
TDecimalNumber DecimalOf(TShortDecimal number);

}  // namespace quillmark::sandbox
