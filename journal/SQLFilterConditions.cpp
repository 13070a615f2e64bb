#include "journal/SQLFilterConditions.h"

#include <array>
#include <ctime>
#include <utility>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleDataSet.h"

namespace quillmark {
namespace {

// In the order of TVlOperator.
const std::array<std::string, 10>& OperatorWords() {
    static const std::array<std::string, 10> words{
        "",         "содержит"_cp, "не содержит"_cp, "в списке"_cp, "не в списке"_cp,
        "пусто"_cp, "не пусто"_cp, "равно"_cp,       "не равно"_cp, "больше"_cp,
    };
    return words;
}

constexpr std::array<std::pair<TFieldType, std::string_view>, 3> FieldTypeNames{{
    {ftString, "ftString"},
    {ftInteger, "ftInteger"},
    {ftFloat, "ftFloat"},
}};
constexpr std::string_view UnknownFieldTypeName = "ftUnknown";

bool HasVariable(const TOracleDataSet* dataSet, std::string_view name) {
    return dataSet != nullptr && dataSet->Variables().Find(name) >= 0;
}

}  // namespace

std::string OperatorWord(TVlOperator op) {
    return OperatorWords().at(op);
}

TVlOperator OperatorFromWord(std::string_view word) {
    const auto& words = OperatorWords();
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == word) {
            return static_cast<TVlOperator>(i);
        }
    }
    return oNone;
}

std::string FieldTypeName(TVlFieldType type) {
    for (const auto& [fieldType, name] : FieldTypeNames) {
        if (type == fieldType) {
            return std::string(name);
        }
    }
    return std::string(UnknownFieldTypeName);
}

TVlFieldType FieldTypeFromName(std::string_view name) {
    for (const auto& [fieldType, typeName] : FieldTypeNames) {
        if (SameTextAscii(name, typeName)) {
            return fieldType;
        }
    }
    return std::nullopt;
}

TVlCondition::TVlCondition(int index) : Caption("Фильтр"_cp + std::to_string(index + 1)) {}

TVlCondition& TVlConditions::Add() {
    return items_.emplace_back(Count());
}

void TVlComplexCondition::SetConditionIndex(int index) {
    conditionIndex_ = index >= 0 && index < conditions_.Count() ? index : -1;
}

void TVlSimpleCondition::SetActive(bool active) {
    if (active == active_) {
        return;
    }
    if (Trim(fieldName_).empty()) {
        throw EVlSQLFilterError("Не задано поле для простого фильтра"_cp);
    }
    active_ = active;
    if (owner_->InForce()) {
        owner_->Rebuild();
    }
}

void TVlSimpleCondition::SetFieldName(std::string_view fieldName) {
    std::string upper = UpperCaseAscii(fieldName);
    if (upper == fieldName_) {
        return;
    }
    fieldName_ = std::move(upper);
    if (owner_->InForce()) {
        owner_->Rebuild();
    }
}

void TVlSimpleCondition::SetValue(std::string_view value) {
    if (value == value_) {
        return;
    }
    value_ = value;
    TOracleDataSet* dataSet = owner_->DataSet();
    if (active_ && HasVariable(dataSet, SimpleValueVariable)) {
        dataSet->Variables().Set(SimpleValueVariable, value_);
    }
}

TVlDateTime LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900),
                                           std::chrono::month(unsigned(local.tm_mon + 1)),
                                           std::chrono::day(unsigned(local.tm_mday))};
    return TVlDateTime(std::chrono::local_days(date));
}

TOracleDate ToOracleDate(TVlDateTime time) {
    const auto days = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(days);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(time - days));
    return {int(date.year()),           int(unsigned(date.month())),  int(unsigned(date.day())),
            int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())};
}

TVlTimeCondition::TVlTimeCondition(TVlSQLFilter& owner)
    : owner_(&owner),
      beginTime_(LocalToday()),
      endTime_(beginTime_ + std::chrono::days(1) - std::chrono::milliseconds(1)) {}

void TVlTimeCondition::SetActive(bool active) {
    if (active == active_) {
        return;
    }
    active_ = active;
    if (owner_->InForce()) {
        owner_->Rebuild();
    }
}

void TVlTimeCondition::SetFieldName(std::string_view fieldName) {
    std::string upper = UpperCaseAscii(fieldName);
    if (upper == fieldName_) {
        return;
    }
    fieldName_ = std::move(upper);
    if (owner_->InForce()) {
        owner_->Rebuild();
    }
}

void TVlTimeCondition::SetNotEndTime(bool notEndTime) {
    if (notEndTime == notEndTime_) {
        return;
    }
    notEndTime_ = notEndTime;
    if (owner_->InForce()) {
        owner_->Rebuild();
    }
}

void TVlTimeCondition::SetBeginTime(TVlDateTime time) {
    if (time == beginTime_) {
        return;
    }
    beginTime_ = time;
    // Before the filter is in force there is no statement to feed: the value
    // waits for the rebuild that switching on makes.
    if (active_ && owner_->InForce()) {
        owner_->DataSet()->Variables().Set(BeginTimeVariable, ToOracleDate(beginTime_));
    }
}

void TVlTimeCondition::SetEndTime(TVlDateTime time) {
    if (time == endTime_) {
        return;
    }
    endTime_ = time;
    TOracleDataSet* dataSet = owner_->DataSet();
    if (active_ && !notEndTime_ && HasVariable(dataSet, EndTimeVariable)) {
        dataSet->Variables().Set(EndTimeVariable, ToOracleDate(endTime_));
    }
}

}  // namespace quillmark
