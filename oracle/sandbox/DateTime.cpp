#include "oracle/sandbox/DateTime.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::array<std::string_view, 7> kDayNames = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                       "THURSDAY", "FRIDAY", "SATURDAY"};

// The Julian day number of 1970-01-01.
constexpr int64_t kJulianEpoch = 2440588;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int ReadFixed(std::string_view text, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 10 + (text[pos + i] - '0');
    }
    return value;
}

bool AllDigits(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[pos + i])) {
            return false;
        }
    }
    return true;
}

// 0 = Sunday.
int DayOfWeek(const TDateTime& value) {
    const int64_t days = DaysFromCivil(value.Year, value.Month, value.Day);
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int DayOfYear(const TDateTime& value) {
    return static_cast<int>(DaysFromCivil(value.Year, value.Month, value.Day) -
                            DaysFromCivil(value.Year, 1, 1)) +
           1;
}

// ISO week number (weeks start on Monday; week 1 holds the first Thursday).
int IsoWeek(const TDateTime& value) {
    const int64_t days = DaysFromCivil(value.Year, value.Month, value.Day);
    const int weekday = static_cast<int>(((days % 7) + 7 + 3) % 7);  // 0 = Monday
    const int64_t thursday = days - weekday + 3;
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(thursday, year, month, day);
    return static_cast<int>((thursday - DaysFromCivil(year, 1, 1)) / 7) + 1;
}

std::string CaseLike(std::string_view upperText, std::string_view element) {
    // «MONTH» gives upper case, «Month» capitalised, «month» lower case.
    const bool firstUpper =
        !element.empty() && std::isupper(static_cast<unsigned char>(element[0]));
    const bool secondUpper =
        element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    std::string text(upperText);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool upper = firstUpper && (i == 0 || secondUpper);
        text[i] = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])))
                        : static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return text;
}

std::string Padded(int value, int width, bool fill) {
    char buffer[32];
    if (fill) {
        std::snprintf(buffer, sizeof buffer, "%d", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    }
    return buffer;
}

// The elements of a datetime format model, longest first.
constexpr std::array<std::string_view, 44> kElements = {
    "SSSSS", "SYYYY", "MONTH", "HH24", "HH12", "RRRR", "YYYY", "IYYY", "A.M.", "P.M.", "YEAR",
    "FF1",   "FF2",   "FF3",   "FF4",  "FF5",  "FF6",  "FF7",  "FF8",  "FF9",  "MON",  "DDD",
    "DAY",   "YYY",   "SCC",   "FF",   "HH",   "MI",   "SS",   "MM",   "DD",   "DY",   "RR",
    "YY",    "AM",    "PM",    "IW",   "WW",   "FM",   "FX",   "CC",   "Q",    "D",    "W"};

// The element of Format at Pos (matched without regard to case), or the
// single letters Y and J; empty when none starts there.
std::string_view ElementAt(std::string_view format, std::size_t pos) {
    for (std::string_view element : kElements) {
        if (pos + element.size() <= format.size() &&
            ascii::SameText(format.substr(pos, element.size()), element)) {
            return format.substr(pos, element.size());
        }
    }
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[pos])));
    if (c == 'Y' || c == 'J') {
        return format.substr(pos, 1);
    }
    return {};
}

bool IsFormatPunctuation(char c) {
    return c == '-' || c == '/' || c == ',' || c == '.' || c == ';' || c == ':' || c == ' ';
}

[[noreturn]] void FormatNotRecognized() {
    throw OraError(1821, "date format not recognized");
}

}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        return 29;
    }
    return kDays[(month - 1) % 12];
}

bool IsValidDateTime(const TDateTime& value) {
    return value.Year >= -4712 && value.Year <= 9999 && value.Year != 0 && value.Month >= 1 &&
           value.Month <= 12 && value.Day >= 1 &&
           value.Day <= DaysInMonth(value.Year, value.Month) && value.Hour >= 0 &&
           value.Hour <= 23 && value.Minute >= 0 && value.Minute <= 59 && value.Second >= 0 &&
           value.Second <= 59;
}

