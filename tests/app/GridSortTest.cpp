/*
 * Tests the grid's click-to-sort logic, from pure functions up to a dataset on a scripted session.
 * NextSortOrder gives the marker's next state. IsPlainIdentifier decides whether a field name may
 * be written into SQL as it stands. SortedStatementLines rewrites only the ORDER BY line of a
 * statement kept as lines. SortDataSet applies that rewrite to a dataset and reruns it only if it
 * was open.
 */
#include "app/GridSort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DataModuleSql.h"
#include "journal/SQLFilterBlock.h"
#include "oracle/OracleDataSet.h"
#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

using TLines = std::vector<std::string>;

// None and Ascending both lead to Descending, so a first click on a column sorts it descending;
// only Descending turns back to Ascending.
TEST(GridSortTest, TheMarkerTurnsDescendingFirst) {
    EXPECT_EQ(NextSortOrder(TSortOrder::None), TSortOrder::Descending);
    EXPECT_EQ(NextSortOrder(TSortOrder::Ascending), TSortOrder::Descending);
    EXPECT_EQ(NextSortOrder(TSortOrder::Descending), TSortOrder::Ascending);
}

// The cases mark the bounds: 128 characters pass and 129 fail, and a name must begin with a
// letter, after which letters, digits, "_", "$" and "#" may follow. Blanks, quotes, commas,
// semicolons and bytes outside ASCII are refused.
TEST(GridSortTest, PlainIdentifiers) {
    const struct {
        std::string Name;
        bool Plain;
    } cases[] = {
        {"OBJECT_NAME", true},
        {"last_ddl_time", true},
        {"SYS$X#1", true},
        {std::string(128, 'A'), true},
        {std::string(129, 'A'), false},
        {"", false},
        {"1ST", false},
        {"_X", false},
        {"A B", false},
        {"\"Owner\"", false},
        {"owner DESC, 1", false},
        {"x;--", false},
        {"\xC8\xCC\xDF", false},  // Cyrillic ИМЯ in Windows-1251
    };
    // Streaming the name into the failure message shows which case failed.
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainIdentifier(c.Name), c.Plain) << c.Name;
    }
}

// The journal viewer's statement with the SQL filter's block in it.
TLines JournalWithFilterBlock() {
    // CRLF line ends and ORDER BY as the last line, as the journal viewer's statement has them.
    const std::string statement =
        "  SELECT timestamp, owner, object_name, command,  username, filename\r\n"
        "    FROM :1\r\n"
        "ORDER BY 1";
    // Split into lines as a dataset keeps its statement.
    TOracleDataSet journal{nullptr};
    // The block goes between the FROM line and the ORDER BY line, which the four-line check
    // further down relies on.
    journal.SetSQL(InsertFilterBlock(statement, "owner = :owner"));
    return journal.SQLLines();
}

// Each case passes the field name, its 1-based position in the select list and the order. A plain
// name comes out lower-cased, so STATUS ascending gives "ORDER BY status ASC". "\"Created at\""
// fails IsPlainIdentifier, so its position 4 is used instead, giving "ORDER BY 4 DESC".
TEST(GridSortTest, TheOrderByLineOfEachGridStatement) {
    const struct {
        std::string Grid;
        TLines Lines;
        std::string Field;
        int Position;
        TSortOrder Order;
        std::string OrderBy;
    } cases[] = {
        {"changed", dmsql::ChangedObjects(), "OBJECT_NAME", 2, TSortOrder::Descending,
         "ORDER BY object_name DESC"},
        {"changed, second click", dmsql::ChangedObjects(), "OBJECT_NAME", 2, TSortOrder::Ascending,
         "ORDER BY object_name ASC"},
        {"dependent", dmsql::DependentObjects(), "LAST_DDL_TIME", 5, TSortOrder::Descending,
         "ORDER BY last_ddl_time DESC"},
        {"invalid", dmsql::InvalidObjects(), "STATUS", 6, TSortOrder::Ascending,
         "ORDER BY status ASC"},
        {"journal with a filter", JournalWithFilterBlock(), "TIMESTAMP", 1, TSortOrder::Descending,
         "ORDER BY timestamp DESC"},
        {"a field that is no plain name", dmsql::InvalidObjects(), "\"Created at\"", 4,
         TSortOrder::Descending, "ORDER BY 4 DESC"},
    };
    for (const auto& c : cases) {
        const TLines sorted = SortedStatementLines(c.Lines, c.Field, c.Position, c.Order);
        // The sort replaces the ORDER BY line in place and never adds or drops a line, so the
        // input and output indexes line up.
        ASSERT_EQ(sorted.size(), c.Lines.size()) << c.Grid;
        int orderLines = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            // Lines are picked out by the input's text, so every line other than ORDER BY must
            // come back unchanged.
            if (c.Lines[i].find("ORDER BY") != std::string::npos) {
                ++orderLines;
                EXPECT_EQ(sorted[i], c.OrderBy) << c.Grid;
            } else {
                EXPECT_EQ(sorted[i], c.Lines[i]) << c.Grid << " line " << i;
            }
        }
        // Each statement has exactly one ORDER BY line, and in every case it is the last line.
        EXPECT_EQ(orderLines, 1) << c.Grid;
        EXPECT_EQ(sorted.back(), c.OrderBy) << c.Grid;
    }
    // The filter block stays where the filter put it.
    const TLines journal =
        SortedStatementLines(JournalWithFilterBlock(), "TIMESTAMP", 1, TSortOrder::Ascending);
    // SELECT, FROM, the filter block and ORDER BY, with the block left third.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[2], "/*START FILTER*/ WHERE owner = :owner /*END FILTER*/");
}

