/*
 * Carries out Oracle NUMBER arithmetic on TDecimalNumber values by turning each operand's digits
 * into a whole-number magnitude at a common last place. It works on those digit strings with
 * schoolbook addition, subtraction, multiplication and division, then rebuilds a normalized number
 * with FromMagnitude. Each public operation sends its operands through InRange and its result
 * through RoundToOracle, which rounds to 39 or 40 significant digits and enforces the exponent
 * range. A second set of functions works on short decimals, an int64 coefficient with a scale.
 * These check every step for overflow and return nothing so the caller can use the digit path
 * instead, and they map results to their stored int64 or double form.
 */
#include "oracle/sandbox/types/DecimalArithmetic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Oracle's NUMBER is below 10^126 in magnitude (0.D x 10^126) and at least
// 10^-130 (0.1 x 10^-129) when not zero.
constexpr int kLargestExponent = 126;
constexpr int kSmallestExponent = -129;

// Magnitudes below are whole numbers written in decimal digits without
// leading zeros; zero is the empty text.

void StripLeadingZeros(std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    // A text of only zeros has no nonzero digit, so find returns npos and the whole text is
    // erased, leaving the empty text that stands for zero.
    digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// This holds only because the helpers keep magnitudes free of leading zeros: a longer text is then
// the larger number, and texts of equal length order as their characters do.
int CompareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string AddMagnitudes(const std::string& a, const std::string& b) {
    // One place more than the longer operand takes the last carry, and the final strip drops it
    // when unused: "95" + "7" fills "102", while "5" + "3" fills "08", leaving "8".
    std::string sum(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t i = 0; i < sum.size(); ++i) {
        int digit = carry;
        digit += i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        digit += i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        carry = digit / 10;
        sum[sum.size() - 1 - i] = static_cast<char>('0' + digit % 10);
    }
    StripLeadingZeros(sum);
    return sum;
}

// a - b for a >= b.
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
    std::string difference = a;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t at = a.size() - 1 - i;
        // Each digit subtracts the borrow and b's digit where b reaches this far, and a negative
        // digit borrows ten from the next place. "100" - "1" gives 9 with a borrow, 9 with a
        // borrow, then 0, so "099" strips to "99". The precondition a >= b leaves no borrow after
        // the top digit.
        int digit = (a[at] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = digit < 0 ? 1 : 0;
        difference[at] = static_cast<char>('0' + digit + borrow * 10);
    }
    StripLeadingZeros(difference);
    return difference;
}

std::string MultiplyMagnitudes(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return {};
    }
    // An n-digit by m-digit product has at most n + m digits. Slot i + j + 1 puts the product of
    // both last digits in the final slot and leaves slot 0 for the top carry. "12" x "34" gathers
    // 0, 3, 10, 8, which the carry pass turns into "0408", stripped to "408".
    std::vector<int> sums(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            sums[i + j + 1] += (a[i] - '0') * (b[j] - '0');
        }
    }
    std::string product(sums.size(), '0');
    int carry = 0;
    // Carries run from the least significant slot upward; k-- > 0 tests before decrementing, so
    // the unsigned index stops after slot 0.
    for (std::size_t k = sums.size(); k-- > 0;) {
        const int digit = sums[k] + carry;
        product[k] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    StripLeadingZeros(product);
    return product;
}

