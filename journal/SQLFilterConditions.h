// The conditions of the SQL filter: a time range on one column, a LIKE
// pattern on one column, and named sets of predicates of which one can be
// put in force. The simple and time conditions act on their filter as soon as
// they change (rebuild its SQL or assign its variables).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleValue.h"

namespace quillmark {

class TVlSQLFilter;

// The variables the filter block binds: the simple condition's pattern, the
// time range, and the string values of the complex condition in force, named
// the prefix and a number from 1.
inline constexpr std::string_view SimpleValueVariable = "simple_value";
inline constexpr std::string_view BeginTimeVariable = "begin_time";
inline constexpr std::string_view EndTimeVariable = "end_time";
inline constexpr std::string_view ComplexValueVariablePrefix = "complex_value";

// An error of the SQL filter; the message is Windows-1251.
class EVlSQLFilterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TVlOperator : uint8_t {
    oNone,
    oLike,
    oNotLike,
    oIn,
    oNotIn,
    oIsNull,
    oIsNotNull,
    oEqually,
    oNotEqually,
    oGreaterThan,
};

// The operator's word as stored with the filter settings (Windows-1251):
// "" for oNone, "содержит" for oLike, ... "больше" for oGreaterThan.
std::string OperatorWord(TVlOperator op);
// Exact (case-sensitive) reading of a word; an unknown or empty one gives oNone.
TVlOperator OperatorFromWord(std::string_view word);

// A predicate's value type; nothing stands for a type the filter does not
// tell apart (stored as "ftUnknown").
using TVlFieldType = std::optional<TFieldType>;
// "ftString", "ftInteger", "ftFloat", or "ftUnknown" for any other type.
std::string FieldTypeName(TVlFieldType type);
// The three names above, ASCII case ignored; any other name gives nothing.
TVlFieldType FieldTypeFromName(std::string_view name);

// One predicate of a complex condition: FieldName is looked up in the filter's
// field map; Value is the right-hand side (for oIn and oNotIn a
// comma-separated list). String values are bound as variables; values of the
// other types must be numbers.
struct TVlPredicate {
    std::string FieldName;
    TVlFieldType FieldType;
    TVlOperator Operator = oNone;
    std::string Value;
};

using TVlPredicates = std::vector<TVlPredicate>;

// A named set of predicates, all of which must hold.
struct TVlCondition {
    // Caption "Фильтр" followed by Index + 1 ("Фильтр1" for the first).
    explicit TVlCondition(int index);

    const std::string& DisplayName() const { return Caption; }

    std::string Caption;
    TVlPredicates Predicates;
    // A fixed condition is never written with the filter settings.
    bool Fixed = false;
};

class TVlConditions {
public:
    explicit TVlConditions(TVlSQLFilter& owner) : owner_(&owner) {}

    TVlSQLFilter& Owner() const { return *owner_; }

    // A new condition at the end, captioned after its index; references to
    // the conditions already present stay valid.
    TVlCondition& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    // Index in [0, Count()); raises std::out_of_range otherwise.
    TVlCondition& Item(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TVlCondition& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Clear() { items_.clear(); }

private:
    TVlSQLFilter* owner_;
    std::deque<TVlCondition> items_;
};

// The named conditions and the one in force. Choosing another one does not
// rebuild the filter's SQL.
class TVlComplexCondition {
public:
    explicit TVlComplexCondition(TVlSQLFilter& owner) : conditions_(owner) {}

    // The condition in force; -1 for none.
    int ConditionIndex() const { return conditionIndex_; }
    // An index outside [0, Conditions().Count()) stores -1.
    void SetConditionIndex(int index);

    TVlConditions& Conditions() { return conditions_; }
    const TVlConditions& Conditions() const { return conditions_; }

private:
    int conditionIndex_ = -1;
    TVlConditions conditions_;
};

// Rows whose column FieldName is LIKE Value (the wildcards are the user's).
class TVlSimpleCondition {
public:
    explicit TVlSimpleCondition(TVlSQLFilter& owner) : owner_(&owner) {}

    bool Active() const { return active_; }
    // On a change: raises EVlSQLFilterError "Не задано поле для простого
    // фильтра" when FieldName is blank (Active stays), else stores the value
    // and rebuilds the filter when it is in force.
    void SetActive(bool active);

    // Upper case (ASCII letters).
    const std::string& FieldName() const { return fieldName_; }
    // On a change: stores the upper-case name and rebuilds the filter when it
    // is in force.
    void SetFieldName(std::string_view fieldName);

    const std::string& Value() const { return value_; }
    // On a change: stores the pattern; while the condition is active and the
    // dataset has the variable "simple_value", assigns it there (the SQL
    // already refers to the variable; the caller refreshes the dataset).
    void SetValue(std::string_view value);

private:
    friend class TVlSQLFilter;

    TVlSQLFilter* owner_;
    bool active_ = false;
    std::string fieldName_;
    std::string value_;
};

// A local date and time to the millisecond.
using TVlDateTime = std::chrono::local_time<std::chrono::milliseconds>;

// Today at 00:00:00, local time.
TVlDateTime LocalToday();
// The date and time to the second (an Oracle DATE has no fractions).
TOracleDate ToOracleDate(TVlDateTime time);

// Rows whose column FieldName lies between BeginTime and EndTime, or from
// BeginTime on when NotEndTime is set.
class TVlTimeCondition {
public:
    // BeginTime today at 00:00:00, EndTime today at 23:59:59.999.
    explicit TVlTimeCondition(TVlSQLFilter& owner);

    bool Active() const { return active_; }
    // On a change: stores it and rebuilds the filter when it is in force.
    void SetActive(bool active);

    // Upper case (ASCII letters).
    const std::string& FieldName() const { return fieldName_; }
    // On a change: stores the upper-case name and rebuilds when in force.
    void SetFieldName(std::string_view fieldName);

    bool NotEndTime() const { return notEndTime_; }
    // On a change: stores it and rebuilds when in force.
    void SetNotEndTime(bool notEndTime);

    TVlDateTime BeginTime() const { return beginTime_; }
    // On a change: stores it; while the condition is active and the filter in
    // force, assigns it to the variable "begin_time", which raises
    // EVariableNotDeclared when the last rebuild left the condition out (its
    // field was not found). No rebuild.
    void SetBeginTime(TVlDateTime time);

    TVlDateTime EndTime() const { return endTime_; }
    // On a change: stores it; while the condition is active, NotEndTime is
    // off and the dataset has the variable "end_time", assigns it there.
    void SetEndTime(TVlDateTime time);

private:
    friend class TVlSQLFilter;

    TVlSQLFilter* owner_;
    bool active_ = false;
    std::string fieldName_;
    bool notEndTime_ = false;
    TVlDateTime beginTime_;
    TVlDateTime endTime_;
};

}  // namespace quillmark
