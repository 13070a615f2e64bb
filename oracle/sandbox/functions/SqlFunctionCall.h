// The calling convention of the sandbox's SQL functions: the arguments of
// one call read as Oracle reads them and the result set as Oracle gives it.
// Internal to the SQL function files.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/sandbox/functions/FunctionFault.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sqlite/Sqlite.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/DecimalArithmetic.h"
#include "oracle/sandbox/types/DecimalNumber.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox::functions {

// ---- Arguments and results ----

// Raised inside a function; becomes the statement's error.
struct TFunctionError {
    TFunctionFault Fault;
};

// The fault of Oracle's error Code: «ORA-nnnnn: Text».
inline TFunctionFault FaultOf(int code, std::string_view text) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return TFunctionFault{code, prefix + std::string(text)};
}

[[noreturn]] inline void Fail(int code, std::string_view text) {
    throw TFunctionError{FaultOf(code, text)};
}

[[noreturn]] inline void InvalidNumber() {
    Fail(1722, "invalid number");
}

class TCall {
public:
    TCall(sqlite3_context* context, int argc, sqlite3_value** argv, TFunctionSession* session)
        : context_(context), argc_(argc), argv_(argv), session_(session) {}

    int Count() const { return argc_; }
    TFunctionSession& Session() const { return *session_; }
    sqlite3_context* Context() const { return context_; }

    int Type(int i) const { return sqlite3_value_type(argv_[i]); }
    bool IsNull(int i) const {
        return i >= argc_ || Type(i) == SQLITE_NULL ||
               (Type(i) == SQLITE_TEXT && sqlite3_value_bytes(argv_[i]) == 0);
    }
    bool AnyNull() const {
        for (int i = 0; i < argc_; ++i) {
            if (IsNull(i)) {
                return true;
            }
        }
        return false;
    }
    bool IsNumber(int i) const { return Type(i) == SQLITE_INTEGER || Type(i) == SQLITE_FLOAT; }
    bool IsInteger(int i) const { return Type(i) == SQLITE_INTEGER; }

