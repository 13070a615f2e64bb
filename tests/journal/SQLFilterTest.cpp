/*
 * Tests the journal viewer's SQL filter, which rewrites a dataset's statement by inserting a
 * marked WHERE block and declaring bind variables for its conditions. TVlFieldMap parses the
 * select list so that filter field names find their column expressions, and InsertFilterBlock and
 * RemoveFilterBlock place and strip the marked block. TVlSQLFilter joins a complex predicate list,
 * a simple LIKE and a time range in that order, and rebuilds the statement when it or a condition
 * changes while active. New values reach the variables without a rebuild. Filter state round-trips
 * through an in-memory registry store, and a scripted session shows the filtered text and binds
 * reaching the server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "journal/SQLFilterBlock.h"
#include "journal/VlSQLFilter.h"
#include "oracle/OracleDataSet.h"
#include "oracle/OracleError.h"
#include "settings/MemorySettingsStore.h"
#include "settings/RegistryLayout.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

using TBox = std::pair<std::string, std::string>;  // title, text (UTF-8)
using TLines = std::vector<std::string>;

class TRecordingMessages : public TJournalMessages {
public:
    // Stores each error box as UTF-8, converted from the CP1251 the filter produces.
    void ShowError(const std::string& title, const std::string& text) override {
        shown.emplace_back(Cp1251ToUtf8(title), Cp1251ToUtf8(text));
    }
    std::vector<TBox> shown;
};

// The journal viewer's statement.
const TLines JournalSql = {
    "  SELECT timestamp, owner, object_name, command,  username, filename",
    "    FROM :1",
    "ORDER BY 1",
};

// Wraps conditions in the markers exactly as the filter writes them, with one blank inside each
// marker.
std::string Block(const std::string& conditions) {
    return "/*START FILTER*/ " + conditions + " /*END FILTER*/";
}

// Builds a local time from calendar fields: local_days gives midnight of that day, and the offsets
// add the time of day.
TVlDateTime At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
               int second = 0) {
    using namespace std::chrono;
    return TVlDateTime(local_days(year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                 std::chrono::day(day)))) +
           hours(hour) + minutes(minute) + seconds(second);
}

TOracleValue DateValue(int year, int month, int day, int hour, int minute, int second) {
    return TOracleValue(TOracleDate{year, month, day, hour, minute, second});
}

// Each test starts with the journal statement in dataSet_ and an inactive filter attached to it.
class SQLFilterTest : public testing::Test {
protected:
    void SetUp() override {
        dataSet_.SetSQLLines(JournalSql);
        filter_.SetDataSet(&dataSet_);
    }

    // Find gives a negative index for a name that is not declared.
    bool HasVariable(std::string_view name) const { return dataSet_.Variables().Find(name) >= 0; }
    const TOracleValue& Variable(std::string_view name) const {
        return dataSet_.Variables().Get(name);
    }

    // The time condition on TIMESTAMP from 2026-12-14 08:00 to 2026-12-16 18:30.
    void SetTimeRange() {
        TVlTimeCondition& time = filter_.TimeCondition();
        time.SetFieldName("timestamp");
        time.SetBeginTime(At(2026, 12, 14, 8));
        time.SetEndTime(At(2026, 12, 16, 18, 30));
    }

    TOracleDataSet dataSet_;
    TRecordingMessages messages_;
    TVlSQLFilter filter_{messages_};
};

// Each entry pairs the upper-cased output name (the alias, or else the column after any table
// prefix) with the upper-cased expression. A statement without SELECT ... FROM gives no entries.
TEST(SQLFilterFieldMapTest, MapsFieldNamesToSelectListExpressions) {
    using TEntries = std::vector<TVlFieldMapEntry>;
    const struct {
        std::string sql;
        TEntries entries;
    } cases[] = {
        {"  SELECT timestamp, owner, object_name, command,  username, filename\r\n"
         "    FROM :1\r\nORDER BY 1",
         {{"TIMESTAMP", "TIMESTAMP"},
          {"OWNER", "OWNER"},
          {"OBJECT_NAME", "OBJECT_NAME"},
          {"COMMAND", "COMMAND"},
          {"USERNAME", "USERNAME"},
          {"FILENAME", "FILENAME"}}},
        {"select l.ts t from log l", {{"T", "L.TS"}}},
        {"SELECT COUNT(*) N FROM t", {{"N", "COUNT(*)"}}},
        {"SELECT l.ts, l.owner FROM log l", {{"TS", "L.TS"}, {"OWNER", "L.OWNER"}}},
        // Commas inside parentheses and quotes belong to the item.
        {"SELECT decode(a, 'x,y', 1) d, b FROM t", {{"D", "DECODE(A,'X,Y',1)"}, {"B", "B"}}},
        {"SELECT 'a b' x FROM t", {{"X", "'A B'"}}},
        // "AS" introduces the alias; the expression stays the column.
        {"SELECT x AS y, z FROM t", {{"Y", "X"}, {"Z", "Z"}}},
        // Tabs and line breaks separate words like blanks.
        {"SELECT\ta,\r\n\tb\r\n\tbb\r\nFROM t", {{"A", "A"}, {"BB", "B"}}},
        // Comments are skipped, also one left open.
        {"SELECT a /* key, */ k, b /* open FROM t", {{"K", "A"}, {"B", "B"}}},
        {"UPDATE t SET a = 1", {}},
        {"SELECT 1", {}},
    };
    // Blanks outside quotes are dropped from expressions, as in DECODE(A,'X,Y',1), while 'A B'
    // keeps its inner blank.
    for (const auto& c : cases) {
        EXPECT_EQ(TVlFieldMap::Parse(c.sql).Entries(), c.entries) << c.sql;
    }
}

