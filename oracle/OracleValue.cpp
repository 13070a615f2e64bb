#include "oracle/OracleValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "base/AsciiText.h"
#include "oracle/LobLocator.h"

namespace quillmark {

namespace {

std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

// Room for any number text WriteFloat writes.
constexpr std::size_t kNumberRoom = 64;

// Writes the shortest text of a number that is the nearest double to a
// decimal with at most two places (money, halves), below 10^13 in size: then
// no decimal with fewer digits lies as close, and the plain form is never
// longer than one with an exponent. Gives the end of the text, or null when
// the number is not of that kind.
char* WriteCents(double number, char* out) {
    if (!(number > -1e13 && number < 1e13) || number == 0) {
        return nullptr;
    }
    const int64_t cents = std::llround(number * 100);
    if (static_cast<double>(cents) / 100 != number || cents % 100 == 0) {
        return nullptr;
    }
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
    if (cents < 0) {
        *out++ = '-';
    }
    out = std::to_chars(out, out + kNumberRoom - 4, magnitude / 100).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + magnitude % 100 / 10);
    if (magnitude % 10 != 0) {
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return out;
}

// Writes the text of Number into Buffer (kNumberRoom bytes, no heap memory:
// the statistics measure texts they never keep); gives its end.
char* WriteFloat(double number, char* buffer) {
    // A whole number whose last digit is not 0 is written in full, never with
    // an exponent: the integer form is the same text, and cheaper to make.
    constexpr double kExactInteger = 9007199254740992.0;  // 2^53
    if (number > -kExactInteger && number < kExactInteger) {
        const auto whole = static_cast<int64_t>(number);
        if (static_cast<double>(whole) == number) {
            if (whole % 10 != 0) {
                return std::to_chars(buffer, buffer + kNumberRoom, whole).ptr;
            }
        } else if (char* end = WriteCents(number, buffer)) {
            return end;
        }
    }
    return std::to_chars(buffer, buffer + kNumberRoom, number).ptr;
}

std::string FloatText(double number) {
    char buffer[kNumberRoom];
    return std::string(buffer, WriteFloat(number, buffer));
}

// Reads the whole text as a number; false when it is none.
bool ParseNumber(std::string_view text, double& number) {
    text = ascii::Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(number);
}

std::invalid_argument ConversionError(const TOracleValue& value, std::string_view target) {
    std::string shown = value.IsLob()    ? "a LOB"
                        : value.IsNull() ? "Null"
                                         : '"' + value.AsText() + '"';
    return std::invalid_argument("Cannot convert " + shown + " to " + std::string(target));
}

// Reads Count digits at Pos into Number; false when they are not all digits.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& number) {
    if (pos + count > text.size()) {
        return false;
    }
    const auto result = std::from_chars(text.data() + pos, text.data() + pos + count, number);
    return result.ec == std::errc() && result.ptr == text.data() + pos + count;
}

bool ReadTime(std::string_view text, std::size_t pos, TOracleDate& date) {
    return text.size() == pos + 9 && text[pos] == ' ' && text[pos + 3] == ':' &&
           text[pos + 6] == ':' && ReadDigits(text, pos + 1, 2, date.Hour) &&
           ReadDigits(text, pos + 4, 2, date.Minute) && ReadDigits(text, pos + 7, 2, date.Second);
}

bool IsValidDate(const TOracleDate& date) {
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31 &&
           date.Hour <= 23 && date.Minute <= 59 && date.Second <= 59;
}

}  // namespace

std::string DateToText(const TOracleDate& date) {
    char buffer[64];
    if (date.Hour == 0 && date.Minute == 0 && date.Second == 0) {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", date.Day, date.Month, date.Year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", date.Day, date.Month,
                      date.Year, date.Hour, date.Minute, date.Second);
    }
    return buffer;
}

TOracleDate DateFromText(std::string_view text) {
    TOracleDate date;
    bool ok = false;
    if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
        ok = ReadDigits(text, 0, 2, date.Day) && ReadDigits(text, 3, 2, date.Month) &&
             ReadDigits(text, 6, 4, date.Year);
    } else if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        ok = ReadDigits(text, 0, 4, date.Year) && ReadDigits(text, 5, 2, date.Month) &&
             ReadDigits(text, 8, 2, date.Day);
    }
    ok = ok && (text.size() == 10 || ReadTime(text, 10, date)) && IsValidDate(date);
    if (!ok) {
        throw std::invalid_argument("Cannot convert \"" + std::string(text) + "\" to a date");
    }
    return date;
}

std::string TOracleValue::AsText() const {
    struct TVisitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return FloatText(number); }
        std::string operator()(const TOracleDate& date) const { return DateToText(date); }
        std::string operator()(const std::shared_ptr<TLobLocator>& lob) const {
            if (!lob || lob->IsNull()) {
                return {};
            }
            return lob->LobType() == ltClob ? lob->Read() : HexText(lob->Read());
        }
    };
    return std::visit(TVisitor{}, data_);
}

int64_t TOracleValue::AsInteger() const {
    if (IsNull()) {
        return 0;
    }
    if (const auto* number = std::get_if<int64_t>(&data_)) {
        return *number;
    }
    return std::llround(AsFloat());
}

double TOracleValue::AsFloat() const {
    if (IsNull()) {
        return 0;
    }
    if (const auto* number = std::get_if<int64_t>(&data_)) {
        return static_cast<double>(*number);
    }
    if (const auto* number = std::get_if<double>(&data_)) {
        return *number;
    }
    double number = 0;
    if (const auto* text = std::get_if<std::string>(&data_); text && ParseNumber(*text, number)) {
        return number;
    }
    throw ConversionError(*this, "a number");
}

TOracleDate TOracleValue::AsDate() const {
    if (const auto* date = std::get_if<TOracleDate>(&data_)) {
        return *date;
    }
    if (const auto* text = std::get_if<std::string>(&data_)) {
        return DateFromText(*text);
    }
    throw ConversionError(*this, "a date");
}

std::size_t TOracleValue::TextSize() const {
    char buffer[kNumberRoom];
    if (const auto* text = std::get_if<std::string>(&data_)) {
        return text->size();
    }
    if (const auto* number = std::get_if<int64_t>(&data_)) {
        return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, *number).ptr -
                                        buffer);
    }
    if (const auto* number = std::get_if<double>(&data_)) {
        return static_cast<std::size_t>(WriteFloat(*number, buffer) - buffer);
    }
    if (const auto* date = std::get_if<TOracleDate>(&data_)) {
        // Two digits for each part but the year, four for the year.
        const auto twoDigits = [](int part) { return part >= 0 && part <= 99; };
        if (date->Year >= 0 && date->Year <= 9999 && twoDigits(date->Month) &&
            twoDigits(date->Day) && twoDigits(date->Hour) && twoDigits(date->Minute) &&
            twoDigits(date->Second)) {
            return date->Hour == 0 && date->Minute == 0 && date->Second == 0 ? 10 : 19;
        }
    }
    return AsText().size();
}

const std::shared_ptr<TLobLocator>& TOracleValue::AsLob() const {
    if (const auto* lob = std::get_if<std::shared_ptr<TLobLocator>>(&data_)) {
        return *lob;
    }
    throw ConversionError(*this, "a LOB");
}

}  // namespace quillmark
