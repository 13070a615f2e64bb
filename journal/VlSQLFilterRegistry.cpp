// Saving and loading the SQL filter's settings. Below the filter's key P:
//   P\ComplexCondition                    ConditionIndex (DWORD)
//   ...\Conditions\Condition<n>           Caption
//   ...\Condition<n>\Predicates\Predicate<m>  FieldName, FieldType, Operator, Value
//   P\TimeCondition                       Active, FieldName, NotEndTime
// n and m are the indexes of the condition and of the predicate.
#include <algorithm>
#include <charconv>
#include <limits>

#include "base/VlStrUtils.h"
#include "journal/VlSQLFilter.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"

namespace quillmark {
namespace {

constexpr std::string_view ComplexConditionKey = "ComplexCondition";
constexpr std::string_view ConditionsKey = "Conditions";
constexpr std::string_view ConditionKeyPrefix = "Condition";
constexpr std::string_view PredicatesKey = "Predicates";
constexpr std::string_view PredicateKeyPrefix = "Predicate";
constexpr std::string_view TimeConditionKey = "TimeCondition";

constexpr std::string_view ConditionIndexValue = "ConditionIndex";
constexpr std::string_view CaptionValue = "Caption";
constexpr std::string_view FieldNameValue = "FieldName";
constexpr std::string_view FieldTypeValue = "FieldType";
constexpr std::string_view OperatorValue = "Operator";
constexpr std::string_view ValueValue = "Value";
constexpr std::string_view ActiveValue = "Active";
constexpr std::string_view NotEndTimeValue = "NotEndTime";

std::string SubKey(std::string_view key, std::string_view name) {
    std::string path(key);
    path += '\\';
    path += name;
    return path;
}

std::string NumberedKey(std::string_view key, std::string_view prefix, int number) {
    return SubKey(key, std::string(prefix) + std::to_string(number));
}

std::string_view WithoutTrailingBackslashes(std::string_view path) {
    while (path.ends_with('\\')) {
        path.remove_suffix(1);
    }
    return path;
}

// Whether Key exists; unlike opening it, this creates nothing.
bool KeyExists(TSettingsStore& store, std::string_view key) {
    const std::size_t slash = key.rfind('\\');
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : key.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const std::vector<std::string> names = store.SubKeys(parent);
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& subKey) { return SameTextAscii(subKey, name); });
}

std::optional<std::string> ReadText(TSettingsStore& store, std::string_view key,
                                    std::string_view name) {
    std::optional<TSettingsValue> value = store.ReadValue(key, name);
    if (!value) {
        return std::nullopt;
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        return std::move(*text);
    }
    throw WrongValueTypeError(key, name);
}

std::optional<int32_t> ReadNumber(TSettingsStore& store, std::string_view key,
                                  std::string_view name) {
    const std::optional<TSettingsValue> value = store.ReadValue(key, name);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<int32_t>(&*value)) {
        return *number;
    }
    throw WrongValueTypeError(key, name);
}