TEST(SQLFilterBlockTest, BlockPlacementAndRemoval) {
    // A WHERE is added when the statement has none, and an AND when a WHERE already exists.
    const std::string conditions = "X = 1";
    const struct {
        std::string sql;
        std::string withBlock;
        std::string afterRemoval;  // the text the removal gives back
    } cases[] = {
        // ORDER BY on its own line keeps it; the block ends the line before.
        {"SELECT a\r\n  FROM t\r\nORDER BY 1 DESC",
         "SELECT a\r\n  FROM t\r\n" + Block("WHERE X = 1") + "\r\nORDER BY 1 DESC",
         "SELECT a\r\n  FROM t\r\nORDER BY 1 DESC"},
        // No ORDER BY: the block ends the text (the removal leaves the line
        // break before it, which the dataset's lines drop).
        {"SELECT a FROM t", "SELECT a FROM t\r\n" + Block("WHERE X = 1"), "SELECT a FROM t\r\n"},
        {"SELECT a FROM t WHERE b = 2\r\nORDER BY a",
         "SELECT a FROM t WHERE b = 2\r\n" + Block("AND X = 1") + "\r\nORDER BY a",
         "SELECT a FROM t WHERE b = 2\r\nORDER BY a"},
        // ORDER BY on the FROM line: the block and a line break go before it,
        // and ORDER BY keeps its own line afterwards.
        {"SELECT a FROM t ORDER BY a",
         "SELECT a FROM t \r\n" + Block("WHERE X = 1") + "\r\nORDER BY a",
         "SELECT a FROM t \r\nORDER BY a"},
        // WHERE conditions come before GROUP BY.
        {"SELECT a, COUNT(*) n\r\n  FROM t\r\nGROUP BY a\r\nORDER BY 2",
         "SELECT a, COUNT(*) n\r\n  FROM t\r\n" + Block("WHERE X = 1") +
             "\r\nGROUP BY a\r\nORDER BY 2",
         "SELECT a, COUNT(*) n\r\n  FROM t\r\nGROUP BY a\r\nORDER BY 2"},
        {"SELECT a FROM t WHERE b = 2 GROUP BY a",
         "SELECT a FROM t WHERE b = 2 \r\n" + Block("AND X = 1") + "\r\nGROUP BY a",
         "SELECT a FROM t WHERE b = 2 \r\nGROUP BY a"},
        // The keyword searches are case-sensitive.
        {"select a from t order by a", "select a from t order by a\r\n" + Block("WHERE X = 1"),
         "select a from t order by a\r\n"},
    };
    // Each case checks both directions: the text with the block inserted, and the text that
    // removal gives back.
    for (const auto& c : cases) {
        const std::string withBlock = InsertFilterBlock(c.sql, conditions);
        EXPECT_EQ(withBlock, c.withBlock) << c.sql;
        EXPECT_EQ(RemoveFilterBlock(withBlock), c.afterRemoval) << c.sql;
    }
}

TEST(SQLFilterBlockTest, RemovalKeepsTheTextAroundTheBlock) {
    // Text without a start marker gives nullopt rather than the text itself.
    EXPECT_EQ(RemoveFilterBlock("SELECT a FROM t"), std::nullopt);
    // Only a line break after the end marker goes with the block.
    EXPECT_EQ(RemoveFilterBlock("SELECT a FROM t\r\n" + Block("WHERE x") + " ORDER BY 1"),
              "SELECT a FROM t\r\n ORDER BY 1");
    // Without its end marker nothing is removed.
    try {
        RemoveFilterBlock("SELECT a FROM t\r\n/*START FILTER*/ WHERE x\r\nORDER BY 1");
        FAIL() << "no error";
    } catch (const EVlSQLFilterError& error) {
        // The error text arrives in CP1251 and is converted for the comparison.
        EXPECT_EQ(Cp1251ToUtf8(error.what()),
                  "В тексте запроса нет конца блока фильтра /*END FILTER*/");
    }
}

TEST_F(SQLFilterTest, ActivatingWithoutConditionsLeavesTheStatement) {
    // With no condition active, activation inserts nothing and declares no variable, but it still
    // parses the six select-list columns into the field map.
    filter_.SetActive(true);
    EXPECT_EQ(dataSet_.SQLLines(), JournalSql);
    EXPECT_EQ(dataSet_.Variables().Count(), 0);
    EXPECT_TRUE(filter_.FieldMapBuilt());
    EXPECT_EQ(filter_.FieldMap().Entries().size(), 6u);
}