std::string FormatStoredDate(const TDateTime& value, int fraction) {
    std::string text;
    const auto twoDigits = [](int n) { return n >= 0 && n <= 99; };
    if (value.Year >= 0 && value.Year <= 9999 && twoDigits(value.Month) && twoDigits(value.Day) &&
        twoDigits(value.Hour) && twoDigits(value.Minute) && twoDigits(value.Second)) {
        // Written digit by digit: stored dates are formatted for every row.
        text = "0000-00-00 00:00:00";
        auto put = [&text](std::size_t at, int number, int width) {
            for (int i = width - 1; i >= 0; --i) {
                text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + number % 10);
                number /= 10;
            }
        };
        put(0, value.Year, 4);
        put(5, value.Month, 2);
        put(8, value.Day, 2);
        put(11, value.Hour, 2);
        put(14, value.Minute, 2);
        put(17, value.Second, 2);
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.Year,
                      value.Month, value.Day, value.Hour, value.Minute, value.Second);
        text = buffer;
    }
    if (fraction > 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%09d", value.Nanosecond);
        text += '.';
        text.append(digits, static_cast<std::size_t>(std::min(fraction, 9)));
    }
    return text;
}

std::optional<TDateTime> ParseStoredDate(std::string_view text) {
    TDateTime value;
    if (text.size() < 10 || !AllDigits(text, 0, 4) || text[4] != '-' || !AllDigits(text, 5, 2) ||
        text[7] != '-' || !AllDigits(text, 8, 2)) {
        return std::nullopt;
    }
    value.Year = ReadFixed(text, 0, 4);
    value.Month = ReadFixed(text, 5, 2);
    value.Day = ReadFixed(text, 8, 2);
    std::size_t pos = 10;
    if (pos < text.size()) {
        if ((text[pos] != ' ' && text[pos] != 'T') || !AllDigits(text, pos + 1, 2) ||
            pos + 3 >= text.size() || text[pos + 3] != ':' || !AllDigits(text, pos + 4, 2)) {
            return std::nullopt;
        }
        value.Hour = ReadFixed(text, pos + 1, 2);
        value.Minute = ReadFixed(text, pos + 4, 2);
        pos += 6;
        if (pos < text.size()) {
            if (text[pos] != ':' || !AllDigits(text, pos + 1, 2)) {
                return std::nullopt;
            }
            value.Second = ReadFixed(text, pos + 1, 2);
            pos += 3;
        }
        if (pos < text.size()) {
            if (text[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
            int digits = 0;
            int nanos = 0;
            while (pos < text.size() && IsDigit(text[pos])) {
                if (digits < 9) {
                    nanos = nanos * 10 + (text[pos] - '0');
                    ++digits;
                }
                ++pos;
            }
            if (digits == 0 || pos != text.size()) {
                return std::nullopt;
            }
            for (; digits < 9; ++digits) {
                nanos *= 10;
            }
            value.Nanosecond = nanos;
        }
    }
    if (!IsValidDateTime(value)) {
        return std::nullopt;
    }
    return value;
}

double DateToDayNumber(const TDateTime& value) {
    return static_cast<double>(DaysFromCivil(value.Year, value.Month, value.Day)) +
           (value.Hour * 3600.0 + value.Minute * 60.0 + value.Second + value.Nanosecond / 1e9) /
               86400.0;
}

TDateTime DayNumberToDate(double days) {
    const double whole = std::floor(days);
    TDateTime value;
    CivilFromDays(static_cast<int64_t>(whole), value.Year, value.Month, value.Day);
    // Round to the second: DATE arithmetic keeps whole seconds.
    auto seconds = static_cast<int64_t>(std::llround((days - whole) * 86400.0));
    if (seconds >= 86400) {
        CivilFromDays(static_cast<int64_t>(whole) + 1, value.Year, value.Month, value.Day);
        seconds -= 86400;
    }
    value.Hour = static_cast<int>(seconds / 3600);
    value.Minute = static_cast<int>(seconds / 60 % 60);
    value.Second = static_cast<int>(seconds % 60);
    return value;
}

TDateTime AddMonths(const TDateTime& value, int months) {
    TDateTime result = value;
    const int total = value.Year * 12 + (value.Month - 1) + months;
    result.Year = total >= 0 ? total / 12 : (total - 11) / 12;
    result.Month = total - result.Year * 12 + 1;
    const int lastDay = DaysInMonth(result.Year, result.Month);
    if (value.Day == DaysInMonth(value.Year, value.Month) || value.Day > lastDay) {
        result.Day = lastDay;
    }
    return result;
}

TDateTime LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    TDateTime value;
    value.Year = local.tm_year + 1900;
    value.Month = local.tm_mon + 1;
    value.Day = local.tm_mday;
    value.Hour = local.tm_hour;
    value.Minute = local.tm_min;
    value.Second = std::min(local.tm_sec, 59);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    value.Nanosecond = static_cast<int>(micros) * 1000;
    return value;
}

std::string FormatDateTime(const TDateTime& value, std::string_view format) {
    std::string out;
    bool fill = false;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        if (c == '"') {
            const std::size_t end = format.find('"', pos + 1);
            if (end == std::string_view::npos) {
                FormatNotRecognized();
            }
            out += format.substr(pos + 1, end - pos - 1);
            pos = end + 1;
            continue;
        }
        const std::string_view element = ElementAt(format, pos);
        if (element.empty()) {
            if (IsFormatPunctuation(c) || c == '!' || c == '(' || c == ')' || c == '_') {
                out += c;
                ++pos;
                continue;
            }
            FormatNotRecognized();
        }
        pos += element.size();
        const std::string upper = ascii::Upper(element);
        const int hour12 = value.Hour % 12 == 0 ? 12 : value.Hour % 12;
        if (upper == "FM") {
            fill = !fill;
        } else if (upper == "FX") {
        } else if (upper == "YYYY" || upper == "RRRR" || upper == "SYYYY" || upper == "IYYY") {
            out += Padded(value.Year, 4, fill);
        } else if (upper == "YYY") {
            out += Padded(value.Year % 1000, 3, fill);
        } else if (upper == "YY" || upper == "RR") {
            out += Padded(value.Year % 100, 2, fill);
        } else if (upper == "Y") {
            out += Padded(value.Year % 10, 1, fill);
        } else if (upper == "YEAR") {
            throw OraError(1821,
                           "date format not recognized (YEAR is not supported by the sandbox)");
        } else if (upper == "CC" || upper == "SCC") {
            out += Padded((value.Year + 99) / 100, 2, fill);
        } else if (upper == "Q") {
            out += std::to_string((value.Month - 1) / 3 + 1);
        } else if (upper == "MM") {
            out += Padded(value.Month, 2, fill);
        } else if (upper == "MON") {
            out += CaseLike(kMonthNames[static_cast<std::size_t>(value.Month - 1)].substr(0, 3),
                            element);
        } else if (upper == "MONTH") {
            std::string name =
                CaseLike(kMonthNames[static_cast<std::size_t>(value.Month - 1)], element);
            if (!fill) {
                name.resize(9, ' ');
            }
            out += name;
        } else if (upper == "DD") {
            out += Padded(value.Day, 2, fill);
        } else if (upper == "DDD") {
            out += Padded(DayOfYear(value), 3, fill);
        } else if (upper == "D") {
            out += std::to_string(DayOfWeek(value) + 1);
        } else if (upper == "DY") {
            out += CaseLike(kDayNames[static_cast<std::size_t>(DayOfWeek(value))].substr(0, 3),
                            element);
        } else if (upper == "DAY") {
            std::string name =
                CaseLike(kDayNames[static_cast<std::size_t>(DayOfWeek(value))], element);
            if (!fill) {
                name.resize(9, ' ');
            }
            out += name;
        } else if (upper == "W") {
            out += std::to_string((value.Day - 1) / 7 + 1);
        } else if (upper == "WW") {
            out += Padded((DayOfYear(value) - 1) / 7 + 1, 2, fill);
        } else if (upper == "IW") {
            out += Padded(IsoWeek(value), 2, fill);
        } else if (upper == "J") {
            out += std::to_string(DaysFromCivil(value.Year, value.Month, value.Day) + kJulianEpoch);
        } else if (upper == "HH" || upper == "HH12") {
            out += Padded(hour12, 2, fill);
        } else if (upper == "HH24") {
            out += Padded(value.Hour, 2, fill);
        } else if (upper == "MI") {
            out += Padded(value.Minute, 2, fill);
        } else if (upper == "SS") {
            out += Padded(value.Second, 2, fill);
        } else if (upper == "SSSSS") {
            out += Padded(value.Hour * 3600 + value.Minute * 60 + value.Second, 5, fill);
        } else if (upper.rfind("FF", 0) == 0) {
            const int digits = upper.size() > 2 ? upper[2] - '0' : 6;
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%09d", value.Nanosecond);
            out.append(buffer, static_cast<std::size_t>(digits));
        } else if (upper == "AM" || upper == "PM") {
            out += CaseLike(value.Hour < 12 ? "AM" : "PM", element);
        } else if (upper == "A.M." || upper == "P.M.") {
            out += CaseLike(value.Hour < 12 ? "A.M." : "P.M.", element);
        }
    }
    return out;
}