// Quotient and remainder of a / b for b > 0.
void DivideMagnitudes(const std::string& a, const std::string& b, std::string& quotient,
                      std::string& remainder) {
    quotient.clear();
    remainder.clear();
    // A divisor of at most 18 digits fits an unsigned 64-bit integer, so each dividend digit costs
    // one machine division. Rest stays below the divisor, so every quotient digit rest / divisor
    // is 0 to 9.
    if (b.size() <= 18) {
        // The remainder times ten stays within 128 bits.
        const auto divisor = static_cast<unsigned __int128>(std::stoull(b));
        unsigned __int128 rest = 0;
        for (char c : a) {
            rest = rest * 10 + static_cast<unsigned>(c - '0');
            quotient += static_cast<char>('0' + static_cast<int>(rest / divisor));
            rest %= divisor;
        }
        // The final rest is written back as decimal text; a zero rest leaves the remainder empty,
        // which is zero.
        while (rest > 0) {
            remainder.insert(remainder.begin(),
                             static_cast<char>('0' + static_cast<int>(rest % 10)));
            rest /= 10;
        }
    } else {
        // Longer divisors use long division on text: each dividend digit is brought down, then the
        // divisor is subtracted while it fits, at most nine times, and the count is the quotient
        // digit.
        for (char c : a) {
            remainder += c;
            // Bringing a '0' down onto an empty remainder would give "0"; stripping keeps the
            // no-leading-zeros rule that CompareMagnitudes relies on.
            StripLeadingZeros(remainder);
            int digit = 0;
            while (CompareMagnitudes(remainder, b) >= 0) {
                remainder = SubtractMagnitudes(remainder, b);
                ++digit;
            }
            quotient += static_cast<char>('0' + digit);
        }
    }
    // A quotient digit is written for every dividend digit, so the first ones are zero until the
    // brought-down part reaches the divisor. The remainder needs no strip.
    StripLeadingZeros(quotient);
}

// The place of the last digit: the number is Digits x 10^LastPlace.
int LastPlace(const TDecimalNumber& number) {
    // 12.5 has Digits "125" and Exponent 2, so LastPlace is -1: 125 x 10^-1.
    return number.Exponent - static_cast<int>(number.Digits.size());
}

// The number Magnitude x 10^Place with the sign.
TDecimalNumber FromMagnitude(bool negative, std::string magnitude, int place) {
    TDecimalNumber number;
    number.Negative = negative;
    // The exponent is taken before trailing zeros go, since dropping them leaves 0.Digits x
    // 10^Exponent unchanged: "1200" at place -2 gives Exponent 2 and Digits "12", which is 12. The
    // magnitude must have no leading zeros.
    number.Exponent = static_cast<int>(magnitude.size()) + place;
    while (!magnitude.empty() && magnitude.back() == '0') {
        magnitude.pop_back();
    }
    number.Digits = std::move(magnitude);
    if (number.Digits.empty()) {
        // A zero magnitude resets to the default zero, so zero never carries a sign or an
        // exponent.
        number = TDecimalNumber{};
    }
    return number;
}

std::string Zeros(int count) {
    // A negative count gives the empty text, so callers can pass a difference of places unchecked.
    return std::string(static_cast<std::size_t>(std::max(count, 0)), '0');
}

// An operand beyond Oracle's range: too large raises, too small is zero.
TDecimalNumber InRange(const TDecimalNumber& number) {
    if (number.IsZero()) {
        return number;
    }
    if (number.Exponent > kLargestExponent) {
        throw OraError(1426, "numeric overflow");
    }
    return number.Exponent < kSmallestExponent ? TDecimalNumber{} : number;
}

}  // namespace

void RoundToOracle(TDecimalNumber& number) {
    if (number.IsZero()) {
        return;
    }
    // Twenty digits of base 100: the first holds one decimal digit when
    // the exponent is odd.
    const int keep = number.Exponent % 2 == 0 ? 40 : 39;
    // Scale keep - Exponent leaves exactly keep significant digits: Exponent 3 is odd, so keep is
    // 39 and the number is rounded to 36 places after the point. For a negative odd exponent, % 2
    // is -1, which still picks 39.
    number.Round(keep - number.Exponent);
    // The range is checked after rounding because a carry out of the top digit can raise the
    // exponent.
    if (number.Exponent > kLargestExponent) {
        throw OraError(1426, "numeric overflow");
    }
    if (number.Exponent < kSmallestExponent) {
        number = TDecimalNumber{};
    }
}