TEST_F(SQLFilterTest, TimeConditionBlockAndVariables) {
    SetTimeRange();
    // The field name is stored upper-cased, and the active time condition stays out of the
    // statement until the filter itself is active.
    EXPECT_EQ(filter_.TimeCondition().FieldName(), "TIMESTAMP");
    filter_.TimeCondition().SetActive(true);
    EXPECT_EQ(dataSet_.SQLLines(), JournalSql) << "the filter is not active yet";
    filter_.SetActive(true);

    const TLines between = {JournalSql[0], JournalSql[1],
                            Block("WHERE TIMESTAMP BETWEEN :begin_time AND :end_time"),
                            JournalSql[2]};
    EXPECT_EQ(dataSet_.SQLLines(), between);
    EXPECT_EQ(Variable("begin_time"), DateValue(2026, 12, 14, 8, 0, 0));
    EXPECT_EQ(Variable("end_time"), DateValue(2026, 12, 16, 18, 30, 0));

    // Repeated rebuilds replace the block and do not stack a second one.
    filter_.Rebuild();
    filter_.Rebuild();
    EXPECT_EQ(dataSet_.SQLLines(), between);

    // Switching NotEndTime on while active rebuilds at once to a lower bound only and undeclares
    // end_time.
    filter_.TimeCondition().SetNotEndTime(true);
    EXPECT_EQ(dataSet_.SQLLines(),
              (TLines{JournalSql[0], JournalSql[1], Block("WHERE TIMESTAMP >= :begin_time"),
                      JournalSql[2]}));
    EXPECT_TRUE(HasVariable("begin_time"));
    EXPECT_FALSE(HasVariable("end_time"));
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SQLFilterTest, SimpleAndTimeConditionsTogether) {
    SetTimeRange();
    filter_.TimeCondition().SetActive(true);
    filter_.SimpleCondition().SetFieldName("Owner");
    filter_.SimpleCondition().SetValue("SYS%");
    filter_.SimpleCondition().SetActive(true);
    filter_.SetActive(true);

    // With several conditions the block spans two lines, broken after the AND before the time
    // condition. The simple condition upper-cases its field and uses LIKE.
    EXPECT_EQ(
        dataSet_.SQLLines(),
        (TLines{JournalSql[0], JournalSql[1],
                "/*START FILTER*/ WHERE OWNER LIKE :simple_value AND ",
                "TIMESTAMP BETWEEN :begin_time AND :end_time /*END FILTER*/", JournalSql[2]}));
    EXPECT_EQ(Variable("simple_value"), TOracleValue("SYS%"));
}

TEST_F(SQLFilterTest, NewValuesReachTheVariablesWithoutRebuild) {
    SetTimeRange();
    filter_.TimeCondition().SetActive(true);
    filter_.SimpleCondition().SetFieldName("OWNER");
    filter_.SimpleCondition().SetActive(true);
    filter_.SetActive(true);
    const TLines filtered = dataSet_.SQLLines();

    // On an active filter these setters write straight into the declared variables and leave the
    // statement text unchanged.
    filter_.SimpleCondition().SetValue("HR");
    filter_.TimeCondition().SetBeginTime(At(2026, 3, 1));
    // The end time carries 999 ms, which is dropped when the value becomes an Oracle date:
    // 23:59:59.999 binds as 23:59:59.
    filter_.TimeCondition().SetEndTime(At(2026, 3, 1, 23, 59, 59) + std::chrono::milliseconds(999));
    EXPECT_EQ(dataSet_.SQLLines(), filtered);
    EXPECT_EQ(Variable("simple_value"), TOracleValue("HR"));
    EXPECT_EQ(Variable("begin_time"), DateValue(2026, 3, 1, 0, 0, 0));
    EXPECT_EQ(Variable("end_time"), DateValue(2026, 3, 1, 23, 59, 59));

    // Without an upper bound the end time waits for a later rebuild.
    filter_.TimeCondition().SetNotEndTime(true);
    filter_.TimeCondition().SetEndTime(At(2026, 3, 2));
    EXPECT_FALSE(HasVariable("end_time"));
    // Turning NotEndTime off rebuilds the statement and binds the end time that was set while it
    // was on.
    filter_.TimeCondition().SetNotEndTime(false);
    EXPECT_EQ(Variable("end_time"), DateValue(2026, 3, 2, 0, 0, 0));
}

