#include "oracle/oci/OciTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "base/AsciiText.h"

namespace quillmark::oci {

namespace {

// Text buffers of the types the client converts: numbers, timestamps and
// intervals (whose format the session's NLS settings choose), and any type
// this table does not name.
constexpr sb4 kNumberBufferSize = 64;
constexpr sb4 kDateTimeBufferSize = 128;
constexpr sb4 kOtherBufferSize = 128;
// Type codes a describe may give besides the SQLT codes: the internal codes
// of ROWID, UROWID, the timestamps and the intervals.
constexpr ub2 kInternalRowid = 69;
constexpr ub2 kInternalUrowid = 208;
constexpr ub2 kInternalTimestamp = 180;
constexpr ub2 kInternalTimestampTz = 181;
constexpr ub2 kInternalIntervalYm = 182;
constexpr ub2 kInternalIntervalDs = 183;
constexpr ub2 kInternalTimestampLtz = 231;
constexpr ub2 kRef = 111;

constexpr int kMaxExactDigits = 15;

sb4 ClampBuffer(int64_t size) {
    return static_cast<sb4>(std::clamp<int64_t>(size, 1, kMaxValueBufferSize));
}

TColumnPlan TextPlan(const TColumnDescription& column, sb4 bufferSize) {
    TColumnPlan plan;
    plan.Info = {column.Name, ftString, bufferSize};
    plan.Kind = TValueKind::Text;
    plan.DefineType = kSqltChr;
    plan.BufferSize = bufferSize;
    return plan;
}

bool IsTimeType(ub2 type) {
    switch (type) {
        case kSqltDate:
        case kSqltTimestamp:
        case kSqltTimestampTz:
        case kSqltTimestampLtz:
        case kSqltIntervalYm:
        case kSqltIntervalDs:
        case kInternalTimestamp:
        case kInternalTimestampTz:
        case kInternalTimestampLtz:
        case kInternalIntervalYm:
        case kInternalIntervalDs:
            return true;
        default:
            return false;
    }
}

// Significant digits of a decimal mantissa («0.000123» has 3).
int SignificantDigits(std::string_view text) {
    const std::size_t exponent = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent);
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0;
    }
    const std::size_t last = digits.find_last_not_of('0');
    // Trailing zeros of an integer part count; they are only exact as digits
    // before the decimal point, which the exponent of a double keeps anyway.
    return static_cast<int>(last - first + 1);
}

}  // namespace

TColumnPlan PlanColumn(const TColumnDescription& column, int maxBytesPerChar) {
    const int bytesPerChar = std::max(maxBytesPerChar, 1);
    switch (column.DataType) {
        case kSqltChr:
        case kSqltAfc:
        case kSqltVcs:
        case kSqltAvc:
        case kSqltStr: {
            const int chars = column.CharSize > 0 ? column.CharSize : column.DataSize;
            TColumnPlan plan = TextPlan(
                column,
                ClampBuffer(std::max<int64_t>(int64_t{chars} * bytesPerChar, column.DataSize)));
            plan.Info.Size = std::max(chars, 1);
            return plan;
        }
        case kSqltNum:
        case kSqltVnu:
        case kSqltFlt:
        case kSqltBfloat:
        case kSqltBdouble:
        case kSqltIbfloat:
        case kSqltIbdouble: {
            TColumnPlan plan = TextPlan(column, kNumberBufferSize);
            plan.Kind = TValueKind::Number;
            // NUMBER(p) and NUMBER(p, 0) hold integers; an unconstrained
            // NUMBER (precision 0, scale -127) and FLOAT (scale -127) do not.
            const bool integer = column.DataType == kSqltNum && column.Scale == 0;
            plan.Info.DataType = integer ? ftInteger : ftFloat;
            plan.Info.Size = 0;
            return plan;
        }
        case kSqltDat: {
            TColumnPlan plan;
            plan.Info = {column.Name, ftDate, 0};
            plan.Kind = TValueKind::Date;
            plan.DefineType = kSqltDat;
            plan.BufferSize = static_cast<sb4>(std::tuple_size_v<TOciDate>);
            return plan;
        }
        case kSqltBin:
            // RAW comes as hexadecimal text, two digits a byte.
            return TextPlan(column, ClampBuffer(2 * int64_t{column.DataSize}));
        case kSqltLng:
        case kSqltLbi: {
            TColumnPlan plan = TextPlan(column, kLongBufferSize);
            plan.Kind = TValueKind::LongText;
            return plan;
        }
        case kSqltClob:
        case kSqltBlob: {
            const bool clob = column.DataType == kSqltClob;
            TColumnPlan plan;
            plan.Info = {column.Name, clob ? ftClob : ftBlob, 0};
            plan.Kind = clob ? TValueKind::Clob : TValueKind::Blob;
            plan.DefineType = column.DataType;
            plan.BufferSize = static_cast<sb4>(sizeof(void*));
            return plan;
        }
        case kSqltNty:
        case kSqltRset:
        case kSqltBfilee:
        case kRef: {
            TColumnPlan plan;
            plan.Info = {column.Name, ftString, 0};
            plan.Kind = TValueKind::Unsupported;
            return plan;
        }
        case kSqltRid:
        case kSqltRdd:
        case kInternalRowid:
        case kInternalUrowid:
        default:
            if (IsTimeType(column.DataType)) {
                return TextPlan(column, kDateTimeBufferSize);
            }
            return TextPlan(column, ClampBuffer(std::max<int64_t>(2 * int64_t{column.DataSize},
                                                                  kOtherBufferSize)));
    }
}

std::string UnsupportedColumnMessage(const TColumnDescription& column) {
    std::string what;
    switch (column.DataType) {
        case kSqltNty:
            what = "an object type";
            break;
        case kSqltRset:
            what = "a cursor";
            break;
        case kSqltBfilee:
            what = "a BFILE";
            break;
        default:
            what = "Oracle type " + std::to_string(column.DataType);
            break;
    }
    return "Column " + column.Name + " is " + what +
           ", which cannot be shown; convert it in the query";
}

TOracleValue NumberFromText(std::string_view text, bool integerColumn) {
    const std::string_view trimmed = ascii::Trim(text);
    std::string number(trimmed);
    std::replace(number.begin(), number.end(), ',', '.');
    const char* begin = number.data();
    const char* end = number.data() + number.size();
    if (integerColumn) {
        int64_t integer = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, integer);
        if (ec == std::errc() && ptr == end && !number.empty()) {
            return integer;
        }
    }
    if (!number.empty() && SignificantDigits(number) <= kMaxExactDigits) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc() && ptr == end && std::isfinite(value)) {
            return value;
        }
    }
    return std::string(trimmed);
}

TOracleDate DateFromOci(const TOciDate& bytes) {
    TOracleDate date;
    date.Year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
    date.Month = bytes[2];
    date.Day = bytes[3];
    date.Hour = bytes[4] - 1;
    date.Minute = bytes[5] - 1;
    date.Second = bytes[6] - 1;
    return date;
}

TOciDate DateToOci(const TOracleDate& date) {
    if (date.Year < 1 || date.Year > 9999) {
        throw std::invalid_argument("Year " + std::to_string(date.Year) + " is outside 1 to 9999");
    }
    return TOciDate{static_cast<ub1>(date.Year / 100 + 100),
                    static_cast<ub1>(date.Year % 100 + 100),
                    static_cast<ub1>(date.Month),
                    static_cast<ub1>(date.Day),
                    static_cast<ub1>(date.Hour + 1),
                    static_cast<ub1>(date.Minute + 1),
                    static_cast<ub1>(date.Second + 1)};
}

}  // namespace quillmark::oci
