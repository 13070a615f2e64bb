// How each Oracle column type is fetched and shown, and the conversions
// between the client's buffers and the session interface's values. No
// client calls here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "oracle/OracleCursor.h"
#include "oracle/OracleValue.h"
#include "oracle/oci/OciApi.h"

namespace quillmark::oci {

// A select-list item as the client describes it.
struct TColumnDescription {
    std::string Name;
    ub2 DataType = 0;  // SQLT code
    ub2 DataSize = 0;  // bytes
    ub2 CharSize = 0;  // characters, for character types
    sb2 Precision = 0;
    sb1 Scale = 0;
    ub1 CharsetForm = 0;  // 2: national character set
};

// How the values of one column arrive.
enum class TValueKind {
    Text,         // the client's text (character types, RAW in hex, ROWID, timestamps)
    LongText,     // LONG and LONG RAW: a large buffer; what does not fit is cut
    Number,       // text read as a number: an integer, a float, or the text kept exact
    Date,         // the seven bytes of SQLT_DAT
    Clob,         // a locator
    Blob,         // a locator
    Unsupported,  // objects, nested cursors, BFILE: no way to show them
};

struct TColumnPlan {
    TColumnInfo Info;
    TValueKind Kind = TValueKind::Text;
    ub2 DefineType = kSqltChr;  // the external type the column is defined as
    sb4 BufferSize = 0;         // bytes of one value's buffer
};

// Bytes of the buffer of a LONG or LONG RAW value; longer values are cut, as
// a display of them would be anyway.
inline constexpr sb4 kLongBufferSize = 32768;
// The largest buffer a returned length (ub2) can describe.
inline constexpr sb4 kMaxValueBufferSize = 65535;

TColumnPlan PlanColumn(const TColumnDescription& column, int maxBytesPerChar);

// What the user is told about a column of an unsupported type.
std::string UnsupportedColumnMessage(const TColumnDescription& column);

// A number the client gave as text («-12.5», «.5», «1,5» with a decimal
// comma, «1.0E+125»): an integer for an integer column when it fits 64
// bits, a double when the text has at most 15 significant digits, else the
// text itself, so that no digit is lost.
TOracleValue NumberFromText(std::string_view text, bool integerColumn);

// SQLT_DAT: century + 100, year + 100, month, day, hour + 1, minute + 1,
// second + 1.
using TOciDate = std::array<ub1, 7>;
TOracleDate DateFromOci(const TOciDate& bytes);
// Raises std::invalid_argument for a year outside 1 to 9999.
TOciDate DateToOci(const TOracleDate& date);

}  // namespace quillmark::oci
