/*
 * Writes a number as text under an Oracle number format model and reads text back under one.
 * ReadModel reads the model once into flags for fill mode, sign, currency, brackets, exponent form
 * and hexadecimal, plus a string of digit positions and separators. FormatNumber writes the value
 * in hexadecimal, in exponent form, or as fixed digits placed into the positions from the right,
 * and attaches currency and sign last. ParseNumber uses the model only for hexadecimal and
 * separator characters, strips the text to a plain number and hands it to TextToNumber. A bad
 * model raises ORA-01481 and unreadable text ORA-01722.
 */
#include "oracle/sandbox/types/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/AsciiText.h"
#include "oracle/sandbox/types/OracleTypes.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

[[noreturn]] void InvalidFormat() {
    throw OraError(1481, "invalid number format model");
}

[[noreturn]] void InvalidNumber() {
    throw OraError(1722, "invalid number");
}

struct TNumberModel {
    bool Fill = false;
    bool Dollar = false;
    bool LeadingSign = false;   // S at the start
    bool TrailingSign = false;  // S or MI at the end
    bool TrailingMinus = false;
    bool Brackets = false;  // PR
    bool Exponent = false;  // EEEE
    bool Hex = false;
    bool UpperHex = true;
    // The digit positions with their separators, e.g. "99G990D00".
    std::string Digits;
};

TNumberModel ReadModel(std::string_view format) {
    TNumberModel model;
    std::string upper = ascii::Upper(format);
    std::size_t pos = 0;
    // FM, then S, then $ are recognized at the start only in this order.
    if (upper.compare(pos, 2, "FM") == 0) {
        model.Fill = true;
        pos += 2;
    }
    if (pos < upper.size() && upper[pos] == 'S') {
        model.LeadingSign = true;
        ++pos;
    }
    if (pos < upper.size() && upper[pos] == '$') {
        model.Dollar = true;
        ++pos;
    }
    // One sign suffix is taken from the end, checking MI, then PR, then S, and S counts only when
    // no leading S was seen. EEEE is looked for just before it, so "9.9EEEEMI" sets Exponent and
    // TrailingMinus.
    std::size_t end = upper.size();
    if (end >= 2 && upper.compare(end - 2, 2, "MI") == 0) {
        model.TrailingMinus = true;
        end -= 2;
    } else if (end >= 2 && upper.compare(end - 2, 2, "PR") == 0) {
        model.Brackets = true;
        end -= 2;
    } else if (end >= 1 && upper[end - 1] == 'S' && !model.LeadingSign) {
        model.TrailingSign = true;
        end -= 1;
    }
    if (end >= 4 && upper.compare(end - 4, 4, "EEEE") == 0) {
        model.Exponent = true;
        end -= 4;
    }
    // Whatever lies between must be digit positions, separators, B or X. A '$' sets Dollar without
    // taking a position, and any other character, a second S included, raises ORA-01481.
    // "FM$99G990D00MI" leaves Digits "99G990D00".
    for (std::size_t i = pos; i < end; ++i) {
        const char c = upper[i];
        if (c == 'X') {
            model.Hex = true;
            // The case of the last X decides between upper- and lower-case hex digits.
            model.UpperHex = format[i] == 'X';
        } else if (c == '$') {
            model.Dollar = true;
            continue;
        } else if (c != '9' && c != '0' && c != ',' && c != '.' && c != 'G' && c != 'D' &&
                   c != 'B') {
            InvalidFormat();
        }
        model.Digits += c;
    }
    return model;
}

// The magnitude rounded half away from zero to Fraction places, written
// with that many places: "0.50", "12".
std::string FixedDigits(TDecimalNumber value, int fraction) {
    // Rounding first leaves no digit beyond Fraction places, so the loop only places digits:
    // 12.345 at two places becomes Digits "1235", Exponent 2, written as whole "12" and places
    // "35".
    value.Round(fraction);
    value.Negative = false;
    const int size = static_cast<int>(value.Digits.size());
    std::string whole = "0";
    std::string places(static_cast<std::size_t>(fraction), '0');
    for (int i = 0; i < size; ++i) {
        // Digit i stands for 10^(Exponent - 1 - i).
        const int power = value.Exponent - 1 - i;
        if (power >= 0) {
            if (whole == "0") {
                // The first digit at or above the units is the leading one, so it sizes the
                // integer text once, to Exponent digits.
                whole = std::string(static_cast<std::size_t>(power + 1), '0');
            }
            whole[whole.size() - 1 - static_cast<std::size_t>(power)] =
                value.Digits[static_cast<std::size_t>(i)];
        } else if (-power <= fraction) {
            places[static_cast<std::size_t>(-power - 1)] =
                value.Digits[static_cast<std::size_t>(i)];
        }
    }
    // A value below one keeps "0" as its integer text: 0.5 at two places gives "0.50".
    return fraction > 0 ? whole + "." + places : whole;
}

}  // namespace

