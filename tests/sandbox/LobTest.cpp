// CLOB locators: reading a column's value, writing it back into its row
// when the row is locked (SELECT ... FOR UPDATE), files, temporary CLOBs,
// and the transaction the writes belong to.
#include <fstream>
#include <sstream>

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

class LobTest : public SandboxTest {
protected:
    LobTest() {
        RunAll({"CREATE TABLE docs (id NUMBER PRIMARY KEY, doc CLOB)",
                "INSERT INTO docs VALUES (1, 'Hello world')",
                "INSERT INTO docs VALUES (2, EMPTY_CLOB())", "INSERT INTO docs VALUES (3, NULL)",
                "COMMIT"});
    }

    // The locator in the first column of the query's first row.
    std::shared_ptr<TLobLocator> Fetch(const std::string& sql) {
        TOracleQuery query(session_.get());
        query.SetSQL(sql);
        query.Execute();
        EXPECT_FALSE(query.Eof()) << sql;
        EXPECT_TRUE(query.Field(0).Value().IsLob()) << sql;
        return query.Field(0).AsLob();
    }

    std::string Doc(int id) {
        return Value("SELECT NVL(TO_CHAR(doc), '<empty>') FROM docs WHERE id = " +
                     std::to_string(id));
    }

    template <typename TOperation>
    int ErrorCodeOf(TOperation&& operation) {
        try {
            operation();
        } catch (const EOracleError& error) {
            return error.ErrorCode();
        }
        ADD_FAILURE() << "no error";
        return 0;
    }
};

TEST_F(LobTest, ALocatorReadsTheWholeValue) {
    const auto hello = Fetch("SELECT doc FROM docs WHERE id = 1");
    EXPECT_EQ(hello->Read(), "Hello world");
    EXPECT_EQ(hello->Length(), 11);
    // EMPTY_CLOB() is an empty value, not a Null one.
    const auto empty = Fetch("SELECT doc FROM docs WHERE id = 2");
    EXPECT_FALSE(empty->IsNull());
    EXPECT_EQ(empty->Length(), 0);
    TOracleQuery query(session_.get());
    query.SetSQL("SELECT doc FROM docs WHERE id = 3");
    query.Execute();
    EXPECT_TRUE(query.Field(0).IsNull());
}

// The rowid a locked row's locators keep is no column of the result.
TEST_F(LobTest, LockedRowsShowOnlyTheirColumns) {
    EXPECT_EQ(Rows("SELECT * FROM docs WHERE id < 3 ORDER BY id DESC FOR UPDATE"),
              (TRows{{"2", ""}, {"1", "Hello world"}}));
    const auto lob = Fetch("SELECT d.doc, d.id FROM docs d WHERE d.id = 1 FOR UPDATE");
    lob->Write(1, "J");
    EXPECT_EQ(Doc(1), "Jello world");
}

TEST_F(LobTest, WritingNeedsTheRowLockedByTheOpenTransaction) {
    const auto unlocked = Fetch("SELECT doc FROM docs WHERE id = 1");
    EXPECT_EQ(ErrorCodeOf([&] { unlocked->Write(1, "Bye"); }), 22920);
    EXPECT_EQ(ErrorCodeOf([&] { unlocked->Trim(0); }), 22920);
    EXPECT_EQ(unlocked->Read(), "Hello world");
    EXPECT_EQ(Doc(1), "Hello world");

    const auto locked = Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE");
    Run("COMMIT");
    EXPECT_EQ(ErrorCodeOf([&] { locked->Write(1, "Bye"); }), 22990);
    Run("UPDATE docs SET id = id WHERE id = 2");
    EXPECT_EQ(ErrorCodeOf([&] { locked->Write(1, "Bye"); }), 22990)
        << "a later transaction does not hold the lock";
    EXPECT_EQ(Doc(1), "Hello world");
}

