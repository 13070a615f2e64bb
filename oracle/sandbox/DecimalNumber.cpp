/*
 * Holds decimal numbers exactly as a string of significant digits, a sign and a power of ten, so
 * the value is 0.Digits times 10 to the Exponent. ParseDecimal and both DecimalOf overloads build
 * values and end with Normalise, so stored digits never start or end with '0', and zero is the
 * empty digit string with no sign and exponent 0. AsInt64, AsDouble, ToText and Round read or
 * rewrite that form. RequireExactNumber rejects parsed text with more significant digits than
 * kExactDigits.
 */
#include "oracle/sandbox/DecimalNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Strips leading zeros, lowering Exponent once per zero so the value stays the same, then strips
// trailing zeros, which need no change of Exponent. For example, Digits "005" with Exponent 1
// becomes "5" with Exponent -1, still 0.05. An all-zero string ends empty and becomes an unsigned
// zero.
void Normalise(TDecimalNumber& number) {
    std::size_t lead = 0;
    while (lead < number.Digits.size() && number.Digits[lead] == '0') {
        ++lead;
    }
    number.Digits.erase(0, lead);
    number.Exponent -= static_cast<int>(lead);
    while (!number.Digits.empty() && number.Digits.back() == '0') {
        number.Digits.pop_back();
    }
    if (number.Digits.empty()) {
        number.Negative = false;
        number.Exponent = 0;
    }
}

}  // namespace

// Accepts an optional sign, then digits with at most one point, then an optional e or E part with
// an optional sign and one to six digits; any other trailing character, or no digit at all, gives
// nullopt.
std::optional<TDecimalNumber> ParseDecimal(std::string_view text) {
    text = ascii::Trim(text);
    TDecimalNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.Negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    int afterPoint = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            number.Digits += c;
            afterPoint += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') {
            return std::nullopt;
        }
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // Six exponent digits at most keep the value below 1,000,000, so the int accumulator
        // cannot overflow.
        if (i >= text.size() || text.size() - i > 6) {
            return std::nullopt;
        }
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            exponent = exponent * 10 + (text[i] - '0');
        }
        exponent = negative ? -exponent : exponent;
    }
    // The digit count minus those after the point gives the power of ten, then the written
    // exponent shifts it: "12.50" has four digits, two after the point, so Exponent is 2 and
    // Normalise leaves "125", i.e. 0.125 times 10^2.
    number.Exponent = static_cast<int>(number.Digits.size()) - afterPoint + exponent;
    Normalise(number);
    return number;
}

TDecimalNumber DecimalOf(int64_t value) {
    TDecimalNumber number;
    number.Negative = value < 0;
    // The magnitude of the smallest value has no positive int64.
    const uint64_t magnitude =
        value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    number.Digits = std::to_string(magnitude);
    number.Exponent = static_cast<int>(number.Digits.size());
    Normalise(number);
    return number;
}

TDecimalNumber DecimalOf(double value) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double; text ParseDecimal
    // refuses, such as that of an infinity or NaN, yields a default TDecimalNumber.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ParseDecimal(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)))
        .value_or(TDecimalNumber{});
}

std::optional<int64_t> TDecimalNumber::AsInt64() const {
    // More than 19 integer digits can never fit int64. Otherwise the digits are padded with zeros
    // up to Exponent, so "12" with Exponent 4 reads as 1200, and from_chars reports any value
    // beyond the int64 range as an error, giving nullopt.
    if (!IsInteger() || Exponent > 19) {
        return std::nullopt;
    }
    const std::string whole = (Negative ? "-" : "") + Digits +
                              std::string(static_cast<std::size_t>(Exponent) - Digits.size(), '0');
    if (IsZero()) {
        return 0;
    }
    int64_t value = 0;
    const auto result = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

double TDecimalNumber::AsDouble() const {
    if (IsZero()) {
        return 0.0;
    }
    // Writes the value back in its own 0.Digits e Exponent form and lets from_chars round it to
    // the nearest double.
    const std::string text =
        std::string(Negative ? "-" : "") + "0." + Digits + "e" + std::to_string(Exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool TDecimalNumber::IsExact() const {
    return SignificantDigits() <= kExactDigits || AsInt64().has_value();
}

void TDecimalNumber::Round(int scale) {
    // keep counts the digits that stay: those before the point plus scale after it. For 12.5
    // (Digits "125", Exponent 2) and scale 0, keep is 2, the dropped '5' rounds up and the result
    // is 13; rounding goes away from zero whatever the sign.
    const int keep = Exponent + scale;
    if (keep >= static_cast<int>(Digits.size())) {
        return;
    }
    // The whole value lies below a tenth of the last kept place, so it rounds to zero.
    if (keep < 0) {
        *this = TDecimalNumber{};
        return;
    }
    const bool up = Digits[static_cast<std::size_t>(keep)] >= '5';
    Digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int at = keep - 1;
        while (at >= 0 && Digits[static_cast<std::size_t>(at)] == '9') {
            Digits[static_cast<std::size_t>(at)] = '0';
            --at;
        }
        // Every kept digit was a 9, as in 99.5 to scale 0: they all became 0, so a leading 1 is
        // added and Exponent grows, and Normalise then trims "100" to "1" with Exponent 3.
        if (at < 0) {
            Digits.insert(Digits.begin(), '1');
            ++Exponent;
        } else {
            ++Digits[static_cast<std::size_t>(at)];
        }
    }
    Normalise(*this);
}

bool TDecimalNumber::FitsIntegerDigits(int digits) const {
    // For a normalised nonzero value Exponent is the count of digits before the point (123.4 has
    // Exponent 3); zero fits any count.
    return IsZero() || Exponent <= digits;
}

std::string TDecimalNumber::ToText() const {
    if (IsZero()) {
        return "0";
    }
    std::string text = Negative ? "-" : "";
    const int size = static_cast<int>(Digits.size());
    // Exponents beyond plus or minus 40 switch to scientific form with one digit before the point:
    // Digits "12" with Exponent 42 prints 1.2E+41.
    if (Exponent > 40 || Exponent < -40) {
        text += Digits.substr(0, 1);
        if (size > 1) {
            text += "." + Digits.substr(1);
        }
        const int power = Exponent - 1;
        return text + "E" + (power < 0 ? "-" : "+") + std::to_string(std::abs(power));
    }
    // Pure fraction: -Exponent zeros go between the point and the digits, so "5" with Exponent -1
    // prints 0.05.
    if (Exponent <= 0) {
        return text + "0." + std::string(static_cast<std::size_t>(-Exponent), '0') + Digits;
    }
    // Whole number: zeros fill from the last digit up to Exponent places, so "12" with Exponent 4
    // prints 1200.
    if (Exponent >= size) {
        return text + Digits + std::string(static_cast<std::size_t>(Exponent - size), '0');
    }
    return text + Digits.substr(0, static_cast<std::size_t>(Exponent)) + "." +
           Digits.substr(static_cast<std::size_t>(Exponent));
}

EOracleError InexactNumberError(std::string_view text, int line, int column) {
    return OraError(3001,
                    "unimplemented feature: the number " + std::string(ascii::Trim(text)) +
                        " (more than " + std::to_string(kExactDigits) +
                        " significant digits) is not supported by the sandbox",
                    line, column);
}

// Text that does not parse passes silently; only parsed text with too many significant digits
// throws.
void RequireExactNumber(std::string_view text) {
    const auto number = ParseDecimal(text);
    if (number && number->SignificantDigits() > kExactDigits) {
        throw InexactNumberError(text);
    }
}

}  // namespace quillmark::sandbox
