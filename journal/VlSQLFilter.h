// The SQL filter: narrows the rows of an Oracle dataset by rewriting its SQL
// text. It puts a marked block of WHERE conditions before the GROUP BY or
// ORDER BY clause (or at the end), declares the bind variables the block uses
// and assigns them. The conditions name columns by field name; the filter maps
// those to the expressions of the SELECT list by reading the statement.
//
// The dataset is never reopened here: its user refreshes or reopens it after
// a change. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "journal/JournalWriter.h"
#include "journal/SQLFilterConditions.h"
#include "journal/SQLFilterFieldMap.h"

namespace quillmark {

class TOracleDataSet;
class TSettingsStore;

class TVlSQLFilter {
public:
    // Messages shows the boxes for fields that are not in the field map and
    // for predicate values that cannot stand in the statement.
    explicit TVlSQLFilter(TJournalMessages& messages);
    TVlSQLFilter(const TVlSQLFilter&) = delete;
    TVlSQLFilter& operator=(const TVlSQLFilter&) = delete;

    // Assigning only stores the reference.
    TOracleDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TOracleDataSet* dataSet) { dataSet_ = dataSet; }

    bool Active() const { return active_; }
    // Setting the value it has does nothing. With a dataset, switching on
    // builds the field map (once: a changed column list needs a switch off
    // first) and rebuilds; switching off removes the filter block and its
    // variables, empties the field map, sets ConditionIndex to -1 and makes
    // the time and simple conditions inactive, without rebuilding. Without a
    // dataset only the value is stored.
    void SetActive(bool active);
    // Active and with a dataset: changes of the conditions reach the SQL.
    bool InForce() const { return active_ && dataSet_ != nullptr; }

    TVlComplexCondition& ComplexCondition() { return complexCondition_; }
    const TVlComplexCondition& ComplexCondition() const { return complexCondition_; }
    TVlSimpleCondition& SimpleCondition() { return simpleCondition_; }
    const TVlSimpleCondition& SimpleCondition() const { return simpleCondition_; }
    TVlTimeCondition& TimeCondition() { return timeCondition_; }
    const TVlTimeCondition& TimeCondition() const { return timeCondition_; }

    // For a filter set up while switched on before its dataset was assigned:
    // when active, builds the field map if needed and rebuilds.
    void Loaded();

    // Rewrites the dataset's SQL from the conditions: removes the filter
    // block, then puts in a new one (declaring and assigning "simple_value",
    // "begin_time", "end_time" and the values of the complex condition in
    // force) unless no condition contributes. A field that is not in the field
    // map is reported in a message box and its condition left out. Builds the
    // field map first when it has not been built.
    void Rebuild();
    // Builds the field map from the dataset's SQL.
    void ParseFields();
    // Takes the filter block and its variables out of the dataset's SQL;
    // nothing changes when the SQL has no block.
    void RemoveFilter();

    const TVlFieldMap& FieldMap() const { return fieldMap_; }
    bool FieldMapBuilt() const { return fieldMapBuilt_; }

    // The settings below Path (relative to the store's root; the journal's is
    // registry::LogFilterKey): the complex conditions that are not fixed, the
    // condition index, and the time condition's field name and NotEndTime
    // when it is active. Saving does nothing unless the filter is active;
    // otherwise it replaces the whole key. Loading adds the stored conditions
    // to those present and assigns the rest through the setters, so an active
    // filter rebuilds; it creates no key.
    void SaveToRegistry(TSettingsStore& store, std::string_view path) const;
    void LoadFromRegistry(TSettingsStore& store, std::string_view path);

private:
    TOracleDataSet& RequireDataSet() const;
    // The predicates of Condition joined by " AND ", their string values
    // bound as "complex_value1", "complex_value2", ...
    std::string ConditionText(const TVlCondition& condition);
    std::string PredicateText(const TVlPredicate& predicate, const std::string& expression,
                              int& bindCount);
    std::string BindComplexValue(const std::string& value, int& bindCount);
    void ShowFieldNotFound(std::string_view title, std::string_view fieldName);
    void ShowError(std::string_view title, std::string text);

    TJournalMessages* messages_;
    TOracleDataSet* dataSet_ = nullptr;
    bool active_ = false;
    TVlComplexCondition complexCondition_;
    TVlSimpleCondition simpleCondition_;
    TVlTimeCondition timeCondition_;
    TVlFieldMap fieldMap_;
    bool fieldMapBuilt_ = false;
};

}  // namespace quillmark
