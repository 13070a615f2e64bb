// Values of the sandbox's PL/SQL: what a variable of a declared type holds
// and Oracle's implicit conversions between texts, numbers and dates.
// BOOLEAN values are the integers 1 and 0 (Null for NULL), as SQL sees them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "oracle/OracleValue.h"

namespace quillmark::sandbox::plsql {

enum class TPlTypeKind {
    Any,
    Number,
    Integer,
    Varchar,
    Char,
    Date,
    Boolean,
    Clob,
    Record,
    Collection
};

struct TPlCollectionType;

// The declared type of a variable, parameter or function result.
struct TPlType {
    TPlTypeKind Kind = TPlTypeKind::Any;
    // VARCHAR2(n), CHAR(n): the length; NUMBER(p,s): precision and scale (-1 when none).
    int Length = 0;
    int Precision = -1;
    int Scale = -1;
    // A collection type: what it declares.
    std::shared_ptr<const TPlCollectionType> Collection = nullptr;
};

// Oracle's text of a value: numbers as TO_CHAR writes them, dates in the
// session's date format; Null gives "".
std::string ValueText(const TOracleValue& value);
// The value as a number (texts converted; ORA-06502 when they are none).
TOracleValue ValueNumber(const TOracleValue& value);
// A double with the noise of binary arithmetic removed; whole numbers as integers.
TOracleValue NormalNumber(double value);
bool IsNumeric(const TOracleValue& value);
// A + - * / MOD REM B for two numbers, on their decimal digits as SQL
// computes them (0.1 + 0.2 is 0.3).
TOracleValue DecimalArithmetic(const std::string& op, const TOracleValue& a, const TOracleValue& b);
// The value as a variable of the type holds it; ORA-06502 when it cannot.
TOracleValue ConvertTo(const TPlType& type, const TOracleValue& value);
// -1, 0, 1; nothing when either side is Null. Texts compared with numbers
// or dates are converted to them.
std::optional<int> CompareValues(const TOracleValue& a, const TOracleValue& b);
// A condition's truth: true only for a non-null true value.
bool IsTrue(const TOracleValue& value);
TOracleValue BooleanValue(bool value);

}  // namespace quillmark::sandbox::plsql
