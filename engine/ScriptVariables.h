// Substitution references («&NAME», «&FIELD(n)») and the types of the bind
// variables that VARIABLE declares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextLines.h"
#include "oracle/OracleVariables.h"

namespace quillmark {

class TOracleDataSet;

// The names of the substitution references of a statement, in order,
// repetitions included. Comments are removed first. A reference starts after
// an "&" that is not the text's first character; its name runs up to, not
// including, the next space or "'" or the end, except that a "." ends it
// after being included: «&name» gives «name», «&name.x» gives «name.», and
// «&x,» gives «x,».
std::vector<std::string> FindSubstitutions(std::string_view text);

// The external type code of a type word (ASCII case ignored): NUMBER 2,
// CHAR and NCHAR 97, VARCHAR 9, VARCHAR2 1, CLOB 112, anything else 0.
int32_t TypeCode(std::string_view typeWord);
// VARCHAR2, NUMBER, VARCHAR, CHAR, CLOB for the codes above; "?" otherwise.
std::string TypeName(int32_t typeCode);
// How a variable of that code is bound: integer for NUMBER, CLOB for CLOB,
// string for the others.
TVariableType BindTypeOf(int32_t typeCode);
inline constexpr int32_t kClobTypeCode = 112;

// A field of the current record of the last query, named by a reference
// «FIELD(n)» (n from 0). Both texts are empty when no query is open; an n
// that is no integer, or lies outside the fields, raises its message.
struct TFieldReference {
    std::string Name;
    std::string Value;
};
TFieldReference ReadFieldReference(const TOracleDataSet& dataSet, std::string_view reference);

// Substitution variables are lines NAME=VALUE; names compare without regard
// to ASCII case. Index of the line of Name, or -1.
int FindDefine(const TStringList& defines, std::string_view name);
// The value part of a line NAME=VALUE.
std::string DefineValue(const std::string& line);

}  // namespace quillmark