int Compare(const TDecimalNumber& a, const TDecimalNumber& b) {
    const int signA = a.IsZero() ? 0 : (a.Negative ? -1 : 1);
    const int signB = b.IsZero() ? 0 : (b.Negative ? -1 : 1);
    // Differing signs decide alone; equal signs of zero mean both values are zero.
    if (signA != signB || signA == 0) {
        return signA < signB ? -1 : (signA > signB ? 1 : 0);
    }
    int order = 0;
    // Digits never start with zero, so with equal signs a larger exponent means a larger
    // magnitude.
    if (a.Exponent != b.Exponent) {
        order = a.Exponent < b.Exponent ? -1 : 1;
    } else {
        // Without trailing zeros, text order is the order of 0.Digits.
        const int text = a.Digits.compare(b.Digits);
        order = text < 0 ? -1 : (text > 0 ? 1 : 0);
    }
    // Multiplying by the sign reverses the magnitude order for two negative values.
    return signA * order;
}

TDecimalNumber Add(const TDecimalNumber& left, const TDecimalNumber& right) {
    const TDecimalNumber a = InRange(left);
    const TDecimalNumber b = InRange(right);
    if (a.IsZero() || b.IsZero()) {
        // The nonzero operand still goes through rounding, since it may carry more than 40 digits.
        TDecimalNumber sum = a.IsZero() ? b : a;
        RoundToOracle(sum);
        return sum;
    }
    // An operand below a tenth of the other's 40th digit leaves it unchanged.
    const TDecimalNumber& larger = a.Exponent >= b.Exponent ? a : b;
    const TDecimalNumber& smaller = a.Exponent >= b.Exponent ? b : a;
    // This also spares aligning magnitudes whose exponents lie up to 255 apart, which would pad
    // one of them with that many zeros.
    if (smaller.Exponent < larger.Exponent - 41) {
        TDecimalNumber sum = larger;
        RoundToOracle(sum);
        return sum;
    }
    // Both magnitudes are padded to the lower last place so their digits line up: 12.5 + 0.03
    // aligns "1250" and "3" at place -2, giving "1253", which is 12.53.
    const int place = std::min(LastPlace(a), LastPlace(b));
    const std::string magnitudeA = a.Digits + Zeros(LastPlace(a) - place);
    const std::string magnitudeB = b.Digits + Zeros(LastPlace(b) - place);
    TDecimalNumber sum;
    if (a.Negative == b.Negative) {
        sum = FromMagnitude(a.Negative, AddMagnitudes(magnitudeA, magnitudeB), place);
    } else {
        const int order = CompareMagnitudes(magnitudeA, magnitudeB);
        // Opposite signs with equal magnitudes cancel to an unsigned zero.
        if (order == 0) {
            return {};
        }
        // The result takes the sign of the operand with the larger magnitude, and the smaller
        // magnitude is subtracted from it.
        sum = order > 0
                  ? FromMagnitude(a.Negative, SubtractMagnitudes(magnitudeA, magnitudeB), place)
                  : FromMagnitude(b.Negative, SubtractMagnitudes(magnitudeB, magnitudeA), place);
    }
    RoundToOracle(sum);
    return sum;
}

TDecimalNumber Subtract(const TDecimalNumber& a, const TDecimalNumber& b) {
    TDecimalNumber negated = b;
    // Negating zero keeps it non-negative, so a zero never gains a sign.
    negated.Negative = !b.Negative && !b.IsZero();
    return Add(a, negated);
}

TDecimalNumber Multiply(const TDecimalNumber& left, const TDecimalNumber& right) {
    const TDecimalNumber a = InRange(left);
    const TDecimalNumber b = InRange(right);
    if (a.IsZero() || b.IsZero()) {
        return {};
    }
    // Digit strings multiply as whole numbers and their last places add: 1.5 x 0.2 is "15" x "2" =
    // "30" at place -1 + -1 = -2, which is 0.3.
    TDecimalNumber product =
        FromMagnitude(a.Negative != b.Negative, MultiplyMagnitudes(a.Digits, b.Digits),
                      LastPlace(a) + LastPlace(b));
    RoundToOracle(product);
    return product;
}

