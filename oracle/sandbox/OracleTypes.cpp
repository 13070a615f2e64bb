/*
 * Describes an Oracle column type held in TOracleType, converts it to and from the declared type
 * text stored in SQLite, and converts numbers to and from Oracle's number text. SqliteType writes
 * a declaration that FromSqliteType reads back, so a type survives a trip through SQLite's schema:
 * character semantics travel as a _CHAR suffix on the name, and INTEGER comes back as NUMBER(*,0).
 * The other methods derive display names, byte lengths, field types and sizes only from Kind,
 * Length, Precision, Scale and CharSemantics. NumberToText drops the zero before a point and
 * writes finite doubles without an exponent, and TextToNumber accepts only plain decimal text.
 */
#include "oracle/sandbox/OracleTypes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/AsciiText.h"

namespace quillmark::sandbox {

namespace {

// Pairs a kind with its Oracle keyword; kTypeNames is the one table that both KindName and
// FromSqliteType search, so a kind listed there is both printable and parseable.
struct TTypeName {
    TOracleTypeKind Kind;
    std::string_view Name;
};

constexpr TTypeName kTypeNames[] = {
    {TOracleTypeKind::Number, "NUMBER"},
    {TOracleTypeKind::Float, "FLOAT"},
    {TOracleTypeKind::BinaryFloat, "BINARY_FLOAT"},
    {TOracleTypeKind::BinaryDouble, "BINARY_DOUBLE"},
    {TOracleTypeKind::Varchar2, "VARCHAR2"},
    {TOracleTypeKind::NVarchar2, "NVARCHAR2"},
    {TOracleTypeKind::Char, "CHAR"},
    {TOracleTypeKind::NChar, "NCHAR"},
    {TOracleTypeKind::Date, "DATE"},
    {TOracleTypeKind::Timestamp, "TIMESTAMP"},
    {TOracleTypeKind::Clob, "CLOB"},
    {TOracleTypeKind::NClob, "NCLOB"},
    {TOracleTypeKind::Blob, "BLOB"},
    {TOracleTypeKind::Raw, "RAW"},
    {TOracleTypeKind::Long, "LONG"},
    {TOracleTypeKind::Rowid, "ROWID"},
};

// Linear search of kTypeNames; a kind not in the table prints as VARCHAR2 instead of failing.
std::string_view KindName(TOracleTypeKind kind) {
    for (const TTypeName& entry : kTypeNames) {
        if (entry.Kind == kind) {
            return entry.Name;
        }
    }
    return "VARCHAR2";
}

// Reads an unsigned integer or "*" (as -1) at Pos.
bool ReadInteger(std::string_view text, std::size_t& pos, int& value) {
    // Leading spaces are skipped so «NUMBER( 10 , 2)» parses; spaces after the number are left for
    // the caller.
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '*') {
        ++pos;
        value = -1;
        return true;
    }
    // The sign is taken by hand and the digits by from_chars, so a «-» with no digit after it
    // fails; pos moves past the digits only on success.
    bool negative = false;
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (result.ec != std::errc()) {
        return false;
    }
    pos = static_cast<std::size_t>(result.ptr - text.data());
    if (negative) {
        value = -value;
    }
    return true;
}

}  // namespace

// Only TIMESTAMP carries its fractional precision in the name, defaulting to 6 when unset, e.g.
// TIMESTAMP(3) for Precision 3.
std::string TOracleType::DataType() const {
    if (Kind == TOracleTypeKind::Timestamp) {
        return "TIMESTAMP(" + std::to_string(Precision.value_or(6)) + ")";
    }
    return std::string(KindName(Kind));
}