TDateTime ParseDateTime(std::string_view text, std::string_view format, const TDateTime& now) {
    TDateTime value;
    value.Year = now.Year;
    value.Month = now.Month;
    std::optional<int> hour12;
    std::optional<bool> afternoon;
    std::size_t pos = 0;
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
    };
    auto readNumber = [&](std::size_t maxDigits, bool allowSign = false) -> int {
        skipBlanks();
        bool negative = false;
        if (allowSign && pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            negative = text[pos] == '-';
            ++pos;
        }
        std::size_t digits = 0;
        int number = 0;
        while (pos < text.size() && IsDigit(text[pos]) && digits < maxDigits) {
            number = number * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            throw OraError(1858, "a non-numeric character was found where a numeric was expected");
        }
        return negative ? -number : number;
    };
    auto readWord = [&]() {
        skipBlanks();
        std::string word;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
            ++pos;
        }
        return word;
    };
    while (at < format.size()) {
        const char c = format[at];
        if (c == '"') {
            const std::size_t end = format.find('"', at + 1);
            if (end == std::string_view::npos) {
                FormatNotRecognized();
            }
            const std::string_view literal = format.substr(at + 1, end - at - 1);
            if (text.substr(pos, literal.size()) != literal) {
                throw OraError(1861, "literal does not match format string");
            }
            pos += literal.size();
            at = end + 1;
            continue;
        }
        const std::string_view element = ElementAt(format, at);
        if (element.empty()) {
            if (!IsFormatPunctuation(c)) {
                FormatNotRecognized();
            }
            ++at;
            // Any punctuation in the text matches punctuation in the format.
            skipBlanks();
            if (pos < text.size() && !IsDigit(text[pos]) &&
                !std::isalpha(static_cast<unsigned char>(text[pos]))) {
                ++pos;
            } else if (c != ' ' && pos < text.size()) {
                throw OraError(1861, "literal does not match format string");
            }
            continue;
        }
        at += element.size();
        if (pos >= text.size()) {
            continue;
        }
        const std::string upper = ascii::Upper(element);
        if (upper == "FM" || upper == "FX") {
        } else if (upper == "YYYY" || upper == "SYYYY" || upper == "IYYY") {
            value.Year = readNumber(4, upper == "SYYYY");
        } else if (upper == "RRRR" || upper == "RR") {
            const std::size_t start = pos;
            int year = readNumber(upper == "RR" ? 2 : 4);
            if (pos - start <= 2) {
                const int current = now.Year % 100;
                const int century = now.Year - current;
                if (current < 50) {
                    year += year < 50 ? century : century - 100;
                } else {
                    year += year < 50 ? century + 100 : century;
                }
            }
            value.Year = year;
        } else if (upper == "YYY" || upper == "YY" || upper == "Y") {
            const int digits = static_cast<int>(upper.size());
            int modulus = 1;
            for (int i = 0; i < digits; ++i) {
                modulus *= 10;
            }
            value.Year =
                now.Year - now.Year % modulus + readNumber(static_cast<std::size_t>(digits));
        } else if (upper == "MM") {
            value.Month = readNumber(2);
            if (value.Month < 1 || value.Month > 12) {
                throw OraError(1843, "not a valid month");
            }
        } else if (upper == "MON" || upper == "MONTH") {
            const std::string word = readWord();
            int month = 0;
            for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
                if (word.size() >= 3 &&
                    (word == kMonthNames[i] || word == kMonthNames[i].substr(0, 3))) {
                    month = static_cast<int>(i) + 1;
                }
            }
            if (month == 0) {
                throw OraError(1843, "not a valid month");
            }
            value.Month = month;
        } else if (upper == "DD") {
            value.Day = readNumber(2);
        } else if (upper == "DDD") {
            const int day = readNumber(3);
            CivilFromDays(DaysFromCivil(value.Year, 1, 1) + day - 1, value.Year, value.Month,
                          value.Day);
        } else if (upper == "DY" || upper == "DAY") {
            readWord();
        } else if (upper == "D") {
            readNumber(1);
        } else if (upper == "J") {
            CivilFromDays(readNumber(7) - kJulianEpoch, value.Year, value.Month, value.Day);
        } else if (upper == "HH" || upper == "HH12") {
            hour12 = readNumber(2);
            if (*hour12 < 1 || *hour12 > 12) {
                throw OraError(1849, "hour must be between 1 and 12");
            }
        } else if (upper == "HH24") {
            value.Hour = readNumber(2);
            if (value.Hour > 23) {
                throw OraError(1850, "hour must be between 0 and 23");
            }
        } else if (upper == "MI") {
            value.Minute = readNumber(2);
            if (value.Minute > 59) {
                throw OraError(1851, "minutes must be between 0 and 59");
            }
        } else if (upper == "SS") {
            value.Second = readNumber(2);
            if (value.Second > 59) {
                throw OraError(1852, "seconds must be between 0 and 59");
            }
        } else if (upper == "SSSSS") {
            const int seconds = readNumber(5);
            value.Hour = seconds / 3600;
            value.Minute = seconds / 60 % 60;
            value.Second = seconds % 60;
        } else if (upper.rfind("FF", 0) == 0) {
            const std::size_t start = pos;
            int nanos = readNumber(9);
            for (std::size_t digits = pos - start; digits < 9; ++digits) {
                nanos *= 10;
            }
            value.Nanosecond = nanos;
        } else if (upper == "AM" || upper == "PM" || upper == "A.M." || upper == "P.M.") {
            skipBlanks();
            std::string word;
            while (pos < text.size() &&
                   (std::isalpha(static_cast<unsigned char>(text[pos])) || text[pos] == '.')) {
                if (text[pos] != '.') {
                    word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
                }
                ++pos;
            }
            if (word != "AM" && word != "PM") {
                throw OraError(1855, "AM/A.M. or PM/P.M. required");
            }
            afternoon = word == "PM";
        } else {
            FormatNotRecognized();
        }
    }
    skipBlanks();
    if (pos < text.size()) {
        throw OraError(1830, "date format picture ends before converting entire input string");
    }
    if (hour12) {
        value.Hour = *hour12 % 12 + (afternoon.value_or(false) ? 12 : 0);
    }
    if (value.Year == 0 || value.Year < -4712 || value.Year > 9999) {
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    }
    if (value.Day < 1 || value.Day > DaysInMonth(value.Year, value.Month)) {
        throw OraError(1847, "day of month must be between 1 and last day of month");
    }
    return value;
}

