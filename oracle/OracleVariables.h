// The declared variables of a statement object: bind variables, which travel
// to the server with the statement, and substitution variables, whose values
// are pasted into the statement text before it is parsed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleValue.h"
#include "oracle/SqlText.h"

namespace quillmark {

enum TVariableType : uint8_t {
    vtString = 0,
    vtInteger = 1,
    vtDate = 2,
    vtClob = 3,
    vtSubstitution = 4,
};

struct TOracleVariable {
    std::string Name;  // ":" and the upper-cased name («:BEGIN_TIME», «:1»)
    TVariableType Type = vtString;
    TOracleValue Value;  // Null until set
};

// The value as a variable of the type holds it: Null stays Null; a string
// variable holds text, an integer one an integer (numeric texts are read and
// rounded), a date one a date (or a text DateFromText reads), a CLOB one a
// locator or a text, a substitution one text. Raises std::invalid_argument
// for a value the type cannot hold.
TOracleValue ConvertForVariable(TVariableType type, const TOracleValue& value);

// Names are given with or without the leading ":" and in any letter case.
// Asking for an undeclared name raises EVariableNotDeclared with the name as given.
class TOracleVariables {
public:
    // Declares a variable; declaring a declared name again gives it the new
    // type and a Null value.
    void Declare(std::string_view name, TVariableType type);
    void Set(std::string_view name, const TOracleValue& value);
    void Set(int index, const TOracleValue& value);
    const TOracleValue& Get(std::string_view name) const;
    // Index of the variable; -1 when it is not declared.
    int Find(std::string_view name) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Index in [0, Count()); raises std::out_of_range otherwise.
    const TOracleVariable& Item(int index) const {
        return items_.at(static_cast<std::size_t>(index));
    }
    void Delete(std::string_view name);
    void Clear() { items_.clear(); }

    // The substitution variables with their values as text.
    std::vector<TSubstitution> Substitutions() const;
    // Copies of the bind variables (every variable but the substitution ones).
    std::vector<TOracleVariable> Binds() const;

private:
    int IndexOrThrow(std::string_view name) const;

    std::vector<TOracleVariable> items_;
};

}  // namespace quillmark