// Fixed byte sizes for most kinds, the declared Length for VARCHAR2, CHAR and RAW, twice Length
// for the national character kinds, and 0 for LONG.
int TOracleType::DataLength() const {
    switch (Kind) {
        case TOracleTypeKind::Number:
        case TOracleTypeKind::Float:
            return 22;
        case TOracleTypeKind::BinaryFloat:
            return 4;
        case TOracleTypeKind::BinaryDouble:
            return 8;
        case TOracleTypeKind::Varchar2:
        case TOracleTypeKind::Char:
        case TOracleTypeKind::Raw:
            return Length;
        case TOracleTypeKind::NVarchar2:
        case TOracleTypeKind::NChar:
            return Length * 2;
        case TOracleTypeKind::Date:
            return 7;
        case TOracleTypeKind::Timestamp:
            return 11;
        case TOracleTypeKind::Clob:
        case TOracleTypeKind::NClob:
        case TOracleTypeKind::Blob:
            return 4000;
        case TOracleTypeKind::Long:
            return 0;
        case TOracleTypeKind::Rowid:
            return 10;
    }
    return 0;
}

std::string TOracleType::Declaration() const {
    std::string text(KindName(Kind));
    switch (Kind) {
        case TOracleTypeKind::Number:
            // NUMBER(*,0), as INTEGER declares it, reads back from «INTEGER».
            if (Precision && *Precision < 0) {
                // A negative Precision stands for «*»; with a nonzero scale, 38 is written in its
                // place, so Scale 2 gives NUMBER(38,2).
                return Scale.value_or(0) == 0 ? std::string("INTEGER")
                                              : "NUMBER(38," + std::to_string(*Scale) + ")";
            }
            // Scale 0 is left out, so Precision 10 with Scale 0 gives NUMBER(10) and with Scale 2
            // gives NUMBER(10,2); no Precision gives a bare NUMBER.
            if (Precision) {
                text += "(" + std::to_string(*Precision);
                if (Scale && *Scale != 0) {
                    text += "," + std::to_string(*Scale);
                }
                text += ")";
            }
            break;
        case TOracleTypeKind::Float:
            if (Precision) {
                text += "(" + std::to_string(*Precision) + ")";
            }
            break;
        case TOracleTypeKind::Varchar2:
        case TOracleTypeKind::NVarchar2:
        case TOracleTypeKind::Char:
        case TOracleTypeKind::NChar:
        case TOracleTypeKind::Raw:
            // Length is always written for these kinds, with CHAR inside the parentheses for
            // character semantics, e.g. VARCHAR2(20 CHAR).
            text += "(" + std::to_string(Length) + (CharSemantics ? " CHAR" : "") + ")";
            break;
        case TOracleTypeKind::Timestamp:
            text += "(" + std::to_string(Precision.value_or(6)) + ")";
            break;
        // DATE, the binary floats, the LOBs, LONG and ROWID take no arguments.
        default:
            break;
    }
    return text;
}

std::string TOracleType::SqliteType() const {
    // LONG alone would get numeric affinity.
    if (Kind == TOracleTypeKind::Long) {
        return "LONG TEXT";
    }
    // ROWID gets TEXT for the same reason; FromSqliteType reads only the leading word, so both
    // still map back to their kind.
    if (Kind == TOracleTypeKind::Rowid) {
        return "ROWID TEXT";
    }
    // SQLite takes only numbers in a type's parentheses.
    if (CharSemantics) {
        // Character semantics move into the name: a Varchar2 of Length 20 becomes
        // VARCHAR2_CHAR(20), which FromSqliteType turns back into VARCHAR2(20 CHAR).
        return std::string(KindName(Kind)) + "_CHAR(" + std::to_string(Length) + ")";
    }
    return Declaration();
}

TFieldType TOracleType::FieldType() const {
    switch (Kind) {
        case TOracleTypeKind::Number:
            // NUMBER is integral only with an explicit Scale of 0; NUMBER(10,2) or a NUMBER
            // without Scale maps to float.
            return Scale && *Scale == 0 ? ftInteger : ftFloat;
        case TOracleTypeKind::Float:
        case TOracleTypeKind::BinaryFloat:
        case TOracleTypeKind::BinaryDouble:
            return ftFloat;
        case TOracleTypeKind::Date:
        case TOracleTypeKind::Timestamp:
            return ftDate;
        case TOracleTypeKind::Clob:
        case TOracleTypeKind::NClob:
            return ftClob;
        case TOracleTypeKind::Blob:
            return ftBlob;
        default:
            return ftString;
    }
}

