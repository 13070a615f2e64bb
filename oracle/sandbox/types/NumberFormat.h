// Oracle's number format models for TO_CHAR and TO_NUMBER: 9, 0, the group
// and decimal separators (",", ".", G, D), $, S, MI, PR, FM, EEEE, X.
#pragma once

#include <string>
#include <string_view>

#include "oracle/sandbox/types/DecimalNumber.h"

namespace quillmark::sandbox {

// TO_CHAR(Value, Format); a value too wide for the format gives "#"
// characters as Oracle does. D and G write the session's decimal and
// group characters. Raises ORA-01481 for an invalid format.
// The value is rounded in decimal digits (1.005 with "0.00" is 1.01).
std::string FormatNumber(const TDecimalNumber& value, std::string_view format,
                         char decimalChar = '.', char groupChar = ',');
std::string FormatNumber(double value, std::string_view format, char decimalChar = '.',
                         char groupChar = ',');

// TO_NUMBER(Text, Format). Raises ORA-01722 when Text does not match.
double ParseNumber(std::string_view text, std::string_view format, char decimalChar = '.',
                   char groupChar = ',');

}  // namespace quillmark::sandbox
