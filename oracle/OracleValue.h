// One value that crosses the session interface: a bind variable's value or a
// field's value in a fetched row.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace quillmark {

class TLobLocator;

// An Oracle DATE: calendar date and time of day, no time zone.
struct TOracleDate {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    auto operator<=>(const TOracleDate&) const = default;
};

// "DD.MM.YYYY HH:MM:SS"; at midnight only "DD.MM.YYYY".
std::string DateToText(const TOracleDate& date);

// Reads "DD.MM.YYYY", "DD.MM.YYYY HH:MM:SS", "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS"; raises std::invalid_argument for anything else.
TOracleDate DateFromText(std::string_view text);

// Null, a text (Windows-1251), an integer, a floating-point number, a date or
// a LOB locator. Converting constructors make tests and callers short:
// TOracleValue("KING"), TOracleValue(5000), TOracleValue() is Null.
class TOracleValue {
public:
    using TData = std::variant<std::monostate, std::string, int64_t, double, TOracleDate,
                               std::shared_ptr<TLobLocator>>;

    TOracleValue() = default;
    TOracleValue(std::nullptr_t) {}
    TOracleValue(bool) = delete;
    TOracleValue(std::string text) : data_(std::move(text)) {}
    TOracleValue(std::string_view text) : data_(std::string(text)) {}
    TOracleValue(const char* text) : data_(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TOracleValue(T number)
        : data_(static_cast<int64_t>(number)) {}
    TOracleValue(double number) : data_(number) {}
    TOracleValue(const TOracleDate& date) : data_(date) {}
    template <typename TLob>
    requires std::convertible_to<std::shared_ptr<TLob>, std::shared_ptr<TLobLocator>> TOracleValue(
        std::shared_ptr<TLob> lob)
        : data_(std::shared_ptr<TLobLocator>(std::move(lob))) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(data_); }
    bool IsText() const { return std::holds_alternative<std::string>(data_); }
    bool IsInteger() const { return std::holds_alternative<int64_t>(data_); }
    bool IsFloat() const { return std::holds_alternative<double>(data_); }
    bool IsDate() const { return std::holds_alternative<TOracleDate>(data_); }
    bool IsLob() const { return std::holds_alternative<std::shared_ptr<TLobLocator>>(data_); }
    const TData& Data() const { return data_; }

    // Null gives ""; numbers in decimal with "." ; dates by DateToText; a CLOB
    // its whole content, a BLOB its bytes in upper-case hexadecimal, a null
    // locator "".
    std::string AsText() const;
    // The size of AsText's text; numbers and dates are measured without
    // making a string.
    std::size_t TextSize() const;
    // Null gives 0; a float or a numeric text is rounded to the nearest
    // integer. Anything else raises std::invalid_argument.
    int64_t AsInteger() const;
    // Null gives 0; texts are read as numbers. Dates and LOBs raise.
    double AsFloat() const;
    // A date, or a text DateFromText reads. Anything else, Null included, raises.
    TOracleDate AsDate() const;
    // The locator; anything else raises std::invalid_argument.
    const std::shared_ptr<TLobLocator>& AsLob() const;

    // LOBs compare by identity.
    bool operator==(const TOracleValue&) const = default;

private:
    TData data_;
};

// The Null value, for tables of values: {"KING", NullValue}.
inline const TOracleValue NullValue{};

}  // namespace quillmark
