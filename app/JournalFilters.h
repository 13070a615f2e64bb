// The logic of the time filter and simple filter dialogs of the journal page:
// what they show when they open, the quick selection of a time range, and the
// order in which a confirmed dialog sets the filter's conditions. The dialogs
// only show a choice and hand it back. Texts are Windows-1251.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "journal/SQLFilterConditions.h"

namespace quillmark {

class TVlSQLFilter;

// A grid column as the dialogs see it: its title, its field name (empty for
// a column without a field) and whether the field holds dates.
struct TFilterColumn {
    std::string Title;
    std::string FieldName;
    bool IsDate = false;
};
using TFilterColumns = std::vector<TFilterColumn>;

// The items of "Быстрый выбор:" in their order.
enum class TQuickSelect { Today, SinceYesterday, CurrentWeek, CurrentMonth };

struct TTimeRange {
    TVlDateTime Begin;
    TVlDateTime End;
};

// The range a quick-select item stands for on the day Today: from today,
// yesterday, the Monday of this week (weeks run Monday to Sunday) or the
// first of this month at 00:00:00, to today at 23:59:59.999.
TTimeRange QuickSelectRange(TQuickSelect item, std::chrono::year_month_day today);

// The time filter dialog's controls.
struct TTimeFilterChoice {
    TVlDateTime Begin;
    TVlDateTime End;
    bool NotEndTime = false;
    // "Поле:": the titles of the date columns in column order, and the
    // selected one (-1 for none: "Применить" is disabled then).
    std::vector<std::string> FieldTitles;
    int FieldIndex = -1;
    // "Фильтр отключен".
    bool Disabled = false;
};

// The dialog's controls at opening, from the filter's time condition: the
// selected title is that of the column of the condition's field, else the
// first.
TTimeFilterChoice ReadTimeFilter(const TVlSQLFilter& filter, const TFilterColumns& columns);
// "Применить": the field of the selected title, BeginTime, NotEndTime, then
// EndTime unless NotEndTime (it keeps its value then), then Active (not
// Disabled), in this order, each through the condition's setter. The caller
// refreshes the journal.
void ApplyTimeFilter(TVlSQLFilter& filter, const TFilterColumns& columns,
                     const TTimeFilterChoice& choice);

// The simple filter dialog's controls.
struct TSimpleFilterChoice {
    // All titles in column order and the selected one (-1 for none).
    std::vector<std::string> FieldTitles;
    int FieldIndex = -1;
    // "Значение:".
    std::string Value;
    // "Фильтр отключен" (not ticked at opening).
    bool Disabled = false;
};

// The dialog's controls at opening: the current column's title selected and
// the current cell's text as the value (nothing for a null cell).
TSimpleFilterChoice ReadSimpleFilter(const TFilterColumns& columns, int currentColumn,
                                     const std::optional<std::string>& currentValue);
// "Применить": DisableSimpleFilter when Disabled; otherwise the field of the
// selected title, the value and Active := true. A column without a field
// raises EVlSQLFilterError "Не задано поле для простого фильтра" before
// anything changes. The dialog counts as confirmed in both cases.
void ApplySimpleFilter(TVlSQLFilter& filter, const TFilterColumns& columns,
                       const TSimpleFilterChoice& choice);

// Switches the simple condition off and gives true; false, doing nothing,
// when the filter is not active. The caller refreshes the journal on true.
bool DisableSimpleFilter(TVlSQLFilter& filter);

}  // namespace quillmark
