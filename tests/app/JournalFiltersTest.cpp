// The time and simple filter dialogs' logic over the journal's statement.
#include "app/JournalFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/JournalViewer.h"
#include "base/Cp1251.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleDataSet.h"

namespace quillmark {
namespace {

using namespace std::chrono;

// Builds a local date-time from calendar fields, so At(2026, 12, 16, 18, 30) is 18:30:00 on 16
// December 2026. Hour, minute and second default to midnight.
TVlDateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0) {
    return TVlDateTime(local_days(year_month_day(year(y), month(m), day(d)))) + hours(hour) +
           minutes(minute) + seconds(second);
}

// Records each error box as "title | text", converted from Windows-1251 to UTF-8. Tests can then
// compare boxes with UTF-8 literals or check that none appeared.
class NoBoxes : public TJournalMessages {
public:
    void ShowError(const std::string& title, const std::string& text) override {
        boxes.push_back(Cp1251ToUtf8(title) + " | " + Cp1251ToUtf8(text));
    }
    std::vector<std::string> boxes;
};

// The journal grid's columns; "Примечание" stands for a column without a
// field.
const TFilterColumns kColumns = {
    {"Время"_cp, "TIMESTAMP", true},
    {"Владелец"_cp, "OWNER", false},
    {"Объект"_cp, "OBJECT_NAME", false},
    {"Команда"_cp, "COMMAND", false},
    {"Администратор"_cp, "USERNAME", false},
    {"Файл"_cp, "FILENAME", false},
    {"Примечание"_cp, "", false},
};

class JournalFiltersTest : public testing::Test {
protected:
    // The dataset gets the journal statement, the time condition is pointed at JournalTimeField,
    // and the filter is attached and activated. After that, each condition change is written into
    // the statement's filter block.
    void SetUp() override {
        dataSet_.SetSQLLines(JournalLogSql());
        filter_.TimeCondition().SetFieldName(JournalTimeField);
        filter_.SetDataSet(&dataSet_);
        filter_.SetActive(true);
    }

    // The filter block's line, or "" when the statement has none.
    std::string BlockLine() const {
        // The whole WHERE clause sits on the marker's line, so returning that one line is enough
        // to compare the block.
        const TStringList lines = dataSet_.SQLLines();
        for (const std::string& line : lines) {
            if (line.find("/*START FILTER*/") != std::string::npos) {
                return line;
            }
        }
        return {};
    }

    // Declared before filter_, which takes it in its initializer.
    NoBoxes boxes_;
    TOracleDataSet dataSet_;
    TVlSQLFilter filter_{boxes_};
};

// Each case lists today and the expected starts for yesterday, the week's Monday and the month's
// first day. Sunday 20 December maps to Monday 14, so weeks begin on Monday. On Tuesday 1
// December, since-yesterday and current-week both start on 30 November, while current-month starts
// on 1 December.
TEST(QuickSelectTest, RangesOverSeveralTodays) {
    const struct {
        year_month_day today;
        year_month_day yesterday, monday, first;
    } cases[] = {
        {2026y / 12 / 16, 2026y / 12 / 15, 2026y / 12 / 14, 2026y / 12 / 1},  // a Wednesday
        {2026y / 12 / 20, 2026y / 12 / 19, 2026y / 12 / 14, 2026y / 12 / 1},  // a Sunday
        {2026y / 12 / 1, 2026y / 11 / 30, 2026y / 11 / 30, 2026y / 12 / 1},   // a Tuesday, the 1st
        {2026y / 3 / 1, 2026y / 2 / 28, 2026y / 2 / 23, 2026y / 3 / 1},       // a Sunday
        {2026y / 1 / 1, 2025y / 12 / 31, 2025y / 12 / 29, 2026y / 1 / 1},     // a Thursday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.today.year()) << "-" << unsigned(c.today.month())
                                        << "-" << unsigned(c.today.day()));
        // Every range, whatever its start, ends at 23:59:59.999 of today.
        const TVlDateTime endOfToday = TVlDateTime(local_days(c.today)) + hours(23) + minutes(59) +
                                       seconds(59) + milliseconds(999);
        const std::pair<TQuickSelect, year_month_day> starts[] = {
            {TQuickSelect::Today, c.today},
            {TQuickSelect::SinceYesterday, c.yesterday},
            {TQuickSelect::CurrentWeek, c.monday},
            {TQuickSelect::CurrentMonth, c.first},
        };
        for (const auto& [item, start] : starts) {
            const TTimeRange range = QuickSelectRange(item, c.today);
            EXPECT_EQ(range.Begin, TVlDateTime(local_days(start))) << int(item);
            EXPECT_EQ(range.End, endOfToday) << int(item);
        }
    }
}