    // The argument as text (Windows-1251): numbers as Oracle writes them.
    std::string Text(int i) const {
        switch (Type(i)) {
            case SQLITE_INTEGER:
                return NumberToText(static_cast<int64_t>(sqlite3_value_int64(argv_[i])));
            case SQLITE_FLOAT: {
                std::string text = NumberToText(sqlite3_value_double(argv_[i]));
                const char decimal = session_->Nls().DecimalChar;
                if (decimal != '.') {
                    std::replace(text.begin(), text.end(), '.', decimal);
                }
                return text;
            }
            case SQLITE_NULL:
                return {};
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(argv_[i]));
                const int size = sqlite3_value_bytes(argv_[i]);
                static constexpr char kDigits[] = "0123456789ABCDEF";
                std::string hex;
                for (int k = 0; k < size; ++k) {
                    hex += kDigits[bytes[k] >> 4];
                    hex += kDigits[bytes[k] & 0xF];
                }
                return hex;
            }
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv_[i]));
                return FromUtf8(std::string_view(
                    text, static_cast<std::size_t>(sqlite3_value_bytes(argv_[i]))));
            }
        }
    }

    double Number(int i) const {
        if (Type(i) == SQLITE_INTEGER) {
            return static_cast<double>(sqlite3_value_int64(argv_[i]));
        }
        if (Type(i) == SQLITE_FLOAT) {
            return sqlite3_value_double(argv_[i]);
        }
        const std::string text = NumericText(i);
        double value = 0;
        if (!TextToNumber(text, value)) {
            InvalidNumber();
        }
        RequireExactNumber(text);
        return value;
    }

    // A numeric argument as its decimal digits: a double as the shortest
    // decimal that reads back as it (the number that was stored), a text
    // as the number it writes (ORA-01722 when none).
    TDecimalNumber Decimal(int i) const {
        if (Type(i) == SQLITE_INTEGER) {
            return DecimalOf(static_cast<int64_t>(sqlite3_value_int64(argv_[i])));
        }
        if (Type(i) == SQLITE_FLOAT) {
            const double value = sqlite3_value_double(argv_[i]);
            if (!std::isfinite(value)) {
                Fail(1426, "numeric overflow");
            }
            return DecimalOf(value);
        }
        TDecimalNumber number;
        NumberText(i, number);
        return number;
    }

    // A stored number argument as a short decimal (the fast path of + and
    // -); nothing for a text or a number that does not fit.
    std::optional<TShortDecimal> ShortDecimal(int i) const {
        if (Type(i) == SQLITE_INTEGER) {
            return ShortDecimalOf(static_cast<int64_t>(sqlite3_value_int64(argv_[i])));
        }
        if (Type(i) == SQLITE_FLOAT) {
            return ShortDecimalOf(sqlite3_value_double(argv_[i]));
        }
        return std::nullopt;
    }

    // A text argument as the decimal number it writes (ORA-01722 when none).
    void NumberText(int i, TDecimalNumber& number) const {
        const auto parsed = ParseDecimal(NumericText(i));
        if (!parsed) {
            InvalidNumber();
        }
        number = *parsed;
    }

    // A date or timestamp argument as a text in the session's format.
    std::string DateText(const TDateTime& value, bool timestamp) const {
        const TNlsSettings& nls = session_->Nls();
        return FormatDateTime(value, timestamp ? nls.TimestampFormat : nls.DateFormat);
    }
    // A text argument read as a date in the session's format (a stored
    // date as it stands).
    TDateTime TextAsDate(int i, bool timestamp) const {
        if (auto date = Date(i)) {
            return *date;
        }
        const TNlsSettings& nls = session_->Nls();
        return ParseDateTime(Text(i), timestamp ? nls.TimestampFormat : nls.DateFormat,
                             session_->StatementTime());
    }

    int64_t Integer(int i) const {
        if (Type(i) == SQLITE_INTEGER) {
            return sqlite3_value_int64(argv_[i]);
        }
        return static_cast<int64_t>(std::trunc(Number(i)));
    }

    // A date argument: a stored date text. Numbers are no dates.
    std::optional<TDateTime> Date(int i) const {
        if (Type(i) != SQLITE_TEXT) {
            return std::nullopt;
        }
        return ParseStoredDate(Text(i));
    }
    TDateTime RequireDate(int i) const {
        if (auto date = Date(i)) {
            return *date;
        }
        if (IsNumber(i)) {
            Fail(932, "inconsistent datatypes: expected DATE got NUMBER");
        }
        Fail(1861, "literal does not match format string");
    }

    void ResultNull() const { sqlite3_result_null(context_); }
    void ResultText(std::string_view text) const {
        if (text.empty()) {
            sqlite3_result_null(context_);
            return;
        }
        const std::string utf8 = ToUtf8(text);
        sqlite3_result_text64(context_, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void ResultNumber(double value) const {
        if (!std::isfinite(value)) {
            Fail(1426, "numeric overflow");
        }
        if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
            sqlite3_result_int64(context_, static_cast<int64_t>(value));
        } else {
            sqlite3_result_double(context_, value);
        }
    }
    void ResultInteger(int64_t value) const { sqlite3_result_int64(context_, value); }
    // A number in the form the sandbox keeps it.
    void ResultDecimal(const TDecimalNumber& value) const { ResultStored(StoredNumberOf(value)); }
    void ResultStored(const TStoredNumber& stored) const {
        if (const auto* integer = std::get_if<int64_t>(&stored)) {
            sqlite3_result_int64(context_, *integer);
        } else {
            sqlite3_result_double(context_, std::get<double>(stored));
        }
    }
    void ResultDate(const TDateTime& value, int fraction = 0) const {
        if (!IsValidDateTime(value)) {
            Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
        }
        ResultText(FormatStoredDate(value, fraction));
    }
    void ResultValue(int i) const { sqlite3_result_value(context_, argv_[i]); }
    sqlite3_value* Value(int i) const { return argv_[i]; }

private:
    // A text to be read as a number, with the point for the session's
    // decimal character.
    std::string NumericText(int i) const {
        std::string text = Text(i);
        const char decimal = session_->Nls().DecimalChar;
        if (decimal != '.') {
            if (text.find('.') != std::string::npos) {
                InvalidNumber();
            }
            std::replace(text.begin(), text.end(), decimal, '.');
        }
        return text;
    }

    sqlite3_context* context_;
    int argc_;
    sqlite3_value** argv_;
    TFunctionSession* session_;
};

}  // namespace quillmark::sandbox::functions
