// Dates as the sandbox stores them and Oracle's datetime format models.
// A DATE is kept as the text «YYYY-MM-DD HH24:MI:SS» (the sandbox's
// NLS_DATE_FORMAT, so that implicit conversions and storage agree), a
// TIMESTAMP with «.FFFFFF» after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::sandbox {

struct TDateTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Nanosecond = 0;

    auto operator<=>(const TDateTime&) const = default;
};

// The sandbox's NLS_DATE_FORMAT.
inline constexpr std::string_view kDateFormat = "YYYY-MM-DD HH24:MI:SS";

// «YYYY-MM-DD HH:MM:SS»; with Fraction digits of the fraction of a second
// after a point when Fraction > 0.
std::string FormatStoredDate(const TDateTime& value, int fraction = 0);
// Reads «YYYY-MM-DD», «YYYY-MM-DD HH:MM[:SS[.F...]]» and «YYYY-MM-DDTHH:MM:SS»;
// nothing for any other text or an impossible date.
std::optional<TDateTime> ParseStoredDate(std::string_view text);

// Days since 1970-01-01 and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
int DaysInMonth(int year, int month);
bool IsValidDateTime(const TDateTime& value);

// The date as a number of days (with the time as a fraction) and back.
double DateToDayNumber(const TDateTime& value);
TDateTime DayNumberToDate(double days);

// ADD_MONTHS: the last day of a month stays the last day.
TDateTime AddMonths(const TDateTime& value, int months);

// The current local time.
TDateTime LocalNow();

// TO_CHAR(date, Format). Raises EOracleError (ORA-01821) for an unknown element.
std::string FormatDateTime(const TDateTime& value, std::string_view format);
// TO_DATE(Text, Format): raises EOracleError (ORA-01861, ORA-01843, ...)
// when Text does not match. Missing fields default as Oracle's do: the
// current year and month, day 1, midnight.
TDateTime ParseDateTime(std::string_view text, std::string_view format, const TDateTime& now);

// TRUNC and ROUND of a date to a format unit (DD, MM, YYYY, HH, MI, Q, IW, ...).
TDateTime TruncateDate(const TDateTime& value, std::string_view unit);
TDateTime RoundDate(const TDateTime& value, std::string_view unit);

}  // namespace quillmark::sandbox