std::string FormatNumber(double value, std::string_view format, char decimalChar, char groupChar) {
    return FormatNumber(DecimalOf(value), format, decimalChar, groupChar);
}

std::string FormatNumber(const TDecimalNumber& value, std::string_view format, char decimalChar,
                         char groupChar) {
    const TNumberModel model = ReadModel(format);
    const bool negative = value.Negative;
    // The hex and exponent forms work on the magnitude as a double; the fixed form keeps the exact
    // digits through FixedDigits.
    const double magnitude = std::fabs(value.AsDouble());
    std::string body;
    if (model.Hex) {
        // A negative or fractional value has no hex form and fills the field with '#'.
        if (negative || magnitude != std::trunc(magnitude)) {
            return std::string(model.Digits.size() + 1, '#');
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, model.UpperHex ? "%llX" : "%llx",
                      static_cast<unsigned long long>(magnitude));
        body = buffer;
        std::size_t width = 0;
        bool zeros = false;
        // Width counts the X and 0 positions, and any 0 pads with zeros instead of blanks. Without
        // FM a blank comes first: 255 under "0XXX" gives " 00FF", and under "XXXX" it gives "
        // FF".
        for (char c : model.Digits) {
            width += c == 'X' || c == '0' ? 1 : 0;
            zeros = zeros || c == '0';
        }
        if (body.size() > width) {
            return std::string(width + 1, '#');
        }
        if (!model.Fill) {
            body = std::string(width - body.size(), zeros ? '0' : ' ') + body;
        }
        return model.Fill ? body : " " + body;
    }
    // Split the model into its integer and fraction positions.
    std::string integerPart;
    std::string fractionPart;
    bool afterPoint = false;
    char pointChar = '.';
    for (char c : model.Digits) {
        if (c == '.' || c == 'D') {
            // A second point or D raises ORA-01481.
            if (afterPoint) {
                InvalidFormat();
            }
            afterPoint = true;
            pointChar = c == 'D' ? decimalChar : '.';
            continue;
        }
        (afterPoint ? fractionPart : integerPart) += c;
    }
    int fractionDigits = 0;
    // Only 9 and 0 after the point are fraction places; separators there add none.
    for (char c : fractionPart) {
        fractionDigits += c == '9' || c == '0' ? 1 : 0;
    }
    if (model.Exponent) {
        char buffer[64];
        // The fraction places set the precision of the scientific form, which is then upper-cased:
        // 12345 under "9.99EEEE" gives "1.23E+04". Integer positions are not consulted here.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                           std::chars_format::scientific, fractionDigits);
        body.assign(buffer, written.ptr);
        for (char& c : body) {
            c = ascii::Upper(c);
        }
    } else {
        const std::string digits = FixedDigits(value, fractionDigits);
        const std::size_t point = digits.find('.');
        std::string integerDigits = digits.substr(0, point);
        const std::string fractionText =
            point == std::string::npos ? std::string() : digits.substr(point + 1);
        // A zero integer part is dropped, so positions show a zero only where the model asks for
        // one.
        if (integerDigits == "0") {
            integerDigits.clear();
        }
        // Fill the integer positions from the right.
        std::string integerText;
        int digitIndex = static_cast<int>(integerDigits.size()) - 1;
        bool overflow = false;
        std::size_t firstZero = integerPart.find('0');
        for (int i = static_cast<int>(integerPart.size()) - 1; i >= 0; --i) {
            const char c = integerPart[static_cast<std::size_t>(i)];
            // A group separator prints when digits remain to its left or when it lies right of the
            // first 0 position, inside the zero-padded part; otherwise it becomes a blank.
            if (c == ',' || c == 'G') {
                if (digitIndex >= 0 ||
                    (firstZero != std::string::npos && static_cast<std::size_t>(i) > firstZero)) {
                    integerText.insert(integerText.begin(), c == 'G' ? groupChar : ',');
                } else {
                    integerText.insert(integerText.begin(), ' ');
                }
                continue;
            }
            // Positions take digits from the right. Once the digits run out, a 0 position or any
            // position right of the first 0 prints '0', and the others print a blank. 5 under
            // "0999" gives "0005", and under "9,990" it gives "    5".
            if (digitIndex >= 0) {
                integerText.insert(integerText.begin(),
                                   integerDigits[static_cast<std::size_t>(digitIndex--)]);
            } else if (c == '0' || (firstZero != std::string::npos &&
                                    static_cast<std::size_t>(i) > firstZero)) {
                integerText.insert(integerText.begin(), '0');
            } else {
                integerText.insert(integerText.begin(), ' ');
            }
        }
        // Digits left over after every position is used mean the value does not fit. The field is
        // filled with '#', one wider than the model and one more for $.
        overflow = digitIndex >= 0;
        if (overflow) {
            return std::string(model.Digits.size() + 1 + (model.Dollar ? 1 : 0), '#');
        }
        // Without a digit position before the point, a zero value still
        // shows "0" when the model has a 0 there; otherwise nothing.
        if (integerText.find_first_not_of(' ') == std::string::npos && fractionDigits == 0 &&
            !integerPart.empty()) {
            integerText.back() = '0';
        }
        body = integerText;
        if (afterPoint) {
            body += pointChar;
            body += fractionText;
        }
    }
    // Leading blanks move in front of the sign and currency.
    std::size_t firstNonBlank = body.find_first_not_of(' ');
    // A body of only blanks moves wholly into the padding.
    if (firstNonBlank == std::string::npos) {
        firstNonBlank = body.size();
    }
    std::string padding = body.substr(0, firstNonBlank);
    body = body.substr(firstNonBlank);
    if (model.Dollar) {
        body = "$" + body;
    }
    // Exactly one sign form applies. S in front or behind gives + or -, MI a trailing - or blank,
    // PR angle brackets or a blank on each side, and the default a leading - or blank. -5 under
    // "999" gives "  -5".
    if (model.LeadingSign) {
        body = (negative ? "-" : "+") + body;
    } else if (model.TrailingSign) {
        body += negative ? "-" : "+";
    } else if (model.TrailingMinus) {
        body += negative ? "-" : " ";
    } else if (model.Brackets) {
        body = negative ? "<" + body + ">" : " " + body + " ";
    } else {
        body = (negative ? "-" : " ") + body;
    }
    // FM trims blanks on both sides, and the padding is not added back.
    if (model.Fill) {
        return std::string(ascii::Trim(body));
    }
    return padding + body;
}