// Begin, end and NotEndTime always come back as they were set, and Disabled mirrors the
// condition's Active flag. FieldIndex counts only date columns, so CREATED, the second date
// column, gives 1. An unknown field falls back to 0, and a column list without date columns gives
// no titles and -1.
TEST_F(JournalFiltersTest, TheTimeDialogOpensOnTheConditionAndItsDateColumns) {
    TVlTimeCondition& time = filter_.TimeCondition();
    time.SetBeginTime(At(2026, 12, 14, 8));
    time.SetEndTime(At(2026, 12, 16, 18, 30));
    time.SetNotEndTime(true);
    const TFilterColumns twoDates = {{"Время"_cp, "TIMESTAMP", true},
                                     {"Владелец"_cp, "OWNER", false},
                                     {"Создан"_cp, "CREATED", true}};
    const struct {
        std::string fieldName;
        bool active;
        TFilterColumns columns;
        int fieldIndex;
    } cases[] = {
        {"CREATED", true, twoDates, 1},
        {"TIMESTAMP", false, twoDates, 0},
        {"MISSING", true, twoDates, 0},
        {"TIMESTAMP", true, {{"Владелец"_cp, "OWNER", false}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldName);
        time.SetFieldName(c.fieldName);
        time.SetActive(c.active);
        const TTimeFilterChoice choice = ReadTimeFilter(filter_, c.columns);
        EXPECT_EQ(choice.Begin, At(2026, 12, 14, 8));
        EXPECT_EQ(choice.End, At(2026, 12, 16, 18, 30));
        EXPECT_TRUE(choice.NotEndTime);
        EXPECT_EQ(choice.FieldTitles.size(), c.fieldIndex < 0 ? 0u : 2u);
        EXPECT_EQ(choice.FieldIndex, c.fieldIndex);
        EXPECT_EQ(choice.Disabled, !c.active);
    }
}

// Each case starts from an inactive condition on OWNER whose end is noon on 31 December, then
// picks the first date column. With NotEndTime the block keeps only ">= :begin_time" and the old
// end survives. Otherwise BETWEEN is used and the end becomes 23:00 on 16 December. When disabled,
// the block goes away, yet begin and end are still taken.
TEST_F(JournalFiltersTest, ApplyingTheTimeDialogSetsTheConditionInItsOrder) {
    const TVlDateTime oldEnd = At(2026, 12, 31, 12);
    const struct {
        bool notEndTime;
        bool disabled;
        std::string block;
        TVlDateTime end;
    } cases[] = {
        {false, false, "WHERE TIMESTAMP BETWEEN :begin_time AND :end_time", At(2026, 12, 16, 23)},
        {true, false, "WHERE TIMESTAMP >= :begin_time", oldEnd},
        {false, true, "", At(2026, 12, 16, 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notEndTime << c.disabled);
        // Reset before each case, so no case depends on the one before it.
        filter_.TimeCondition().SetActive(false);
        filter_.TimeCondition().SetNotEndTime(false);
        filter_.TimeCondition().SetFieldName("OWNER");
        filter_.TimeCondition().SetEndTime(oldEnd);
        TTimeFilterChoice choice = ReadTimeFilter(filter_, kColumns);
        // Index 0 among the date columns is TIMESTAMP, which is how the field name moves off
        // OWNER.
        choice.FieldIndex = 0;
        choice.Begin = At(2026, 12, 14, 8);
        choice.End = At(2026, 12, 16, 23);
        choice.NotEndTime = c.notEndTime;
        choice.Disabled = c.disabled;
        ApplyTimeFilter(filter_, kColumns, choice);
        const TVlTimeCondition& time = filter_.TimeCondition();
        EXPECT_EQ(time.FieldName(), "TIMESTAMP");
        EXPECT_EQ(time.BeginTime(), At(2026, 12, 14, 8));
        EXPECT_EQ(time.EndTime(), c.end);
        EXPECT_EQ(time.Active(), !c.disabled);
        EXPECT_EQ(BlockLine(),
                  c.block.empty() ? "" : "/*START FILTER*/ " + c.block + " /*END FILTER*/");
        // Only an active condition is checked for begin_time, bound as an Oracle date for 14
        // December 2026 08:00.
        if (!c.disabled) {
            EXPECT_EQ(dataSet_.Variables().Get("begin_time"),
                      TOracleValue(TOracleDate{2026, 12, 14, 8, 0, 0}));
        }
    }
    // None of the cases raised an error box.
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(JournalFiltersTest, TheSimpleDialogPreselectsTheCurrentCell) {
    // Unlike the time dialog, the titles cover every column, not only date columns. The given
    // column is preselected and the cell's text becomes the value.
    const TSimpleFilterChoice fromCell = ReadSimpleFilter(kColumns, 1, std::string("SCOTT"));
    EXPECT_EQ(fromCell.FieldTitles.size(), kColumns.size());
    EXPECT_EQ(fromCell.FieldTitles[1], "Владелец"_cp);
    EXPECT_EQ(fromCell.FieldIndex, 1);
    EXPECT_EQ(fromCell.Value, "SCOTT");
    EXPECT_FALSE(fromCell.Disabled);

    // A null cell gives an empty value while still preselecting its column.
    const TSimpleFilterChoice fromNull = ReadSimpleFilter(kColumns, 3, std::nullopt);
    EXPECT_EQ(fromNull.FieldIndex, 3);
    EXPECT_EQ(fromNull.Value, "");
}

TEST_F(JournalFiltersTest, ApplyingTheSimpleDialogFiltersByThatColumn) {
    TSimpleFilterChoice choice = ReadSimpleFilter(kColumns, 1, std::string("SCOTT"));
    // Applying writes "OWNER LIKE :simple_value" into the block and binds the chosen text.
    ApplySimpleFilter(filter_, kColumns, choice);
    EXPECT_TRUE(filter_.SimpleCondition().Active());
    EXPECT_EQ(BlockLine(), "/*START FILTER*/ WHERE OWNER LIKE :simple_value /*END FILTER*/");
    EXPECT_EQ(dataSet_.Variables().Get("simple_value"), TOracleValue(std::string("SCOTT")));

    // Another column while active: the filter follows it.
    choice = ReadSimpleFilter(kColumns, 2, std::string("EMP%"));
    ApplySimpleFilter(filter_, kColumns, choice);
    EXPECT_EQ(BlockLine(), "/*START FILTER*/ WHERE OBJECT_NAME LIKE :simple_value /*END FILTER*/");
    EXPECT_EQ(dataSet_.Variables().Get("simple_value"), TOracleValue(std::string("EMP%")));

    // "Фильтр отключен" ticked: the condition goes off.
    choice.Disabled = true;
    ApplySimpleFilter(filter_, kColumns, choice);
    EXPECT_FALSE(filter_.SimpleCondition().Active());
    EXPECT_EQ(BlockLine(), "");
}

// Column 6 has an empty field name, so applying it throws EVlSQLFilterError with the Windows-1251
// message. This is checked with the simple condition on and then off. Either way the condition's
// Active flag, its field name and the statement lines all stay as they were before the call.
TEST_F(JournalFiltersTest, AColumnWithoutAFieldIsRefusedBeforeAnythingChanges) {
    ApplySimpleFilter(filter_, kColumns, ReadSimpleFilter(kColumns, 1, std::string("SCOTT")));
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        if (!active) {
            DisableSimpleFilter(filter_);
        }
        // Snapshot taken before the failing call, for comparison after it.
        const TStringList sql = dataSet_.SQLLines();
        try {
            ApplySimpleFilter(filter_, kColumns, ReadSimpleFilter(kColumns, 6, std::string("x")));
            ADD_FAILURE() << "no error";
        } catch (const EVlSQLFilterError& error) {
            EXPECT_EQ(Cp1251ToUtf8(error.what()), "Не задано поле для простого фильтра");
        }
        EXPECT_EQ(filter_.SimpleCondition().Active(), active);
        EXPECT_EQ(filter_.SimpleCondition().FieldName(), "OWNER");
        EXPECT_EQ(dataSet_.SQLLines(), sql);
    }
}

// DisableSimpleFilter returns true while the filter as a whole is active, even when the simple
// condition is already off. It returns false once the filter itself is inactive.
TEST_F(JournalFiltersTest, DisableSimpleFilterDoesNothingOnAnInactiveFilter) {
    ApplySimpleFilter(filter_, kColumns, ReadSimpleFilter(kColumns, 1, std::string("SCOTT")));
    EXPECT_TRUE(DisableSimpleFilter(filter_));
    EXPECT_FALSE(filter_.SimpleCondition().Active());
    EXPECT_TRUE(DisableSimpleFilter(filter_)) << "an active filter with the condition off";

    filter_.SetActive(false);
    EXPECT_FALSE(DisableSimpleFilter(filter_));
}

}  // namespace
}  // namespace quillmark