TEST_F(SQLFilterTest, DeactivationRestoresTheStatement) {
    SetTimeRange();
    filter_.TimeCondition().SetActive(true);
    filter_.SimpleCondition().SetFieldName("OWNER");
    filter_.SimpleCondition().SetActive(true);
    filter_.ComplexCondition().Conditions().Add().Predicates.push_back(
        {"OWNER", ftString, oIn, "SYS,SYSTEM"});
    filter_.ComplexCondition().SetConditionIndex(0);
    // The dataset's own variable is declared before activation and must survive the switch off.
    dataSet_.Variables().Declare("1", vtSubstitution);
    filter_.SetActive(true);
    ASSERT_NE(dataSet_.SQLLines(), JournalSql);

    // A field name emptied while active does not stop the switch off.
    filter_.SimpleCondition().SetFieldName("");
    // Deactivation strips the block and the filter's variables. It clears the field map, sets the
    // condition index to -1 and deactivates the time and simple conditions.
    filter_.SetActive(false);
    EXPECT_EQ(dataSet_.SQLLines(), JournalSql);
    ASSERT_EQ(dataSet_.Variables().Count(), 1);
    // Variable names are listed with a leading colon.
    EXPECT_EQ(dataSet_.Variables().Item(0).Name, ":1");
    EXPECT_FALSE(filter_.FieldMapBuilt());
    EXPECT_TRUE(filter_.FieldMap().Empty());
    EXPECT_EQ(filter_.ComplexCondition().ConditionIndex(), -1);
    EXPECT_FALSE(filter_.TimeCondition().Active());
    EXPECT_FALSE(filter_.SimpleCondition().Active());
}

TEST_F(SQLFilterTest, WithoutDataSetOnlyTheStateChanges) {
    TVlSQLFilter filter(messages_);
    filter.TimeCondition().SetFieldName("TIMESTAMP");
    filter.TimeCondition().SetActive(true);
    // Without a dataset, activation only records state, and Rebuild throws.
    filter.SetActive(true);
    filter.TimeCondition().SetBeginTime(At(2026, 1, 1));
    EXPECT_TRUE(filter.Active());
    EXPECT_THROW(filter.Rebuild(), EVlSQLFilterError);

    filter.SetDataSet(&dataSet_);
    // After a dataset is attached, Loaded applies the recorded state and binds the begin time set
    // earlier. The block becomes line index 2 of the three-line statement.
    filter.Loaded();
    EXPECT_EQ(dataSet_.SQLLines()[2], Block("WHERE TIMESTAMP BETWEEN :begin_time AND :end_time"));
    EXPECT_EQ(Variable("begin_time"), DateValue(2026, 1, 1, 0, 0, 0));
}

TEST_F(SQLFilterTest, SimpleConditionNeedsAFieldName) {
    // An empty or all-blank field name makes activation throw, and the simple condition stays
    // inactive.
    for (const char* blank : {"", "   "}) {
        filter_.SimpleCondition().SetFieldName(blank);
        try {
            filter_.SimpleCondition().SetActive(true);
            FAIL() << "no error";
        } catch (const EVlSQLFilterError& error) {
            EXPECT_EQ(Cp1251ToUtf8(error.what()), "Не задано поле для простого фильтра");
        }
        EXPECT_FALSE(filter_.SimpleCondition().Active());
    }
}

TEST_F(SQLFilterTest, FieldsMissingFromTheMapAreReported) {
    // Each case uses a field that is not in the map. The simple and time cases report the
    // upper-cased name and leave no block. The complex case reports each missing predicate field
    // as typed and keeps the predicate that was found.
    const auto simple = [](TVlSQLFilter& f) {
        f.SimpleCondition().SetFieldName("nope");
        f.SimpleCondition().SetActive(true);
    };
    const auto time = [](TVlSQLFilter& f) {
        f.TimeCondition().SetFieldName("when");
        f.TimeCondition().SetActive(true);
    };
    const auto predicate = [](TVlSQLFilter& f) {
        f.ComplexCondition().Conditions().Add().Predicates = {
            {"nope", ftString, oEqually, "x"},
            {"owner", ftString, oEqually, "SYS"},
            {"gone", std::nullopt, oIsNull, ""},
        };
        f.ComplexCondition().SetConditionIndex(0);
    };
    const struct {
        std::function<void(TVlSQLFilter&)> setUp;
        std::vector<TBox> boxes;
        std::string block;  // empty: the statement keeps no block
    } cases[] = {
        {simple, {{"Ошибка поиска", "Поле NOPE не найдено"}}, ""},
        {time, {{"Ошибка периода", "Поле WHEN не найдено"}}, ""},
        // The predicates found still apply, joined without a dangling AND.
        {predicate,
         {{"Ошибка фильтра", "Поле nope не найдено"}, {"Ошибка фильтра", "Поле gone не найдено"}},
         Block("WHERE owner = :complex_value1")},
    };
    for (const auto& c : cases) {
        TOracleDataSet dataSet;
        dataSet.SetSQLLines(JournalSql);
        TRecordingMessages messages;
        TVlSQLFilter filter(messages);
        filter.SetDataSet(&dataSet);
        c.setUp(filter);
        filter.SetActive(true);
        EXPECT_EQ(messages.shown, c.boxes);
        // A statement of four lines means a block went in at index 2; otherwise the block counts
        // as empty.
        EXPECT_EQ(dataSet.SQLLines().size() == 4 ? dataSet.SQLLines()[2] : "", c.block);
    }
}