// An empty name with position 0 leaves nothing to sort by, and TSortOrder::None names no
// direction; each of these throws std::invalid_argument.
TEST(GridSortTest, AColumnWithNeitherNameNorPositionIsRefused) {
    EXPECT_THROW(SortedStatementLines(dmsql::InvalidObjects(), "", 0, TSortOrder::Ascending),
                 std::invalid_argument);
    EXPECT_THROW(SortedStatementLines(dmsql::InvalidObjects(), "OWNER", 1, TSortOrder::None),
                 std::invalid_argument);
}

class GridSortDataSetTest : public testing::Test {
protected:
    // The session answers the SELECT with any ORDER BY with one row. The dataset starts sorted by
    // "ORDER BY 1, 2", with o1 bound to SCOTT, so a sort can be checked to keep the bind.
    GridSortDataSetTest() {
        session.LogOn();
        session
            .OnMatching(
                "SELECT owner, object_name FROM dba_objects WHERE owner = :o1\n"
                "ORDER BY .*")
            .Columns({{"OWNER", ftString, 30}, {"OBJECT_NAME", ftString, 128}})
            .Row({"SCOTT", "EMP"})
            .FunctionCode(4);
        dataSet.SetSQLLines(
            {"SELECT owner, object_name FROM dba_objects WHERE owner = :o1", "ORDER BY 1, 2"});
        dataSet.Variables().Declare("o1", vtString);
        dataSet.Variables().Set("o1", std::string("SCOTT"));
    }

    // Declared before dataSet, which takes its address in its initializer, so the session is built
    // first and destroyed last.
    TScriptedSession session;
    TOracleDataSet dataSet{&session};
};

// Sorting an open dataset runs it again. The new ORDER BY is joined to the first line with "\n",
// o1 is still bound to SCOTT, and the dataset stays active with its one row.
TEST_F(GridSortDataSetTest, AnOpenDataSetRunsAgainWithItsVariables) {
    dataSet.Open();
    SortDataSet(dataSet, "OBJECT_NAME", 2, TSortOrder::Descending);
    EXPECT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 1);
    const std::vector<TExecutedStatement>& executed = session.Executed();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].Sql,
              "SELECT owner, object_name FROM dba_objects WHERE owner = :o1\n"
              "ORDER BY object_name DESC");
    EXPECT_EQ(executed[1].Bind("o1").AsText(), "SCOTT");
}

// A closed dataset only gets its statement changed. Nothing runs until Open, and the one statement
// Open runs already ends in "ORDER BY owner ASC".
TEST_F(GridSortDataSetTest, AClosedDataSetStaysClosedAndOpensSorted) {
    SortDataSet(dataSet, "OWNER", 1, TSortOrder::Ascending);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_TRUE(session.Executed().empty());
    dataSet.Open();
    ASSERT_EQ(session.Executed().size(), 1u);
    EXPECT_EQ(session.Executed()[0].Sql,
              "SELECT owner, object_name FROM dba_objects WHERE owner = :o1\n"
              "ORDER BY owner ASC");
}

}  // namespace
}  // namespace quillmark
