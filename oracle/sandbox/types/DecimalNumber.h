// Numbers as decimal digits, for what a binary double cannot do exactly:
// rounding a value to a column's scale as Oracle does (NUMBER(5,2) keeps
// 1.005 as 1.01), checking a column's precision, and telling whether a
// number can be kept without change (as a 64-bit integer or a double with
// at most 15 significant digits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/OracleError.h"

namespace quillmark::sandbox {

// The value is 0.Digits x 10^Exponent, with the sign; zero has no digits.
struct TDecimalNumber {
    bool Negative = false;
    std::string Digits;  // no leading or trailing zeros
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
    bool IsInteger() const { return static_cast<int>(Digits.size()) <= Exponent; }
    int SignificantDigits() const { return static_cast<int>(Digits.size()); }
    // The value as a 64-bit integer, when it is a whole number in range.
    std::optional<int64_t> AsInt64() const;
    double AsDouble() const;
    // Whether the sandbox holds the value without change.
    bool IsExact() const;
    // Rounds half away from zero to Scale digits after the point (a
    // negative Scale rounds to tens, hundreds, ...).
    void Round(int scale);
    // Whether the value is below 10^Digits in magnitude.
    bool FitsIntegerDigits(int digits) const;
    // As written in SQL: «-12.5», «0.001», «1E+40».
    std::string ToText() const;
};

// Reads digits with an optional sign, point and exponent (blanks around
// allowed); nothing when the text is no such number.
std::optional<TDecimalNumber> ParseDecimal(std::string_view text);
TDecimalNumber DecimalOf(int64_t value);
// The shortest decimal that reads back as Value (finite values only).
TDecimalNumber DecimalOf(double value);

// Significant digits a double carries through every conversion.
inline constexpr int kExactDigits = 15;

// ORA-03001 for a number the sandbox would not keep exactly.
EOracleError InexactNumberError(std::string_view text, int line = 0, int column = 0);
// Raises that error for a number text with more significant digits than
// a double keeps.
void RequireExactNumber(std::string_view text);

}  // namespace quillmark::sandbox