TDateTime TruncateDate(const TDateTime& value, std::string_view unit) {
    const std::string u = ascii::Upper(ascii::Trim(unit));
    TDateTime result{value.Year, value.Month, value.Day, 0, 0, 0, 0};
    if (u == "DD" || u == "DDD" || u == "J") {
        return result;
    }
    if (u == "HH" || u == "HH12" || u == "HH24") {
        result.Hour = value.Hour;
        return result;
    }
    if (u == "MI") {
        result.Hour = value.Hour;
        result.Minute = value.Minute;
        return result;
    }
    if (u == "MM" || u == "MON" || u == "MONTH" || u == "RM") {
        result.Day = 1;
        return result;
    }
    if (u == "Q") {
        result.Day = 1;
        result.Month = (value.Month - 1) / 3 * 3 + 1;
        return result;
    }
    if (u == "YYYY" || u == "SYYYY" || u == "YEAR" || u == "SYEAR" || u == "YYY" || u == "YY" ||
        u == "Y" || u == "RRRR" || u == "RR") {
        result.Day = 1;
        result.Month = 1;
        return result;
    }
    if (u == "CC" || u == "SCC") {
        result.Day = 1;
        result.Month = 1;
        result.Year = (value.Year - 1) / 100 * 100 + 1;
        return result;
    }
    const int64_t days = DaysFromCivil(value.Year, value.Month, value.Day);
    int64_t start = days;
    if (u == "DAY" || u == "DY" || u == "D") {
        start = days - DayOfWeek(value);
    } else if (u == "IW") {
        start = days - (DayOfWeek(value) + 6) % 7;
    } else if (u == "WW") {
        start = days - (DayOfYear(value) - 1) % 7;
    } else if (u == "W") {
        start = days - (value.Day - 1) % 7;
    } else {
        FormatNotRecognized();
    }
    CivilFromDays(start, result.Year, result.Month, result.Day);
    return result;
}