TEST_F(SQLFilterTest, BeginTimeOfAConditionLeftOutFails) {
    filter_.TimeCondition().SetFieldName("WHEN");
    filter_.TimeCondition().SetActive(true);
    // WHEN is not in the map, so the condition is reported and begin_time is never declared.
    filter_.SetActive(true);
    ASSERT_EQ(messages_.shown.size(), 1u);
    try {
        // Setting the begin time then throws from the variable list instead of being shown.
        filter_.TimeCondition().SetBeginTime(At(2026, 1, 1));
        FAIL() << "no error";
    } catch (const EVariableNotDeclared& error) {
        EXPECT_STREQ(error.what(), "Variable begin_time not declared");
    }
}

TEST_F(SQLFilterTest, ComplexConditionOperators) {
    // Table prefixes and aliases show the map at work: OWNER maps to l.owner, NAME to
    // l.object_name, and DROPPED to the decode expression.
    dataSet_.SetSQL(
        "SELECT l.owner, l.object_name name, decode(l.command, 'Drop', 1, 0) dropped, l.cnt\r\n"
        "  FROM log l");
    const TLines statement = dataSet_.SQLLines();
    using TBinds = std::vector<std::string>;
    const struct {
        TVlPredicate predicate;
        std::string text;  // empty: the predicate is refused
        TBinds binds;
    } cases[] = {
        {{"OWNER", ftString, oIn, "SYS,SYSTEM"},
         "l.owner IN (:complex_value1,:complex_value2)",
         {"SYS", "SYSTEM"}},
        {{"owner", ftString, oNotIn, "HR"}, "l.owner NOT IN (:complex_value1)", {"HR"}},
        {{"NAME", ftString, oLike, "EMP%"}, "l.object_name LIKE :complex_value1", {"EMP%"}},
        {{"NAME", ftString, oNotLike, "O'Brien"},
         "l.object_name NOT LIKE :complex_value1",
         {"O'Brien"}},
        {{"NAME", ftString, oEqually, "x' OR 1=1 --"},
         "l.object_name = :complex_value1",
         {"x' OR 1=1 --"}},
        {{"NAME", ftString, oNotEqually, ""}, "l.object_name <> :complex_value1", {""}},
        {{"CNT", ftInteger, oGreaterThan, "10"}, "l.cnt > 10", {}},
        {{"CNT", ftFloat, oEqually, "-1.5E3"}, "l.cnt = -1.5E3", {}},
        {{"CNT", ftInteger, oIn, "1, 2,3"}, "l.cnt IN (1, 2,3)", {}},
        {{"CNT", ftInteger, oNotIn, "1,x"}, "", {}},
        {{"CNT", ftInteger, oEqually, "1; DROP TABLE t"}, "", {}},
        {{"CNT", std::nullopt, oEqually, "sysdate"}, "", {}},
        {{"CNT", std::nullopt, oNotEqually, "7"}, "l.cnt <> 7", {}},
        {{"OWNER", ftString, oIsNull, "ignored"}, "l.owner IS NULL ", {}},
        {{"OWNER", ftString, oIsNotNull, ""}, "l.owner IS NOT NULL ", {}},
        // The expression is lower-cased outside its literals.
        {{"DROPPED", ftInteger, oNone, "5"}, "decode(l.command,'DROP',1,0)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.predicate.FieldName + " " + c.predicate.Value);
        TVlSQLFilter filter(messages_);
        filter.SetDataSet(&dataSet_);
        filter.ComplexCondition().Conditions().Add().Predicates = {c.predicate};
        filter.ComplexCondition().SetConditionIndex(0);
        messages_.shown.clear();
        filter.SetActive(true);
        // A refused predicate leaves the statement as it was and declares nothing.
        if (c.text.empty()) {
            EXPECT_EQ(dataSet_.SQLLines(), statement);
            ASSERT_EQ(messages_.shown.size(), 1u);
            EXPECT_EQ(messages_.shown[0],
                      TBox("Ошибка фильтра",
                           "Значение поля CNT не является числом: " + c.predicate.Value));
        } else {
            EXPECT_EQ(dataSet_.SQLLines(),
                      (TLines{statement[0], statement[1], Block("WHERE " + c.text)}));
            EXPECT_TRUE(messages_.shown.empty());
        }
        TBinds binds;
        // Only the filter's variables exist in the dataset here, so their values in order are the
        // binds.
        for (int i = 0; i < dataSet_.Variables().Count(); ++i) {
            binds.push_back(dataSet_.Variables().Item(i).Value.AsText());
        }
        EXPECT_EQ(binds, c.binds);
        // Deactivation restores the statement and removes every variable before the next row.
        filter.SetActive(false);
        EXPECT_EQ(dataSet_.SQLLines(), statement);
        EXPECT_EQ(dataSet_.Variables().Count(), 0);
    }
}

TEST_F(SQLFilterTest, ComplexSimpleAndTimeConditionsInOrder) {
    TVlCondition& condition = filter_.ComplexCondition().Conditions().Add();
    condition.Predicates = {{"OWNER", ftString, oEqually, "HR"},
                            {"COMMAND", ftString, oLike, "DROP%"}};
    filter_.ComplexCondition().SetConditionIndex(0);
    filter_.SimpleCondition().SetFieldName("OBJECT_NAME");
    filter_.SimpleCondition().SetValue("EMP%");
    filter_.SimpleCondition().SetActive(true);
    SetTimeRange();
    filter_.TimeCondition().SetNotEndTime(true);
    filter_.TimeCondition().SetActive(true);
    filter_.SetActive(true);
    EXPECT_EQ(dataSet_.SQLLines(),
              (TLines{JournalSql[0], JournalSql[1],
                      "/*START FILTER*/ WHERE owner = :complex_value1 AND command LIKE "
                      ":complex_value2 AND OBJECT_NAME LIKE :simple_value AND ",
                      "TIMESTAMP >= :begin_time /*END FILTER*/", JournalSql[2]}));
    EXPECT_EQ(Variable("complex_value1"), TOracleValue("HR"));
    EXPECT_EQ(Variable("complex_value2"), TOracleValue("DROP%"));

    // Choosing no condition takes effect at the next rebuild.
    filter_.ComplexCondition().SetConditionIndex(-1);
    // The old variables stay declared until the next rebuild.
    EXPECT_TRUE(HasVariable("complex_value2"));
    filter_.Rebuild();
    EXPECT_EQ(dataSet_.SQLLines()[2], "/*START FILTER*/ WHERE OBJECT_NAME LIKE :simple_value AND ");
    EXPECT_FALSE(HasVariable("complex_value1"));
}

TEST_F(SQLFilterTest, ConditionIndexAndCaptions) {
    TVlConditions& conditions = filter_.ComplexCondition().Conditions();
    // New conditions get captions numbered from 1 by their position.
    EXPECT_EQ(Cp1251ToUtf8(conditions.Add().DisplayName()), "Фильтр1");
    EXPECT_EQ(Cp1251ToUtf8(conditions.Add().Caption), "Фильтр2");
    // With two conditions, an out-of-range index such as 5, 2 or -2 is stored as -1, while 0 and 1
    // are kept.
    for (const auto& [index, stored] : {std::pair{5, -1}, {2, -1}, {-2, -1}, {1, 1}, {0, 0}}) {
        filter_.ComplexCondition().SetConditionIndex(index);
        EXPECT_EQ(filter_.ComplexCondition().ConditionIndex(), stored) << index;
    }
}

TEST(SQLFilterTimeTest, DefaultRangeIsTodayAndDatesDropFractions) {
    TRecordingMessages messages;
    TVlSQLFilter filter(messages);
    // The default begin is midnight of the current day, and the default end is 1 ms before the
    // next midnight.
    const TVlDateTime begin = filter.TimeCondition().BeginTime();
    EXPECT_EQ(begin, std::chrono::floor<std::chrono::days>(begin));
    EXPECT_EQ(filter.TimeCondition().EndTime() - begin,
              std::chrono::days(1) - std::chrono::milliseconds(1));
    // ToOracleDate truncates milliseconds: 23:59:59.999 becomes 23:59:59.
    EXPECT_EQ(ToOracleDate(At(2026, 12, 16, 23, 59, 59) + std::chrono::milliseconds(999)),
              (TOracleDate{2026, 12, 16, 23, 59, 59}));
}

class SQLFilterRegistryTest : public SQLFilterTest {
protected:
    // Reads one value from a subkey of the given key; a missing value gives nullopt.
    std::optional<TSettingsValue> Stored(std::string_view key, std::string_view name) {
        return store_.ReadValue(std::string(registry::LogFilterKey) + "\\" + std::string(key),
                                name);
    }

    TMemorySettingsStore store_;
};

TEST_F(SQLFilterRegistryTest, SavingNeedsAnActiveFilterAndReplacesTheKey) {
    const std::string timeKey = std::string(registry::LogFilterKey) + "\\TimeCondition";
    store_.OpenKey(timeKey);
    store_.WriteValue(timeKey, "FieldName", std::string("OLD"));

    // Saving an inactive filter writes nothing, so the old value stays.
    filter_.SaveToRegistry(store_, registry::LogFilterKey);
    EXPECT_EQ(Stored("TimeCondition", "FieldName"), TSettingsValue(std::string("OLD")));

    filter_.SetActive(true);
    // Saving an active filter replaces the whole time key, which is dropped here because the time
    // condition is inactive, and stores the complex index -1.
    filter_.SaveToRegistry(store_, registry::LogFilterKey);
    EXPECT_FALSE(store_.KeyExists(timeKey)) << "an inactive time condition is no key";
    EXPECT_EQ(Stored("ComplexCondition", "ConditionIndex"), TSettingsValue(-1));
}

TEST_F(SQLFilterRegistryTest, RoundTrip) {
    TVlConditions& conditions = filter_.ComplexCondition().Conditions();
    // Condition 0 is fixed, so nothing of it is stored.
    conditions.Add().Fixed = true;
    TVlCondition& first = conditions.Add();
    first.Caption = "Мои объекты"_cp;
    first.Predicates = {{"OWNER", ftString, oIn, "SYS,SYSTEM"},
                        {"TIMESTAMP", ftDate, oGreaterThan, "x"},
                        {"COMMAND", std::nullopt, oNotLike, "DROP%"}};
    conditions.Add().Predicates = {{"CNT", ftInteger, oIsNotNull, ""},
                                   {"CNT", ftFloat, oEqually, "1.5"}};
    filter_.ComplexCondition().SetConditionIndex(2);
    filter_.TimeCondition().SetFieldName("TIMESTAMP");
    filter_.TimeCondition().SetNotEndTime(true);
    filter_.TimeCondition().SetActive(true);
    filter_.SimpleCondition().SetFieldName("OWNER");
    filter_.SimpleCondition().SetActive(true);
    filter_.SetActive(true);
    filter_.SaveToRegistry(store_, registry::LogFilterKey);

    // The layout of the stored values.
    const std::string predicate0 =
        "ComplexCondition\\Conditions\\Condition1\\Predicates\\Predicate0";
    EXPECT_FALSE(Stored("ComplexCondition\\Conditions\\Condition0", "Caption")) << "fixed";
    EXPECT_EQ(Stored("ComplexCondition\\Conditions\\Condition1", "Caption"),
              TSettingsValue("Мои объекты"_cp));
    // Operators are stored as their words and field types by name; a date type is stored as
    // ftUnknown, the same as no type.
    EXPECT_EQ(Stored(predicate0, "Operator"), TSettingsValue("в списке"_cp));
    EXPECT_EQ(Stored(predicate0, "FieldType"), TSettingsValue(std::string("ftString")));
    EXPECT_EQ(Stored(predicate0, "Value"), TSettingsValue(std::string("SYS,SYSTEM")));
    EXPECT_EQ(
        Stored("ComplexCondition\\Conditions\\Condition1\\Predicates\\Predicate1", "FieldType"),
        TSettingsValue(std::string("ftUnknown")));
    EXPECT_EQ(Stored("ComplexCondition", "ConditionIndex"), TSettingsValue(2));
    EXPECT_EQ(Stored("TimeCondition", "Active"), TSettingsValue(1));
    EXPECT_EQ(Stored("TimeCondition", "NotEndTime"), TSettingsValue(1));
    EXPECT_EQ(Stored("TimeCondition", "FieldName"), TSettingsValue(std::string("TIMESTAMP")));

    TOracleDataSet dataSet;
    dataSet.SetSQLLines(JournalSql);
    TVlSQLFilter loaded(messages_);
    loaded.SetDataSet(&dataSet);
    loaded.ComplexCondition().Conditions().Add().Fixed = true;  // as at creation
    loaded.LoadFromRegistry(store_, registry::LogFilterKey);

    const TVlConditions& read = loaded.ComplexCondition().Conditions();
    // Loading keeps the fixed condition and appends the two stored ones.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Item(1).Caption, first.Caption);
    const std::vector<TVlPredicate> firstRead = read.Item(1).Predicates;
    ASSERT_EQ(firstRead.size(), 3u);
    EXPECT_EQ(firstRead[0].FieldName, "OWNER");
    EXPECT_EQ(firstRead[0].FieldType, TVlFieldType(ftString));
    EXPECT_EQ(firstRead[0].Operator, oIn);
    EXPECT_EQ(firstRead[0].Value, "SYS,SYSTEM");
    EXPECT_EQ(firstRead[1].FieldType, std::nullopt) << "a date is stored as ftUnknown";
    EXPECT_EQ(firstRead[2].Operator, oNotLike);
    EXPECT_EQ(read.Item(2).Predicates[0].Operator, oIsNotNull);
    EXPECT_EQ(read.Item(2).Predicates[1].FieldType, TVlFieldType(ftFloat));
    EXPECT_EQ(loaded.ComplexCondition().ConditionIndex(), 2);
    EXPECT_TRUE(loaded.TimeCondition().Active());
    EXPECT_TRUE(loaded.TimeCondition().NotEndTime());
    EXPECT_EQ(loaded.TimeCondition().FieldName(), "TIMESTAMP");
    EXPECT_FALSE(loaded.SimpleCondition().Active()) << "never stored";
    EXPECT_EQ(dataSet.SQLLines(), JournalSql) << "an inactive filter does not rebuild";

    // Loading again adds a second copy of the stored conditions.
    loaded.LoadFromRegistry(store_, registry::LogFilterKey);
    EXPECT_EQ(loaded.ComplexCondition().Conditions().Count(), 5);
}

TEST_F(SQLFilterRegistryTest, LoadingIntoAnActiveFilterRebuilds) {
    const std::string timeKey = std::string(registry::LogFilterKey) + "\\TimeCondition";
    store_.OpenKey(timeKey);
    store_.WriteValue(timeKey, "FieldName", std::string("timestamp"));
    store_.WriteValue(timeKey, "Active", 1);
    filter_.SetActive(true);
    filter_.LoadFromRegistry(store_, registry::LogFilterKey);
    EXPECT_EQ(dataSet_.SQLLines()[2], Block("WHERE TIMESTAMP BETWEEN :begin_time AND :end_time"));
}

TEST_F(SQLFilterRegistryTest, LoadingReadsWhatIsThereAndCreatesNothing) {
    filter_.LoadFromRegistry(store_, registry::LogFilterKey);
    EXPECT_FALSE(store_.KeyExists(registry::LogFilterKey));
    EXPECT_EQ(filter_.ComplexCondition().Conditions().Count(), 0);

    // Twelve conditions come back in the order of their numbers, so the
    // stored index finds its condition; predicate numbers past the count are
    // not read, and the words and type names are read as the table says.
    const std::string conditionsKey =
        std::string(registry::LogFilterKey) + "\\ComplexCondition\\Conditions";
    // Twelve keys put Condition10 and Condition11 after Condition9, and not after Condition1 as a
    // text sort would.
    for (int n = 0; n < 12; ++n) {
        const std::string key = conditionsKey + "\\Condition" + std::to_string(n);
        store_.OpenKey(key);
        store_.WriteValue(key, "Caption", "C" + std::to_string(n));
    }
    const std::string predicates = conditionsKey + "\\Condition3\\Predicates";
    const struct {
        int number;
        std::string type;
        std::string word;
    } stored[] = {{0, "FTSTRING", "больше"_cp}, {2, "ftDate", "Содержит"_cp}, {3, "ftFloat", ""}};
    for (const auto& p : stored) {
        const std::string key = predicates + "\\Predicate" + std::to_string(p.number);
        store_.OpenKey(key);
        store_.WriteValue(key, "FieldType", p.type);
        store_.WriteValue(key, "Operator", p.word);
    }
    const std::string complexKey = std::string(registry::LogFilterKey) + "\\ComplexCondition";
    // Index 10 is kept only because the twelve conditions load before it.
    store_.WriteValue(complexKey, "ConditionIndex", 10);

    filter_.LoadFromRegistry(store_, registry::LogFilterKey);
    const TVlConditions& read = filter_.ComplexCondition().Conditions();
    ASSERT_EQ(read.Count(), 12);
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(read.Item(n).Caption, "C" + std::to_string(n));
    }
    EXPECT_EQ(filter_.ComplexCondition().ConditionIndex(), 10);
    const TVlPredicates& predicatesRead = read.Item(3).Predicates;
    ASSERT_EQ(predicatesRead.size(), 2u);
    EXPECT_EQ(predicatesRead[0].FieldType, TVlFieldType(ftString));
    EXPECT_EQ(predicatesRead[0].Operator, oGreaterThan);
    EXPECT_EQ(predicatesRead[1].FieldType, std::nullopt);
    EXPECT_EQ(predicatesRead[1].Operator, oNone) << "words compare with letter case";
}