double ParseNumber(std::string_view text, std::string_view format, char decimalChar,
                   char groupChar) {
    const TNumberModel model = ReadModel(format);
    // With D and G in the model, the session's characters stand for them.
    const bool nls = format.find_first_of("DGdg") != std::string_view::npos;
    std::string cleaned;
    for (char c : ascii::Trim(text)) {
        if ((nls && c == groupChar) || (!nls && c == ',') || c == '$' || c == ' ') {
            continue;
        }
        cleaned += nls && c == decimalChar ? '.' : c;
    }
    bool negative = false;
    // Angle brackets around the text mark a negative value, as PR writes it; then a trailing - or
    // + sets the sign, as MI and S write it.
    if (!cleaned.empty() && cleaned.front() == '<' && cleaned.back() == '>') {
        negative = true;
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    }
    if (!cleaned.empty() && (cleaned.back() == '-' || cleaned.back() == '+')) {
        negative = cleaned.back() == '-';
        cleaned.pop_back();
    }
    // A hex model reads the whole text in base 16. An empty text or any unread character raises
    // ORA-01722, and a sign found above is not applied.
    if (model.Hex) {
        unsigned long long number = 0;
        const auto result =
            std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), number, 16);
        if (cleaned.empty() || result.ec != std::errc() ||
            result.ptr != cleaned.data() + cleaned.size()) {
            InvalidNumber();
        }
        return static_cast<double>(number);
    }
    double value = 0;
    if (!TextToNumber(cleaned, value)) {
        InvalidNumber();
    }
    // Only the sign from brackets or a trailing mark is applied here; anything else in the text is
    // left to TextToNumber.
    return negative ? -value : value;
}

}  // namespace quillmark::sandbox
