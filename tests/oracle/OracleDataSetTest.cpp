#include "oracle/OracleDataSet.h"

#include <gtest/gtest.h>

#include "tests/support/ScriptedSession.h"

namespace quillmark {
namespace {

class OracleDataSetTest : public testing::Test {
protected:
    OracleDataSetTest() {
        session.LogOn();
        TScriptedReply& reply = session.On("SELECT n, name FROM t")
                                    .Columns({{"N", ftInteger}, {"NAME", ftString, 20}})
                                    .FunctionCode(4);
        for (int n = 1; n <= 5; ++n) {
            reply.Row({n, "row " + std::to_string(n)});
        }
        session.On("SELECT n FROM empty").Columns({{"N", ftInteger}}).FunctionCode(4);
        dataSet.SetSQL("SELECT n, name FROM t");
    }

    TScriptedSession session;
    TOracleDataSet dataSet{&session};
};

TEST_F(OracleDataSetTest, FetchesAheadAsNavigationNeedsRows) {
    dataSet.SetReadAhead(2);
    std::vector<int> fetched;
    dataSet.AfterFetchRecord = [&](TOracleDataSet& ds) {
        EXPECT_EQ(ds.Field(0).AsInteger(), ds.RecNo());
        fetched.push_back(ds.RecNo());
    };
    dataSet.Open();
    EXPECT_TRUE(dataSet.Active());
    EXPECT_EQ(fetched, (std::vector<int>{1, 2}));
    EXPECT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.RecNo(), 1);

    dataSet.Next();
    dataSet.Next();
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(dataSet.RecordCount(), 4);
    EXPECT_EQ(dataSet.FieldByName("NAME").AsText(), "row 3");