TDecimalNumber Divide(const TDecimalNumber& left, const TDecimalNumber& right) {
    const TDecimalNumber a = InRange(left);
    const TDecimalNumber b = InRange(right);
    if (b.IsZero()) {
        throw OraError(1476, "divisor is equal to zero");
    }
    if (a.IsZero()) {
        return {};
    }
    // Enough quotient digits that the cut ones cannot change the rounding.
    const int extra =
        std::max(0, 42 + static_cast<int>(b.Digits.size()) - static_cast<int>(a.Digits.size()));
    std::string quotient;
    std::string remainder;
    DivideMagnitudes(a.Digits + Zeros(extra), b.Digits, quotient, remainder);
    TDecimalNumber result =
        FromMagnitude(a.Negative != b.Negative, quotient, LastPlace(a) - LastPlace(b) - extra);
    RoundToOracle(result);
    return result;
}

TDecimalNumber Remainder(const TDecimalNumber& left, const TDecimalNumber& right) {
    const TDecimalNumber a = InRange(left);
    const TDecimalNumber b = InRange(right);
    // A zero divisor returns the dividend unchanged, as MOD does; a zero dividend returns zero.
    if (b.IsZero() || a.IsZero()) {
        return a;
    }
    const int place = std::min(LastPlace(a), LastPlace(b));
    std::string quotient;
    std::string remainder;
    // Aligning both operands to their lower last place makes them whole numbers, so the text
    // division gives the remainder exactly. Dividing magnitudes truncates toward zero, so the
    // dividend's sign is kept. -7.5 mod 2 divides "75" by "20": quotient 3, remainder "15" at
    // place -1, so -1.5.
    DivideMagnitudes(a.Digits + Zeros(LastPlace(a) - place), b.Digits + Zeros(LastPlace(b) - place),
                     quotient, remainder);
    TDecimalNumber result = FromMagnitude(a.Negative, remainder, place);
    RoundToOracle(result);
    return result;
}

void Truncate(TDecimalNumber& number, int scale) {
    // Keep counts the leading digits at or above 10^-Scale: 123.456 has Exponent 3, so scale 1
    // keeps 4 digits, "1234" at place -1, which is 123.4.
    const int keep = number.Exponent + scale;
    if (keep >= static_cast<int>(number.Digits.size())) {
        return;
    }
    // When no digit reaches the kept places, as for 0.05 truncated to one place, the result is
    // zero. No Oracle rounding or range check follows.
    if (keep <= 0) {
        number = TDecimalNumber{};
        return;
    }
    number = FromMagnitude(number.Negative, number.Digits.substr(0, static_cast<std::size_t>(keep)),
                           number.Exponent - keep);
}