TDateTime RoundDate(const TDateTime& value, std::string_view unit) {
    const std::string u = ascii::Upper(ascii::Trim(unit));
    TDateTime start = TruncateDate(value, u);
    TDateTime next = start;
    bool up = false;
    if (u == "DD" || u == "DDD" || u == "J") {
        up = value.Hour >= 12;
        next = DayNumberToDate(DateToDayNumber(start) + 1);
    } else if (u == "HH" || u == "HH12" || u == "HH24") {
        up = value.Minute >= 30;
        next = DayNumberToDate(DateToDayNumber(start) + 1.0 / 24);
    } else if (u == "MI") {
        up = value.Second >= 30;
        next = DayNumberToDate(DateToDayNumber(start) + 1.0 / 1440);
    } else if (u == "MM" || u == "MON" || u == "MONTH" || u == "RM") {
        up = value.Day >= 16;
        next = AddMonths(start, 1);
    } else if (u == "Q") {
        up = value.Month - start.Month > 1 || (value.Month - start.Month == 1 && value.Day >= 16);
        next = AddMonths(start, 3);
    } else if (u == "YYYY" || u == "SYYYY" || u == "YEAR" || u == "SYEAR" || u == "YYY" ||
               u == "YY" || u == "Y" || u == "RRRR" || u == "RR") {
        up = value.Month >= 7;
        next = AddMonths(start, 12);
    } else if (u == "CC" || u == "SCC") {
        up = value.Year % 100 > 50 || value.Year % 100 == 0 ? false : value.Year % 100 >= 51;
        next = AddMonths(start, 1200);
    } else {
        // Weeks: the nearer of the two week starts.
        next = DayNumberToDate(DateToDayNumber(start) + 7);
        up = DateToDayNumber(value) - DateToDayNumber(start) >= 3.5;
    }
    return up ? next : start;
}

}  // namespace quillmark::sandbox
