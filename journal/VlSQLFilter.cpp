#include "journal/VlSQLFilter.h"

#include <utility>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "journal/SQLFilterBlock.h"
#include "oracle/OracleDataSet.h"

namespace quillmark {
namespace {

// Upper case as the Russian Windows locale has it: ASCII and Cyrillic
// letters of Windows-1251.
std::string UpperCaseCp1251(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 'a' && code <= 'z') || code >= 0xE0) {
            c = static_cast<char>(code - 0x20);
        } else if (code == 0xB8) {  // ё
            c = static_cast<char>(0xA8);
        }
    }
    return result;
}

// Lower-cases the ASCII letters outside single-quoted literals.
std::string LowerCaseOutsideQuotes(std::string_view text) {
    std::string result(text);
    bool inQuotes = false;
    for (char& c : result) {
        if (c == '\'') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number: sign, digits with at most one point, exponent; blanks
// around it allowed.
bool IsNumberText(std::string_view text) {
    text = Trim(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        if (i == exponentStart) {
            return false;
        }
    }
    return i == text.size();
}

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',', start)) {
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    items.push_back(text.substr(start));
    return items;
}

// Whether Name (":" and upper case, as the dataset keeps it) is one of the
// numbered variables of the complex condition.
bool IsComplexValueVariable(std::string_view name) {
    if (name.starts_with(':')) {
        name.remove_prefix(1);
    }
    if (name.size() <= ComplexValueVariablePrefix.size() ||
        !SameTextAscii(name.substr(0, ComplexValueVariablePrefix.size()),
                       ComplexValueVariablePrefix)) {
        return false;
    }
    for (char c : name.substr(ComplexValueVariablePrefix.size())) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TVlSQLFilter::TVlSQLFilter(TJournalMessages& messages)
    : messages_(&messages),
      complexCondition_(*this),
      simpleCondition_(*this),
      timeCondition_(*this) {}

void TVlSQLFilter::SetActive(bool active) {
    if (active == active_) {
        return;
    }
    if (dataSet_ != nullptr) {
        if (active) {
            if (!fieldMapBuilt_) {
                ParseFields();
            }
            Rebuild();
        } else {
            RemoveFilter();
            fieldMap_.Clear();
            fieldMapBuilt_ = false;
            complexCondition_.SetConditionIndex(-1);
            // Directly: switching off neither rebuilds nor asks for a field name.
            timeCondition_.active_ = false;
            simpleCondition_.active_ = false;
        }
    }
    active_ = active;
}

void TVlSQLFilter::Loaded() {
    if (!InForce()) {
        return;
    }
    if (!fieldMapBuilt_) {
        ParseFields();
    }
    Rebuild();
}

TOracleDataSet& TVlSQLFilter::RequireDataSet() const {
    if (dataSet_ == nullptr) {
        throw EVlSQLFilterError("Фильтру не назначен набор данных"_cp);
    }
    return *dataSet_;
}

void TVlSQLFilter::ParseFields() {
    fieldMap_ = TVlFieldMap::Parse(RequireDataSet().SQL());
    fieldMapBuilt_ = true;
}

void TVlSQLFilter::RemoveFilter() {
    TOracleDataSet& dataSet = RequireDataSet();
    std::optional<std::string> text = RemoveFilterBlock(dataSet.SQL());
    if (!text) {
        return;
    }
    dataSet.SetSQL(*text);
    TOracleVariables& variables = dataSet.Variables();
    for (const std::string_view name : {SimpleValueVariable, BeginTimeVariable, EndTimeVariable}) {
        if (variables.Find(name) >= 0) {
            variables.Delete(name);
        }
    }
    for (int i = variables.Count() - 1; i >= 0; --i) {
        if (IsComplexValueVariable(variables.Item(i).Name)) {
            variables.Delete(std::string(variables.Item(i).Name));
        }
    }
}

void TVlSQLFilter::Rebuild() {
    TOracleDataSet& dataSet = RequireDataSet();
    if (!fieldMapBuilt_) {
        ParseFields();
    }
    RemoveFilter();
    const std::string text = dataSet.SQL();
    TOracleVariables& variables = dataSet.Variables();

    std::string conditions;
    const int index = complexCondition_.ConditionIndex();
    if (index != -1 && index < complexCondition_.Conditions().Count()) {
        conditions = ConditionText(complexCondition_.Conditions().Item(index));
    }

    if (simpleCondition_.Active()) {
        const std::string& fieldName = simpleCondition_.FieldName();
        if (const std::string* expression = fieldMap_.Find(UpperCaseAscii(fieldName))) {
            if (!conditions.empty()) {
                conditions += " AND ";
            }
            conditions += *expression + " LIKE :" + std::string(SimpleValueVariable);
            variables.Declare(SimpleValueVariable, vtString);
            variables.Set(SimpleValueVariable, simpleCondition_.Value());
        } else {
            ShowFieldNotFound("Ошибка поиска"_cp, fieldName);
        }
    }

    if (timeCondition_.Active()) {
        const std::string& fieldName = timeCondition_.FieldName();
        if (const std::string* expression = fieldMap_.Find(UpperCaseAscii(fieldName))) {
            if (!conditions.empty()) {
                conditions += " AND \r\n";
            }
            conditions += *expression;
            conditions += timeCondition_.NotEndTime() ? " >= :begin_time"
                                                      : " BETWEEN :begin_time AND :end_time";
            variables.Declare(BeginTimeVariable, vtDate);
            variables.Set(BeginTimeVariable, ToOracleDate(timeCondition_.BeginTime()));
            if (!timeCondition_.NotEndTime()) {
                variables.Declare(EndTimeVariable, vtDate);
                variables.Set(EndTimeVariable, ToOracleDate(timeCondition_.EndTime()));
            }
        } else {
            ShowFieldNotFound("Ошибка периода"_cp, fieldName);
        }
    }

    if (conditions.empty()) {
        return;
    }
    dataSet.SetSQL(InsertFilterBlock(text, conditions));
}

std::string TVlSQLFilter::ConditionText(const TVlCondition& condition) {
    std::string text;
    int bindCount = 0;
    for (const TVlPredicate& predicate : condition.Predicates) {
        const std::string* expression = fieldMap_.Find(UpperCaseCp1251(predicate.FieldName));
        if (expression == nullptr) {
            ShowFieldNotFound("Ошибка фильтра"_cp, predicate.FieldName);
            continue;
        }
        std::string part = PredicateText(predicate, LowerCaseOutsideQuotes(*expression), bindCount);
        if (part.empty()) {
            continue;
        }
        // Only between predicates that stay: one left out leaves no dangling AND.
        if (!text.empty()) {
            text += " AND ";
        }
        text += part;
    }
    return text;
}

std::string TVlSQLFilter::PredicateText(const TVlPredicate& predicate,
                                        const std::string& expression, int& bindCount) {
    switch (predicate.Operator) {
        case oNone:
            return expression;
        case oIsNull:
            return expression + " IS NULL ";
        case oIsNotNull:
            return expression + " IS NOT NULL ";
        default:
            break;
    }
    const bool isList = predicate.Operator == oIn || predicate.Operator == oNotIn;
    std::string value;
    if (predicate.FieldType == ftString) {
        // Strings travel as variables, never in the statement text.
        if (isList) {
            for (const std::string_view item : SplitAtCommas(predicate.Value)) {
                if (!value.empty()) {
                    value += ',';
                }
                value += BindComplexValue(std::string(item), bindCount);
            }
        } else {
            value = BindComplexValue(predicate.Value, bindCount);
        }
    } else {
        // Any other value stands in the text, so it must be a number (each
        // of a list).
        const auto items = isList ? SplitAtCommas(predicate.Value)
                                  : std::vector{std::string_view(predicate.Value)};
        for (const std::string_view item : items) {
            if (!IsNumberText(item)) {
                ShowError("Ошибка фильтра"_cp, "Значение поля "_cp + predicate.FieldName +
                                                   " не является числом: "_cp + predicate.Value);
                return {};
            }
        }
        value = predicate.Value;
    }
    switch (predicate.Operator) {
        case oLike:
            return expression + " LIKE " + value;
        case oNotLike:
            return expression + " NOT LIKE " + value;
        case oIn:
            return expression + " IN (" + value + ")";
        case oNotIn:
            return expression + " NOT IN (" + value + ")";
        case oEqually:
            return expression + " = " + value;
        case oNotEqually:
            return expression + " <> " + value;
        case oGreaterThan:
            return expression + " > " + value;
        default:
            return expression;
    }
}

std::string TVlSQLFilter::BindComplexValue(const std::string& value, int& bindCount) {
    const std::string name = std::string(ComplexValueVariablePrefix) + std::to_string(++bindCount);
    TOracleVariables& variables = RequireDataSet().Variables();
    variables.Declare(name, vtString);
    variables.Set(name, value);
    return ":" + name;
}

void TVlSQLFilter::ShowFieldNotFound(std::string_view title, std::string_view fieldName) {
    ShowError(title, "Поле "_cp + std::string(fieldName) + " не найдено"_cp);
}

void TVlSQLFilter::ShowError(std::string_view title, std::string text) {
    messages_->ShowError(std::string(title), text);
}

}  // namespace quillmark