namespace {

// The most digits after the point a short decimal may have; 10^18 still fits an int64.
constexpr int kShortScale = 18;

constexpr int64_t PowerOfTen(int exponent) {
    int64_t power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

// Coefficient x 10^Places; nothing on overflow.
std::optional<int64_t> Scaled(int64_t coefficient, int places) {
    int64_t result = coefficient;
    for (int i = 0; i < places; ++i) {
        // Each step multiplies by ten with the compiler's overflow check, so an overflow at any
        // step gives nothing.
        if (__builtin_mul_overflow(result, int64_t{10}, &result)) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace

std::optional<TShortDecimal> ShortDecimalOf(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    // std::to_chars without a format writes the shortest text that reads back as the same double,
    // in fixed or exponent form, such as "0.35" or "1.5e-07".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const char* at = buffer;
    const char* end = written.ptr;
    const bool negative = at < end && *at == '-';
    at += negative ? 1 : 0;
    int64_t coefficient = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            point = true;
            continue;
        }
        // Zeros before the first nonzero digit add nothing to the coefficient but still count as
        // places after the point: "0.05" gives coefficient 5 with two places.
        if (coefficient == 0 && *at == '0') {
            fraction += point ? 1 : 0;
            continue;
        }
        // The shortest text of a double has at most 17 significant digits, and 17 digits fit an
        // int64.
        if (++digits > 17) {
            return std::nullopt;
        }
        coefficient = coefficient * 10 + (*at - '0');
        fraction += point ? 1 : 0;
    }
    int exponent = 0;
    if (at < end) {
        // from_chars for integers takes a minus but no plus sign, so a '+' after the 'e' is
        // skipped.
        std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
    }
    // Scale is the places after the point less the exponent: "1.5e-07" has coefficient 15, one
    // place and exponent -7, so scale 8, which is 15 / 10^8. A negative scale is a whole number
    // scaled up: "1e+20" needs 1 x 10^20, which overflows and gives nothing.
    int scale = fraction - exponent;
    if (scale < 0) {
        const auto whole = Scaled(coefficient, -scale);
        if (!whole) {
            return std::nullopt;
        }
        coefficient = *whole;
        scale = 0;
    }
    if (scale > kShortScale) {
        return std::nullopt;
    }
    return TShortDecimal{negative ? -coefficient : coefficient, scale};
}

std::optional<TShortDecimal> AddShort(TShortDecimal a, TShortDecimal b, int sign) {
    // Both coefficients are brought to the larger scale first: 0.1 + 0.25 is 10 + 25 at scale 2,
    // which is 0.35.
    const int scale = std::max(a.Scale, b.Scale);
    const auto left = Scaled(a.Coefficient, scale - a.Scale);
    const auto right = Scaled(b.Coefficient, scale - b.Scale);
    int64_t result = 0;
    if (!left || !right ||
        (sign > 0 ? __builtin_add_overflow(*left, *right, &result)
                  : __builtin_sub_overflow(*left, *right, &result))) {
        return std::nullopt;
    }
    return TShortDecimal{result, scale};
}

std::optional<TShortDecimal> MultiplyShort(TShortDecimal a, TShortDecimal b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a.Coefficient, b.Coefficient, &product)) {
        return std::nullopt;
    }
    // The scale sum may exceed 18 here; StoredNumberOf refuses such a result.
    return TShortDecimal{product, a.Scale + b.Scale};
}

std::optional<TStoredNumber> StoredNumberOf(TShortDecimal number) {
    // Trailing zeros go first, so 3.00 (300 at scale 2) becomes the integer 3 and the digit limit
    // counts only significant digits.
    while (number.Scale > 0 && number.Coefficient % 10 == 0) {
        number.Coefficient /= 10;
        --number.Scale;
    }
    if (number.Scale == 0) {
        return number.Coefficient;
    }
    if (number.Scale > kShortScale) {
        return std::nullopt;
    }
    // A coefficient below 10^15 in magnitude has at most 15 significant digits.
    constexpr int64_t kLimit = PowerOfTen(kExactDigits);
    if (number.Coefficient >= kLimit || number.Coefficient <= -kLimit) {
        return std::nullopt;
    }
    // Both are exact doubles, and one division rounds to the double
    // nearest to the decimal.
    return static_cast<double>(number.Coefficient) / static_cast<double>(PowerOfTen(number.Scale));
}

TDecimalNumber DecimalOf(TShortDecimal number) {
    TDecimalNumber decimal = DecimalOf(number.Coefficient);
    // Dividing by 10^Scale only lowers the exponent; zero keeps its default exponent.
    decimal.Exponent -= decimal.IsZero() ? 0 : number.Scale;
    return decimal;
}

TStoredNumber StoredNumberOf(const TDecimalNumber& number) {
    if (const auto integer = number.AsInt64()) {
        return *integer;
    }
    // A whole number outside the int64 range with more than 15 digits raises ORA-03001; all other
    // values go to AsDouble.
    if (number.IsInteger() && number.SignificantDigits() > kExactDigits) {
        throw InexactNumberError(number.ToText());
    }
    return number.AsDouble();
}

}  // namespace quillmark::sandbox