    EXPECT_EQ(dataSet.CountAllRecords(), 5);
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(dataSet.Field(1).AsText(), "row 3");
    EXPECT_EQ(fetched, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(OracleDataSetTest, NextPastTheLastRecordSetsEofAndStaysThere) {
    dataSet.SetQueryAllRecords(true);
    dataSet.Open();
    EXPECT_EQ(dataSet.RecordCount(), 5);
    EXPECT_EQ(dataSet.RowsProcessed(), 5);
    int printed = 0;
    while (!dataSet.Eof()) {
        ++printed;
        dataSet.Next();
    }
    EXPECT_EQ(printed, 5);
    EXPECT_EQ(dataSet.RecNo(), 5);
    EXPECT_EQ(dataSet.Field(0).AsInteger(), 5);
    dataSet.First();
    EXPECT_FALSE(dataSet.Eof());
    EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST_F(OracleDataSetTest, AnEmptyResult) {
    dataSet.SetSQL("SELECT n FROM empty");
    dataSet.Open();
    EXPECT_TRUE(dataSet.Active());
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(dataSet.RecordCount(), 0);
    EXPECT_EQ(dataSet.RecNo(), 0);
    ASSERT_EQ(dataSet.FieldCount(), 1);
    EXPECT_TRUE(dataSet.Field(0).IsNull());
    dataSet.Next();
    EXPECT_TRUE(dataSet.Eof());
}

TEST_F(OracleDataSetTest, EventsAndFreshFieldsOnOpenAndRefresh) {
    std::vector<std::string> events;
    dataSet.SetQueryAllRecords(true);
    dataSet.AfterFetchRecord = [&](TOracleDataSet&) { events.push_back("fetch"); };
    dataSet.AfterOpen = [&](TOracleDataSet& ds) {
        events.push_back("open " + std::to_string(ds.RecordCount()));
    };
    dataSet.AfterRefresh = [&](TOracleDataSet&) { events.push_back("refresh"); };
    EXPECT_THROW(dataSet.Refresh(), std::logic_error);

    dataSet.Open();
    dataSet.Field(0).SetTag(7);
    dataSet.Field(0).SetDisplayLabel("Number");
    dataSet.Next();
    dataSet.Open();  // already open: nothing happens
    EXPECT_EQ(dataSet.RecNo(), 2);
    dataSet.Refresh();

    const std::vector<std::string> fetches(5, "fetch");
    std::vector<std::string> expected = fetches;
    expected.push_back("open 5");
    expected.insert(expected.end(), fetches.begin(), fetches.end());
    expected.push_back("refresh");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_EQ(dataSet.Field(0).Tag(), 0);
    EXPECT_EQ(dataSet.Field(0).DisplayLabel(), "N");
    EXPECT_EQ(session.ExecutedSql().size(), 2U);
}

TEST_F(OracleDataSetTest, FieldTextsAreThoseOfTheCurrentRecordOnceMade) {
    dataSet.SetReadAhead(2);
    std::vector<std::string> measured;
    dataSet.AfterFetchRecord = [&](TOracleDataSet& ds) {
        measured.push_back(ds.FieldText(0) + " " + ds.FieldText(1));
    };
    dataSet.Open();
    std::vector<std::string> printed;
    while (!dataSet.Eof()) {
        EXPECT_EQ(dataSet.FieldText(1), dataSet.Field(1).AsText());
        printed.push_back(dataSet.FieldText(0) + " " + dataSet.FieldText(1));
        dataSet.Next();
    }
    const std::vector<std::string> expected = {"1 row 1", "2 row 2", "3 row 3", "4 row 4",
                                               "5 row 5"};
    EXPECT_EQ(measured, expected);
    EXPECT_EQ(printed, expected);
    // A new run makes the texts of its own records.
    session.On("SELECT n, name FROM t")
        .Columns({{"N", ftInteger}, {"NAME", ftString, 20}})
        .Row({9, "nine"});
    dataSet.Refresh();
    EXPECT_EQ(dataSet.FieldText(1), "nine");
    EXPECT_THROW(dataSet.FieldText(2), std::out_of_range);
}

// A grid reads the fetched records by number and asks for more as it
// scrolls; the navigation's current record is not moved by either.
TEST_F(OracleDataSetTest, RandomAccessToFetchedRecordsAndFetchMore) {
    EXPECT_FALSE(dataSet.FetchMore());
    EXPECT_TRUE(dataSet.AllFetched());
    dataSet.SetReadAhead(2);
    int fetches = 0;
    dataSet.AfterFetchRecord = [&](TOracleDataSet&) { ++fetches; };
    dataSet.Open();
    dataSet.Next();
    EXPECT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.FieldTextAt(0, 1), "row 1");
    EXPECT_EQ(dataSet.FieldTextAt(1, 0), "2");
    EXPECT_THROW(dataSet.FieldTextAt(2, 0), std::out_of_range);
    EXPECT_THROW(dataSet.FieldTextAt(-1, 0), std::out_of_range);
    EXPECT_THROW(dataSet.FieldTextAt(0, 2), std::out_of_range);
    EXPECT_FALSE(dataSet.AllFetched());

    EXPECT_TRUE(dataSet.FetchMore());
    EXPECT_EQ(dataSet.RecordCount(), 4);
    EXPECT_EQ(dataSet.FieldTextAt(3, 1), "row 4");
    EXPECT_TRUE(dataSet.FetchMore());
    EXPECT_EQ(dataSet.RecordCount(), 5);
    EXPECT_FALSE(dataSet.FetchMore());
    EXPECT_TRUE(dataSet.AllFetched());
    EXPECT_EQ(fetches, 5);
    // The current record is still the second.
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(dataSet.FieldText(1), "row 2");
    EXPECT_EQ(dataSet.FieldTextAt(4, 0), "5");
    EXPECT_EQ(dataSet.Field(0).AsInteger(), 2);
}

TEST_F(OracleDataSetTest, RandomAccessAfterRefreshReadsTheNewRecords) {
    dataSet.SetReadAhead(3);
    dataSet.Open();
    EXPECT_EQ(dataSet.FieldTextAt(2, 1), "row 3");
    session.On("SELECT n, name FROM t")
        .Columns({{"N", ftInteger}, {"NAME", ftString, 20}})
        .Row({9, "nine"})
        .Row({10, NullValue});
    dataSet.Refresh();
    EXPECT_EQ(dataSet.RecordCount(), 2);
    EXPECT_TRUE(dataSet.AllFetched());
    EXPECT_EQ(dataSet.FieldTextAt(0, 1), "nine");
    EXPECT_FALSE(dataSet.FieldIsNullAt(0, 1));
    EXPECT_EQ(dataSet.FieldTextAt(1, 0), "10");
    EXPECT_EQ(dataSet.FieldTextAt(1, 1), "");
    EXPECT_TRUE(dataSet.FieldIsNullAt(1, 1));
    EXPECT_THROW(dataSet.FieldTextAt(2, 0), std::out_of_range);
    dataSet.Close();
    EXPECT_THROW(dataSet.FieldTextAt(0, 0), std::out_of_range);
    EXPECT_TRUE(dataSet.AllFetched());
}

TEST_F(OracleDataSetTest, FieldDescriptions) {
    session.On("SELECT * FROM docs")
        .Columns({{"ID", ftInteger},
                  {"TITLE", ftString, 30},
                  {"AMOUNT", ftFloat},
                  {"CREATED", ftDate},
                  {"DOC", ftClob},
                  {"IMAGE", ftBlob}})
        .Row({1, "a", 2.5, TOracleDate{2026, 1, 2}, "clob text", NullValue});
    dataSet.SetSQL("SELECT * FROM docs");
    dataSet.Open();
    const struct {
        TFieldType type;
        int size;
        int displayWidth;
        bool isLob;
        const char* text;
    } expected[] = {
        {ftInteger, 0, 10, false, "1"},     {ftString, 30, 30, false, "a"},
        {ftFloat, 0, 15, false, "2.5"},     {ftDate, 0, 19, false, "02.01.2026"},
        {ftClob, 0, 80, true, "clob text"}, {ftBlob, 0, 80, true, ""},
    };
    ASSERT_EQ(dataSet.FieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const TOracleField& field = dataSet.Field(i);
        EXPECT_EQ(field.Index(), i);
        EXPECT_EQ(field.DataType(), expected[i].type) << field.Name();
        EXPECT_EQ(field.Size(), expected[i].size) << field.Name();
        EXPECT_EQ(field.DisplayWidth(), expected[i].displayWidth) << field.Name();
        EXPECT_EQ(field.IsLob(), expected[i].isLob) << field.Name();
        EXPECT_EQ(field.AsText(), expected[i].text) << field.Name();
    }
    EXPECT_EQ(dataSet.Field(4).AsLob()->Read(), "clob text");
}

TEST_F(OracleDataSetTest, AFailedOpenLeavesItClosedWithTheErrorPlace) {
    session.On("SELECT bad FROM t").Error("ORA-00904: \"BAD\": invalid identifier", 904, 1, 8);
    dataSet.Open();
    dataSet.SetSQL("SELECT bad FROM t");
    EXPECT_FALSE(dataSet.Active());
    EXPECT_THROW(dataSet.Open(), EOracleError);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.ErrorLine(), 1);
    EXPECT_EQ(dataSet.ErrorPosition(), 8);
    EXPECT_EQ(dataSet.RecordCount(), 0);
}

TEST_F(OracleDataSetTest, AnErrorInAFetchHandlerClosesIt) {
    dataSet.AfterFetchRecord = [](TOracleDataSet& ds) {
        if (ds.RecNo() == 2) {
            throw std::runtime_error("handler failed");
        }
    };
    EXPECT_THROW(dataSet.Open(), std::runtime_error);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.FieldCount(), 0);
}

TEST_F(OracleDataSetTest, ReadAheadMustBePositive) {
    EXPECT_THROW(dataSet.SetReadAhead(0), std::invalid_argument);
    EXPECT_EQ(dataSet.ReadAhead(), 25);
}

}  // namespace
}  // namespace quillmark