int TOracleType::FieldSize() const {
    switch (Kind) {
        case TOracleTypeKind::Raw:
            // RAW reports twice its byte Length; LONG and ROWID have fixed sizes, the other
            // character kinds their Length, and every remaining kind 0.
            return Length * 2;
        case TOracleTypeKind::Long:
            return 32760;
        case TOracleTypeKind::Rowid:
            return 18;
        default:
            return IsCharacter() ? Length : 0;
    }
}

bool TOracleType::IsCharacter() const {
    return Kind == TOracleTypeKind::Varchar2 || Kind == TOracleTypeKind::NVarchar2 ||
           Kind == TOracleTypeKind::Char || Kind == TOracleTypeKind::NChar ||
           Kind == TOracleTypeKind::Long || Kind == TOracleTypeKind::Rowid;
}

bool TOracleType::IsNumeric() const {
    return Kind == TOracleTypeKind::Number || Kind == TOracleTypeKind::Float ||
           Kind == TOracleTypeKind::BinaryFloat || Kind == TOracleTypeKind::BinaryDouble;
}

bool TOracleType::IsDateTime() const {
    return Kind == TOracleTypeKind::Date || Kind == TOracleTypeKind::Timestamp;
}

bool TOracleType::IsLob() const {
    return Kind == TOracleTypeKind::Clob || Kind == TOracleTypeKind::NClob ||
           Kind == TOracleTypeKind::Blob;
}

