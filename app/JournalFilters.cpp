#include "app/JournalFilters.h"

#include "base/AsciiText.h"
#include "base/Cp1251.h"
#include "journal/VlSQLFilter.h"

namespace quillmark {

namespace {

// The field of the column titled Title; nothing when no column has it.
std::optional<std::string> FieldOfTitle(const TFilterColumns& columns,
                                        const std::vector<std::string>& titles, int index) {
    if (index < 0 || index >= static_cast<int>(titles.size())) {
        return std::nullopt;
    }
    for (const TFilterColumn& column : columns) {
        if (column.Title == titles[static_cast<std::size_t>(index)]) {
            return column.FieldName;
        }
    }
    return std::nullopt;
}

}  // namespace

TTimeRange QuickSelectRange(TQuickSelect item, std::chrono::year_month_day today) {
    using namespace std::chrono;
    const local_days day{today};
    local_days start = day;
    switch (item) {
        case TQuickSelect::Today:
            break;
        case TQuickSelect::SinceYesterday:
            start = day - days(1);
            break;
        case TQuickSelect::CurrentWeek:
            // Monday is the first day of the week.
            start = day - (weekday(day) - Monday);
            break;
        case TQuickSelect::CurrentMonth:
            start = local_days{today.year() / today.month() / 1};
            break;
    }
    return {TVlDateTime(start), TVlDateTime(day + days(1)) - milliseconds(1)};
}

TTimeFilterChoice ReadTimeFilter(const TVlSQLFilter& filter, const TFilterColumns& columns) {
    const TVlTimeCondition& time = filter.TimeCondition();
    TTimeFilterChoice choice;
    choice.Begin = time.BeginTime();
    choice.End = time.EndTime();
    choice.NotEndTime = time.NotEndTime();
    for (const TFilterColumn& column : columns) {
        if (!column.IsDate || column.FieldName.empty()) {
            continue;
        }
        if (ascii::SameText(column.FieldName, time.FieldName()) && choice.FieldIndex < 0) {
            choice.FieldIndex = static_cast<int>(choice.FieldTitles.size());
        }
        choice.FieldTitles.push_back(column.Title);
    }
    if (choice.FieldIndex < 0 && !choice.FieldTitles.empty()) {
        choice.FieldIndex = 0;
    }
    choice.Disabled = !time.Active();
    return choice;
}

void ApplyTimeFilter(TVlSQLFilter& filter, const TFilterColumns& columns,
                     const TTimeFilterChoice& choice) {
    TVlTimeCondition& time = filter.TimeCondition();
    if (const auto field = FieldOfTitle(columns, choice.FieldTitles, choice.FieldIndex)) {
        time.SetFieldName(*field);
    }
    time.SetBeginTime(choice.Begin);
    time.SetNotEndTime(choice.NotEndTime);
    if (!choice.NotEndTime) {
        time.SetEndTime(choice.End);
    }
    time.SetActive(!choice.Disabled);
}

TSimpleFilterChoice ReadSimpleFilter(const TFilterColumns& columns, int currentColumn,
                                     const std::optional<std::string>& currentValue) {
    TSimpleFilterChoice choice;
    for (const TFilterColumn& column : columns) {
        choice.FieldTitles.push_back(column.Title);
    }
    choice.Value = currentValue.value_or(std::string());
    if (currentColumn >= 0 && currentColumn < static_cast<int>(columns.size())) {
        choice.FieldIndex = currentColumn;
    }
    return choice;
}

void ApplySimpleFilter(TVlSQLFilter& filter, const TFilterColumns& columns,
                       const TSimpleFilterChoice& choice) {
    if (choice.Disabled) {
        DisableSimpleFilter(filter);
        return;
    }
    const std::string field =
        FieldOfTitle(columns, choice.FieldTitles, choice.FieldIndex).value_or(std::string());
    // Checked first: on a condition already active, SetActive(true) would not
    // raise, and the blank field would go into the statement.
    if (Trim(field).empty()) {
        throw EVlSQLFilterError("Не задано поле для простого фильтра"_cp);
    }
    TVlSimpleCondition& simple = filter.SimpleCondition();
    simple.SetFieldName(field);
    simple.SetValue(choice.Value);
    simple.SetActive(true);
}

bool DisableSimpleFilter(TVlSQLFilter& filter) {
    if (!filter.Active()) {
        return false;
    }
    filter.SimpleCondition().SetActive(false);
    return true;
}

}  // namespace quillmark
