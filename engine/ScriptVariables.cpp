// Substitution and bind variables of the script: references are replaced in
// the statement text, declared bind variables are bound to the statement and
// their values read back after it ran.
#include "engine/ScriptVariables.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandWords.h"
#include "engine/ScriptWords.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleDataSet.h"
#include "oracle/SqlText.h"

namespace quillmark {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// Whether a character can continue a name: letters (Cyrillic ones
// included), digits, "_", "$" and "#".
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the reference found at Pos is whole: a name that ends in "." is
// always whole; any other must not be followed by a name character, or else
// the text there is a longer reference («&id» within «&id2»).
bool IsWholeReference(const std::string& text, std::size_t pos, const std::string& reference) {
    const std::size_t end = pos + reference.size();
    return reference.back() == '.' || end == text.size() || !IsNameCharacter(text[end]);
}

// Text with every whole occurrence of Reference replaced by Value; the
// replaced values are not searched again.
std::string ReplaceReferences(const std::string& text, const std::string& reference,
                              const std::string& value) {
    std::string result;
    std::size_t from = 0;
    std::size_t found = 0;
    while ((found = text.find(reference, from)) != std::string::npos) {
        if (!IsWholeReference(text, found, reference)) {
            result.append(text, from, found + 1 - from);
            from = found + 1;
            continue;
        }
        result.append(text, from, found - from);
        result += value;
        from = found + reference.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

}  // namespace

std::vector<std::string> FindSubstitutions(std::string_view statement) {
    if (statement.find('&') == std::string_view::npos) {
        return {};  // most statements: no reference, nothing to strip
    }
    const std::string text = RemoveComments(statement);
    std::vector<std::string> names;
    std::string name;
    bool inName = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (inName) {
            if (i == text.size() || text[i] == ' ' || text[i] == '\'') {
                names.push_back(name);
                inName = false;
            } else {
                name += text[i];
                if (text[i] == '.') {
                    names.push_back(name);
                    inName = false;
                }
            }
        } else if (i > 0 && i < text.size() && text[i] == '&') {
            inName = true;
            name.clear();
        }
    }
    return names;
}

int32_t TypeCode(std::string_view typeWord) {
    const std::string word = UpperCaseAscii(typeWord);
    if (word == "NUMBER") {
        return 2;
    }
    if (word == "CHAR" || word == "NCHAR") {
        return 97;
    }
    if (word == "VARCHAR") {
        return 9;
    }
    if (word == "VARCHAR2") {
        return 1;
    }
    if (word == "CLOB") {
        return kClobTypeCode;
    }
    return 0;
}

std::string TypeName(int32_t typeCode) {
    switch (typeCode) {
        case 1:
            return "VARCHAR2";
        case 2:
            return "NUMBER";
        case 9:
            return "VARCHAR";
        case 97:
            return "CHAR";
        case kClobTypeCode:
            return "CLOB";
        default:
            return "?";
    }
}

TVariableType BindTypeOf(int32_t typeCode) {
    switch (typeCode) {
        case 2:
            return vtInteger;
        case kClobTypeCode:
            return vtClob;
        default:
            return vtString;
    }
}

TFieldReference ReadFieldReference(const TOracleDataSet& dataSet, std::string_view reference) {
    const std::string number = ExtractWord(reference, 2, "()");
    if (!dataSet.Active()) {
        return {};
    }
    int32_t index = 0;
    if (!TryParseInt32(number, index)) {
        throw std::runtime_error("Индекс FIELD"_cp + number + " не является допустимым числом"_cp);
    }
    const int last = dataSet.FieldCount() - 1;
    if (index < 0 || index > last) {
        throw std::runtime_error("Индекс FIELD должен находиться в диапазоне от 0 до "_cp +
                                 std::to_string(last));
    }
    const TOracleField& field = dataSet.Field(index);
    return {field.Name(), field.AsText()};
}

int FindDefine(const TStringList& defines, std::string_view name) {
    for (std::size_t i = 0; i < defines.size(); ++i) {
        const std::string& line = defines[i];
        if (SameTextAscii(std::string_view(line).substr(0, line.find('=')), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string DefineValue(const std::string& line) {
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

// Field references take the field's value, also an empty one; any other
// reference takes its DEFINE value and stays in the text when it has none,
// for the database to report.
std::string TVlOracleScript::SubstituteVariables(const std::string& text) {
    std::string result = text;
    for (const std::string& name : FindSubstitutions(text)) {
        if (name.empty()) {
            continue;
        }
        const std::string reference = "&" + name;
        if (StartsWithNoCase(reference, "&FIELD(")) {
            result = ReplaceReferences(result, reference,
                                       ReadFieldReference(selectDataSet_, reference).Value);
            continue;
        }
        const std::string_view key = name.back() == '.'
                                         ? std::string_view(name).substr(0, name.size() - 1)
                                         : std::string_view(name);
        const int index = FindDefine(defines_, key);
        const std::string value = index >= 0 ? DefineValue(defines_[index]) : std::string();
        if (!value.empty()) {
            result = ReplaceReferences(result, reference, value);
        }
    }
    return result;
}

// Only the names the script declared with VARIABLE are bound; any other
// placeholder stays unbound and the database reports it.
void TVlOracleScript::BindDeclaredVariables(TOracleStatement& statement) {
    for (const std::string& name : BindVariableNames(statement.SQL())) {
        const TBindVariable* variable = FindBindVariable(name);
        if (variable == nullptr) {
            continue;
        }
        const TVariableData& data = variable->Data;
        statement.Variables().Declare(name, BindTypeOf(data.DataType));
        if (data.DataType == kClobTypeCode) {
            if (data.Locator) {
                statement.Variables().Set(name, TOracleValue(data.Locator));
            }
            continue;
        }
        try {
            statement.Variables().Set(name, data.Value);
        } catch (const std::invalid_argument&) {
            throw std::runtime_error("Значение переменной "_cp + variable->Name + " \""_cp +
                                     data.Value.AsText() + "\" не подходит к типу "_cp +
                                     TypeName(data.DataType));
        }
    }
}

// A CLOB variable needs no copy: the statement wrote through its locator.
void TVlOracleScript::ReadBackVariables(TOracleStatement& statement) {
    const TOracleVariables& variables = statement.Variables();
    for (int i = 0; i < variables.Count(); ++i) {
        const TOracleVariable& bound = variables.Item(i);
        TBindVariable* variable = FindBindVariable(std::string_view(bound.Name).substr(1));
        if (variable != nullptr && variable->Data.DataType != kClobTypeCode) {
            variable->Data.Value = bound.Value;
        }
    }
}

TBindVariable* TVlOracleScript::FindBindVariable(std::string_view name) {
    for (TBindVariable& variable : bindVariables_) {
        if (SameTextAscii(variable.Name, name)) {
            return &variable;
        }
    }
    return nullptr;
}

}  // namespace quillmark