std::optional<TOracleType> FromSqliteType(std::string_view type) {
    // The text is trimmed and uppercased, then the name is the leading run of letters, digits and
    // underscores, so «varchar2(20 char)» yields VARCHAR2.
    const std::string upper = ascii::Upper(ascii::Trim(type));
    std::size_t nameEnd = 0;
    while (nameEnd < upper.size() &&
           (std::isalnum(static_cast<unsigned char>(upper[nameEnd])) || upper[nameEnd] == '_')) {
        ++nameEnd;
    }
    std::string_view name = std::string_view(upper).substr(0, nameEnd);
    TOracleType result;
    // The _CHAR suffix written by SqliteType sets character semantics; the length test keeps a
    // name that is only «_CHAR» unchanged.
    if (name.size() > 5 && name.substr(name.size() - 5) == "_CHAR") {
        name.remove_suffix(5);
        result.CharSemantics = true;
    }
    // SQL integer names become NUMBER(*,0) whatever follows them, which Declaration prints back as
    // INTEGER.
    if (name == "INTEGER" || name == "INT" || name == "SMALLINT") {
        result.Kind = TOracleTypeKind::Number;
        result.Precision = -1;
        result.Scale = 0;
        return result;
    }
    bool found = false;
    // Keywords in kTypeNames are distinct, so at most one entry matches; a name outside the table,
    // such as TEXT, gives nullopt.
    for (const TTypeName& entry : kTypeNames) {
        if (entry.Name == name) {
            result.Kind = entry.Kind;
            found = true;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    std::size_t pos = nameEnd;
    while (pos < upper.size() && upper[pos] == ' ') {
        ++pos;
    }
    // Parentheses are optional and the closing one is not checked; the first number is precision
    // for NUMBER, FLOAT and TIMESTAMP and Length for any other kind, so «NUMBER(10, 2)» gives
    // Precision 10, Scale 2, and «NUMBER(5)» Scale 0.
    if (pos < upper.size() && upper[pos] == '(') {
        ++pos;
        int first = 0;
        if (!ReadInteger(upper, pos, first)) {
            return std::nullopt;
        }
        std::optional<int> second;
        while (pos < upper.size() && upper[pos] == ' ') {
            ++pos;
        }
        if (pos < upper.size() && upper[pos] == ',') {
            ++pos;
            int value = 0;
            if (!ReadInteger(upper, pos, value)) {
                return std::nullopt;
            }
            second = value;
        }
        const std::string_view rest = std::string_view(upper).substr(pos);
        // A CHAR anywhere after the numbers also marks character semantics, as in «NVARCHAR2(10
        // CHAR)».
        result.CharSemantics = result.CharSemantics || rest.find("CHAR") != std::string_view::npos;
        switch (result.Kind) {
            case TOracleTypeKind::Number:
                result.Precision = first;
                result.Scale = second.value_or(0);
                break;
            case TOracleTypeKind::Float:
            case TOracleTypeKind::Timestamp:
                result.Precision = first;
                break;
            default:
                result.Length = first;
                break;
        }
    } else if (result.Kind == TOracleTypeKind::Timestamp) {
        result.Precision = 6;
    }
    return result;
}

// ---- Values ----

std::string NumberToText(int64_t value) {
    return std::to_string(value);
}

std::string NumberToText(double value) {
    // Special values get fixed texts, and integral values under 9.2e18, inside int64's range,
    // print exactly through int64; the rest go through to_chars with 15 significant digits.
    if (std::isnan(value)) {
        return "Nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "~" : "-~";
    }
    // Both zeros print as «0», so -0.0 loses its sign.
    if (value == 0) {
        return "0";
    }
    if (std::fabs(value) < 9.2e18 && value == std::trunc(value)) {
        return std::to_string(static_cast<int64_t>(value));
    }
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    const std::size_t exponent = text.find('e');
    if (exponent != std::string::npos) {
        // Write the digits out: Oracle uses no exponent below 1e126.
        int power = 0;
        const char* powerText = text.c_str() + exponent + 1;
        if (*powerText == '+') {
            ++powerText;
        }
        std::from_chars(powerText, text.c_str() + text.size(), power);
        std::string mantissa = text.substr(0, exponent);
        const bool negative = !mantissa.empty() && mantissa[0] == '-';
        if (negative) {
            mantissa.erase(0, 1);
        }
        std::string digits;
        for (char c : mantissa) {
            if (c != '.') {
                digits += c;
            }
        }
        // The mantissa has one digit before the point.
        const int pointAt = 1 + power;
        // Example: 1.5e-07 gives digits 15 and pointAt -6, hence «.00000015»; 1.23456789012345e+20
        // gives pointAt 21, past its 15 digits, so six zeros are appended.
        std::string result;
        if (pointAt <= 0) {
            result = "." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
        } else if (pointAt >= static_cast<int>(digits.size())) {
            result = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
        } else {
            result = digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
                     digits.substr(static_cast<std::size_t>(pointAt));
        }
        // Trailing zeros are trimmed only when a point exists, so the zeros of an integer
        // expansion stay.
        while (result.find('.') != std::string::npos && result.back() == '0') {
            result.pop_back();
        }
        if (!result.empty() && result.back() == '.') {
            result.pop_back();
        }
        return negative ? "-" + result : result;
    }
    // Oracle drops the zero before the point: «0.25» becomes «.25» and «-0.5» becomes «-.5».
    if (text.rfind("0.", 0) == 0) {
        text.erase(0, 1);
    } else if (text.rfind("-0.", 0) == 0) {
        text.erase(1, 1);
    }
    return text;
}

bool TextToNumber(std::string_view text, double& value) {
    // Accepts only an optional sign, digits with at most one point, and an optional exponent with
    // at least one digit; «inf», «nan», hex text and a lone «.» are refused, and false also covers
    // values beyond double's range.
    text = ascii::Trim(text);
    if (text.empty()) {
        return false;
    }
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        body.remove_prefix(1);
    }
    // Digits with at most one point, then an optional exponent.
    bool digits = false;
    bool point = false;
    std::size_t i = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return false;
    }
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') {
            return false;
        }
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            ++i;
        }
        if (i >= body.size()) {
            return false;
        }
        for (; i < body.size(); ++i) {
            if (body[i] < '0' || body[i] > '9') {
                return false;
            }
        }
    }
    // from_chars rejects a leading plus, so it is dropped after the checks above.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    // from_chars takes no point without a digit before it.
    std::string copy(text);
    if (copy.front() == '.') {
        copy.insert(0, "0");
    } else if (copy.rfind("-.", 0) == 0) {
        copy.insert(1, "0");
    }
    const auto result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    return result.ec == std::errc() && std::isfinite(value);
}

}  // namespace quillmark::sandbox