TEST_F(LobTest, WritesTrimsAndClearsChangeTheRow) {
    struct TCase {
        const char* What;
        void (*Operation)(TLobLocator&);
        const char* Content;
    };
    const TCase cases[] = {
        {"write inside", [](TLobLocator& lob) { lob.Write(7, "there"); }, "Hello there"},
        {"write over the end", [](TLobLocator& lob) { lob.Write(10, "d!!"); }, "Hello word!!"},
        {"write beyond the end", [](TLobLocator& lob) { lob.Write(14, "x"); }, "Hello world  x"},
        {"trim", [](TLobLocator& lob) { lob.Trim(5); }, "Hello"},
        {"clear", [](TLobLocator& lob) { lob.Trim(0); }, "<empty>"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        const auto lob = Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE");
        test.Operation(*lob);
        EXPECT_EQ(Doc(1), test.Content);
        EXPECT_EQ(lob->Read() == "" ? std::string("<empty>") : lob->Read(), test.Content);
        Run("ROLLBACK");
        EXPECT_EQ(Doc(1), "Hello world");
    }
    // Clearing keeps an empty value, not Null.
    Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE")->Trim(0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM docs WHERE doc IS NULL"), "1");
    EXPECT_EQ(ErrorCodeOf([&] { Fetch("SELECT doc FROM docs WHERE id = 2 FOR UPDATE")->Trim(1); }),
              22926);
}

TEST_F(LobTest, WritesBelongToTheTransaction) {
    const auto lob = Fetch("SELECT doc FROM docs WHERE id = 2 FOR UPDATE");
    lob->Write(1, "draft");
    EXPECT_EQ(Doc(2), "draft");
    // Another session sees the committed value only.
    auto other = session_->CreateSession();
    other->SetLogonUsername("scott/tiger@SANDBOX:MEMORY");
    other->LogOn();
    EXPECT_EQ(QueryRows(*other, "SELECT NVL(TO_CHAR(doc), '<empty>') FROM docs WHERE id = 2"),
              (TRows{{"<empty>"}}));
    Run("COMMIT");
    EXPECT_EQ(QueryRows(*other, "SELECT TO_CHAR(doc) FROM docs WHERE id = 2"), (TRows{{"draft"}}));
}

TEST_F(LobTest, FilesLoadIntoAndSaveFromAColumn) {
    const TTempDirectory directory;
    const auto input = directory.Path() / "in.txt";
    std::ofstream(input, std::ios::binary) << "line 1\r\nline 2\r\n";
    Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE")->LoadFromFile(input);
    EXPECT_EQ(Doc(1), "line 1\r\nline 2\r\n");

    const auto output = directory.Path() / "out.txt";
    Fetch("SELECT doc FROM docs WHERE id = 1")->SaveToFile(output);
    std::ifstream saved(output, std::ios::binary);
    std::ostringstream content;
    content << saved.rdbuf();
    EXPECT_EQ(content.str(), "line 1\r\nline 2\r\n");

    EXPECT_THROW(Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE")
                     ->LoadFromFile(directory.Path() / "missing.txt"),
                 std::runtime_error);
    EXPECT_EQ(Doc(1), "line 1\r\nline 2\r\n");
}

TEST_F(LobTest, TemporaryClobsAreWrittenAndBound) {
    const auto lob = session_->CreateLobLocator(ltClob);
    EXPECT_TRUE(lob->IsNull());
    lob->CreateTemporary();
    lob->Write(1, "temporary text");
    lob->Trim(9);
    TOracleQuery insert(session_.get());
    insert.SetSQL("INSERT INTO docs VALUES (4, :c)");
    insert.Variables().Declare(":c", vtClob);
    insert.Variables().Set(":c", TOracleValue(lob));
    insert.Execute();
    EXPECT_EQ(Doc(4), "temporary");
}

TEST_F(LobTest, UnsupportedOrStaleLocatorsFailClearly) {
    Run("CREATE TABLE tags (id NUMBER, tag VARCHAR2(10))");
    Run("INSERT INTO tags VALUES (1, 'a')");
    const auto joined = Fetch("SELECT d.doc FROM docs d, tags t WHERE d.id = t.id FOR UPDATE");
    EXPECT_EQ(ErrorCodeOf([&] { joined->Write(1, "x"); }), 3001);
    const auto lob = Fetch("SELECT doc FROM docs WHERE id = 1 FOR UPDATE");
    session_->LogOff();
    EXPECT_EQ(ErrorCodeOf([&] { lob->Write(1, "x"); }), 3114);
}

}  // namespace
}  // namespace quillmark::sandbox
