// Oracle's column types as the sandbox keeps them: what a DDL statement
// declared, what the dictionary reports (DATA_TYPE, DATA_LENGTH, ...), the
// SQLite column type that gives the right storage, and the field type a
// query reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oracle/OracleCursor.h"

namespace quillmark::sandbox {

// The type of a value as far as a statement's text tells it.
enum class TTypeHint { Unknown, Number, String, Date };

enum class TOracleTypeKind {
    Number,
    Float,
    BinaryFloat,
    BinaryDouble,
    Varchar2,
    NVarchar2,
    Char,
    NChar,
    Date,
    Timestamp,
    Clob,
    NClob,
    Blob,
    Raw,
    Long,
    Rowid,
};

struct TOracleType {
    TOracleTypeKind Kind = TOracleTypeKind::Varchar2;
    // Characters of a character type or bytes of RAW; 0 when not declared.
    int Length = 0;
    std::optional<int> Precision;  // NUMBER(p,s), FLOAT(p), TIMESTAMP(p)
    std::optional<int> Scale;      // NUMBER(p,s); 0 for INTEGER
    bool CharSemantics = false;    // VARCHAR2(n CHAR)

    // DATA_TYPE of the dictionary: NUMBER, VARCHAR2, TIMESTAMP(6), ...
    std::string DataType() const;
    // DATA_LENGTH of the dictionary.
    int DataLength() const;
    // The type as a DDL statement writes it: NUMBER(7,2), VARCHAR2(10), DATE.
    std::string Declaration() const;
    // The column type of the SQLite table; read back by FromSqliteType.
    std::string SqliteType() const;
    TFieldType FieldType() const;
    // The size a query reports for a string column.
    int FieldSize() const;
    bool IsCharacter() const;
    bool IsNumeric() const;
    bool IsDateTime() const;
    bool IsLob() const;
};

// The type of a SQLite column made by SqliteType; nothing for other texts.
std::optional<TOracleType> FromSqliteType(std::string_view type);

// One column of a table.
struct TColumnDefinition {
    std::string Name;
    TOracleType Type;
    bool Nullable = true;
    // The DEFAULT expression as written (Oracle text); empty when none.
    std::string DefaultText;
    // ALWAYS or BY DEFAULT for an identity column; empty otherwise.
    std::string Identity;
};

// ---- Values ----

// A number as TO_CHAR writes it without a format: no leading zero before
// the decimal point (.5, -.5), no exponent for ordinary magnitudes, at most
// 15 significant digits.
std::string NumberToText(double value);
std::string NumberToText(int64_t value);
// Reads a number as Oracle converts a text implicitly (blanks around
// allowed, sign, digits, point, exponent); false when it is no number.
bool TextToNumber(std::string_view text, double& value);

}  // namespace quillmark::sandbox
