#include "oracle/OracleVariables.h"

#include <stdexcept>

#include "base/AsciiText.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

// ":" followed by the name upper-cased (ASCII letters).
std::string VariableKey(std::string_view name) {
    if (!name.empty() && name.front() == ':') {
        name.remove_prefix(1);
    }
    return ":" + ascii::Upper(name);
}

}  // namespace

TOracleValue ConvertForVariable(TVariableType type, const TOracleValue& value) {
    if (value.IsNull()) {
        return value;
    }
    switch (type) {
        case vtInteger:
            return value.AsInteger();
        case vtDate:
            return value.AsDate();
        case vtClob:
            return value.IsLob() ? value : TOracleValue(value.AsText());
        case vtString:
        case vtSubstitution:
            if (value.IsLob()) {
                throw std::invalid_argument("Cannot convert a LOB to a string");
            }
            return value.IsText() ? value : TOracleValue(value.AsText());
    }
    throw std::invalid_argument("Unknown variable type");
}

void TOracleVariables::Declare(std::string_view name, TVariableType type) {
    std::string key = VariableKey(name);
    if (key.size() == 1) {
        throw std::invalid_argument("Variable name is empty");
    }
    const int index = Find(key);
    if (index >= 0) {
        items_[static_cast<std::size_t>(index)] = TOracleVariable{std::move(key), type, {}};
    } else {
        items_.push_back(TOracleVariable{std::move(key), type, {}});
    }
}

void TOracleVariables::Set(std::string_view name, const TOracleValue& value) {
    Set(IndexOrThrow(name), value);
}

void TOracleVariables::Set(int index, const TOracleValue& value) {
    TOracleVariable& variable = items_.at(static_cast<std::size_t>(index));
    variable.Value = ConvertForVariable(variable.Type, value);
}

const TOracleValue& TOracleVariables::Get(std::string_view name) const {
    return items_[static_cast<std::size_t>(IndexOrThrow(name))].Value;
}

int TOracleVariables::Find(std::string_view name) const {
    const std::string key = VariableKey(name);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].Name == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TOracleVariables::Delete(std::string_view name) {
    items_.erase(items_.begin() + IndexOrThrow(name));
}

std::vector<TSubstitution> TOracleVariables::Substitutions() const {
    std::vector<TSubstitution> substitutions;
    for (const TOracleVariable& variable : items_) {
        if (variable.Type == vtSubstitution) {
            substitutions.push_back({variable.Name.substr(1), variable.Value.AsText()});
        }
    }
    return substitutions;
}

std::vector<TOracleVariable> TOracleVariables::Binds() const {
    std::vector<TOracleVariable> binds;
    for (const TOracleVariable& variable : items_) {
        if (variable.Type != vtSubstitution) {
            binds.push_back(variable);
        }
    }
    return binds;
}

int TOracleVariables::IndexOrThrow(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) {
        throw EVariableNotDeclared(name);
    }
    return index;
}

}  // namespace quillmark