// The number of a "Condition<n>" key name; nothing for any other name.
std::optional<unsigned long long> ConditionNumber(std::string_view name) {
    if (name.size() <= ConditionKeyPrefix.size() ||
        !SameTextAscii(name.substr(0, ConditionKeyPrefix.size()), ConditionKeyPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(ConditionKeyPrefix.size());
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

// The store lists sub-keys by name, which puts "Condition10" before
// "Condition2"; the conditions are read back in the order of their numbers
// (other names after them, as listed), so that a stored index finds the
// condition it was saved with.
void SortByConditionNumber(std::vector<std::string>& names) {
    const auto order = [](const std::string& name) {
        return ConditionNumber(name).value_or(std::numeric_limits<unsigned long long>::max());
    };
    std::stable_sort(
        names.begin(), names.end(),
        [&order](const std::string& a, const std::string& b) { return order(a) < order(b); });
}

TVlPredicate ReadPredicate(TSettingsStore& store, std::string_view key) {
    TVlPredicate predicate;
    predicate.FieldName = ReadText(store, key, FieldNameValue).value_or("");
    predicate.FieldType = FieldTypeFromName(ReadText(store, key, FieldTypeValue).value_or(""));
    predicate.Operator = OperatorFromWord(ReadText(store, key, OperatorValue).value_or(""));
    predicate.Value = ReadText(store, key, ValueValue).value_or("");
    return predicate;
}

}  // namespace

void TVlSQLFilter::SaveToRegistry(TSettingsStore& store, std::string_view path) const {
    if (!active_) {
        return;
    }
    const std::string_view root = WithoutTrailingBackslashes(path);
    store.DeleteKey(root);

    const std::string complexKey = SubKey(root, ComplexConditionKey);
    if (auto key = TSettingsKey::Open(store, complexKey)) {
        key->WriteInteger(ConditionIndexValue, complexCondition_.ConditionIndex());
        key->Close();
    }
    const std::string conditionsKey = SubKey(complexKey, ConditionsKey);
    const TVlConditions& conditions = complexCondition_.Conditions();
    for (int n = 0; n < conditions.Count(); ++n) {
        const TVlCondition& condition = conditions.Item(n);
        if (condition.Fixed) {
            continue;
        }
        const std::string conditionKey = NumberedKey(conditionsKey, ConditionKeyPrefix, n);
        auto key = TSettingsKey::Open(store, conditionKey);
        if (!key) {
            continue;
        }
        key->WriteString(CaptionValue, condition.Caption);
        key->Close();
        const std::string predicatesKey = SubKey(conditionKey, PredicatesKey);
        for (std::size_t m = 0; m < condition.Predicates.size(); ++m) {
            const TVlPredicate& predicate = condition.Predicates[m];
            auto predicateKey =
                TSettingsKey::Open(store, NumberedKey(predicatesKey, PredicateKeyPrefix, int(m)));
            if (!predicateKey) {
                continue;
            }
            predicateKey->WriteString(FieldNameValue, predicate.FieldName);
            predicateKey->WriteString(FieldTypeValue, FieldTypeName(predicate.FieldType));
            predicateKey->WriteString(OperatorValue, OperatorWord(predicate.Operator));
            predicateKey->WriteString(ValueValue, predicate.Value);
            predicateKey->Close();
        }
    }

    // An inactive time condition is stored as no key at all.
    if (timeCondition_.Active()) {
        if (auto key = TSettingsKey::Open(store, SubKey(root, TimeConditionKey))) {
            key->WriteBool(ActiveValue, true);
            key->WriteString(FieldNameValue, timeCondition_.FieldName());
            key->WriteBool(NotEndTimeValue, timeCondition_.NotEndTime());
            key->Close();
        }
    }
}

void TVlSQLFilter::LoadFromRegistry(TSettingsStore& store, std::string_view path) {
    const std::string_view root = WithoutTrailingBackslashes(path);
    const std::string complexKey = SubKey(root, ComplexConditionKey);
    const std::string conditionsKey = SubKey(complexKey, ConditionsKey);
    if (KeyExists(store, conditionsKey)) {
        std::vector<std::string> names = store.SubKeys(conditionsKey);
        SortByConditionNumber(names);
        for (const std::string& name : names) {
            // Added to the conditions present; nothing is cleared.
            TVlCondition& condition = complexCondition_.Conditions().Add();
            const std::string conditionKey = SubKey(conditionsKey, name);
            if (auto caption = ReadText(store, conditionKey, CaptionValue)) {
                condition.Caption = std::move(*caption);
            }
            const std::string predicatesKey = SubKey(conditionKey, PredicatesKey);
            if (!KeyExists(store, predicatesKey)) {
                continue;
            }
            const int count = static_cast<int>(store.SubKeys(predicatesKey).size());
            for (int m = 0; m < count; ++m) {
                const std::string predicateKey = NumberedKey(predicatesKey, PredicateKeyPrefix, m);
                if (KeyExists(store, predicateKey)) {
                    condition.Predicates.push_back(ReadPredicate(store, predicateKey));
                }
            }
        }
    }

    if (KeyExists(store, complexKey)) {
        if (const auto index = ReadNumber(store, complexKey, ConditionIndexValue)) {
            complexCondition_.SetConditionIndex(*index);
        }
    }

    // Through the setters, so that an active filter rebuilds.
    const std::string timeKey = SubKey(root, TimeConditionKey);
    if (KeyExists(store, timeKey)) {
        if (const auto fieldName = ReadText(store, timeKey, FieldNameValue)) {
            timeCondition_.SetFieldName(*fieldName);
        }
        if (const auto active = ReadNumber(store, timeKey, ActiveValue)) {
            timeCondition_.SetActive(*active != 0);
        }
        if (const auto notEndTime = ReadNumber(store, timeKey, NotEndTimeValue)) {
            timeCondition_.SetNotEndTime(*notEndTime != 0);
        }
    }
}

}  // namespace quillmark