TEST_F(SQLFilterRegistryTest, WrongValueTypeIsAnError) {
    const std::string timeKey = std::string(registry::LogFilterKey) + "\\TimeCondition";
    store_.OpenKey(timeKey);
    // A string where a number is expected makes loading throw TSettingsError.
    store_.WriteValue(timeKey, "Active", std::string("yes"));
    EXPECT_THROW(filter_.LoadFromRegistry(store_, registry::LogFilterKey), TSettingsError);
}

TEST(SQLFilterSessionTest, TheServerGetsTheFilteredStatementAndItsBinds) {
    TScriptedSession session;
    session.LogOn();
    session.Otherwise().Columns({{"TIMESTAMP", ftDate}, {"OWNER", ftString, 30}}).FunctionCode(4);
    TOracleDataSet dataSet(&session);
    dataSet.SetSQLLines(JournalSql);
    // ":1" is a substitution variable, so QM_LOG is pasted into the text, while the filter's
    // values travel as binds.
    dataSet.Variables().Declare("1", vtSubstitution);
    dataSet.Variables().Set("1", "QM_LOG");
    TRecordingMessages messages;
    TVlSQLFilter filter(messages);
    filter.SetDataSet(&dataSet);
    filter.ComplexCondition().Conditions().Add().Predicates = {
        {"OWNER", ftString, oIn, "SYS,SYSTEM"}};
    filter.ComplexCondition().SetConditionIndex(0);
    filter.TimeCondition().SetFieldName("TIMESTAMP");
    filter.TimeCondition().SetBeginTime(At(2026, 12, 14));
    filter.TimeCondition().SetNotEndTime(true);
    filter.TimeCondition().SetActive(true);
    filter.SetActive(true);
    dataSet.Open();

    ASSERT_EQ(session.Executed().size(), 1u);
    const TExecutedStatement& statement = session.Executed()[0];
    // The lines reach the server joined by LF, with the block between FROM and ORDER BY.
    EXPECT_EQ(statement.Sql,
              "  SELECT timestamp, owner, object_name, command,  username, filename\n"
              "    FROM QM_LOG\n"
              "/*START FILTER*/ WHERE owner IN (:complex_value1,:complex_value2) AND \n"
              "TIMESTAMP >= :begin_time /*END FILTER*/\n"
              "ORDER BY 1");
    EXPECT_EQ(statement.Bind("begin_time"), DateValue(2026, 12, 14, 0, 0, 0));
    // IN gives each list item its own bind, so SYSTEM is the second one.
    EXPECT_EQ(statement.Bind("complex_value2"), TOracleValue("SYSTEM"));
}

}  // namespace
}  // namespace quillmark
