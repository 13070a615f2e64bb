// Recompilation against the scripted session: the three methods with their
// statements and status texts, the interrupt, and the error listing with its
// file.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Recompilation.h"
#include "journal/DataFileName.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

// The DECODE ranks the types: package 0, package body 1, view 2, procedure 3, function 4 and every
// other type 5. The result is ordered by that rank, then by owner, then by name. Each scripted row
// gives the rank that matches its type.
const std::string kObjectListing =
    "SELECT owner,object_name,object_type,DECODE(object_type,'PACKAGE',0,'PACKAGE BODY',1,'VIEW',2,"
    "'PROCEDURE',3,'FUNCTION',4,5) FROM dba_objects WHERE status = 'INVALID' ORDER BY 4,1,2";
const std::string kSchemaListing =
    "SELECT DISTINCT owner FROM dba_objects WHERE status = 'INVALID'";
// Run once for each owner, with the owner bound as :owner.
const std::string kCompileSchema = "BEGIN dbms_utility.compile_schema(:owner,FALSE); END;";
const std::string kRecompSerial = "BEGIN sys.utl_recomp.recomp_serial(NULL); END;";

const std::vector<TColumnInfo> kListingColumns = {{"OWNER", ftString, 30},
                                                  {"OBJECT_NAME", ftString, 128},
                                                  {"OBJECT_TYPE", ftString, 23},
                                                  {"DECODE", ftInteger, 0}};

class RecompilationTest : public DataModuleTest {
protected:
    // The errors query gets an empty reply, and the regex "ALTER .*" answers every ALTER statement
    // with code 0; "\\*" makes the star a literal character.
    RecompilationTest() {
        Session()
            .OnMatching("SELECT \\*\nFROM dba_errors \nORDER BY 1,2,3,4")
            .Columns(kErrorColumns);
        Session().OnMatching("ALTER .*").FunctionCode(0);
    }

    // The statements after the logon that are no invalid-objects refresh.
    std::vector<std::string> CompileStatements() const {
        // The invalid-objects and errors refreshes are removed, so only the compile's own
        // statements are left to compare.
        std::vector<std::string> statements;
        for (const std::string& sql : StatementsRun()) {
            if (sql != kInvalidObjectsSql && sql != kErrorsSql) {
                statements.push_back(sql);
            }
        }
        return statements;
    }
};

// One ALTER runs for each listed row, in listing order. A BODY type drops the word BODY from the
// type and adds COMPILE BODY, so PACKAGE BODY becomes ALTER PACKAGE … COMPILE BODY. Owner and name
// are quoted exactly as given, case and spaces kept.
TEST_F(RecompilationTest, AlterCompileOneStatementPerObjectInListingOrder) {
    Session()
        .On(kObjectListing)
        .Columns(kListingColumns)
        .Row({"SCOTT", "PKG", "PACKAGE", 0})
        .Row({"SCOTT", "PKG", "PACKAGE BODY", 1})
        .Row({"HR", "V_EMP", "VIEW", 2})
        .Row({"hr", "Mixed Case", "PROCEDURE", 3})
        .Row({"HR", "T", "TYPE BODY", 5});
    Dm().SetCompileType(ctAlterCompile);
    Dm().actCompileAll();

    EXPECT_EQ(CompileStatements(), (std::vector<std::string>{
                                       kObjectListing,
                                       "ALTER PACKAGE \"SCOTT\".\"PKG\" COMPILE",
                                       "ALTER PACKAGE \"SCOTT\".\"PKG\" COMPILE BODY",
                                       "ALTER VIEW \"HR\".\"V_EMP\" COMPILE",
                                       "ALTER PROCEDURE \"hr\".\"Mixed Case\" COMPILE",
                                       "ALTER TYPE \"HR\".\"T\" COMPILE BODY",
                                   }));
    EXPECT_EQ(ui_.StatusTexts, (std::vector<std::string>{
                                   "Компиляция...",
                                   "Компилируется объект: PACKAGE SCOTT.PKG ...",
                                   "Компилируется объект: PACKAGE BODY SCOTT.PKG ...",
                                   "Компилируется объект: VIEW HR.V_EMP ...",
                                   "Компилируется объект: PROCEDURE hr.Mixed Case ...",
                                   "Компилируется объект: TYPE BODY HR.T ...",
                                   "Компиляция окончена",
                               }));
    // Ends with the refresh of the invalid objects; the actions are back.
    EXPECT_EQ(StatementsRun().back(), kInvalidObjectsSql);
    EXPECT_FALSE(Dm().Compiling());
    // The compile actions change twice, once when the compile starts and once when it ends.
    EXPECT_EQ(ui_.ChangedCount[TMainView::CompileActions], 2);
}

// compile_schema runs once for each owner row, with the owners bound in the order they were
// listed, and each schema gets its own status text.
TEST_F(RecompilationTest, CompileSchemaOncePerOwner) {
    Session().On(kSchemaListing).Columns({{"OWNER", ftString, 30}}).Row({"SCOTT"}).Row({"HR"});
    Session().On(kCompileSchema);
    Dm().SetCompileType(ctCompileSchema);
    Dm().actCompileAll();

    EXPECT_EQ(CompileStatements(),
              (std::vector<std::string>{kSchemaListing, kCompileSchema, kCompileSchema}));
    std::vector<TOracleValue> owners;
    for (const TExecutedStatement& statement : Session().Executed()) {
        if (statement.Sql == kCompileSchema) {
            owners.push_back(statement.Bind("owner"));
        }
    }
    EXPECT_EQ(owners, (std::vector<TOracleValue>{"SCOTT", "HR"}));
    EXPECT_EQ(ui_.StatusTexts,
              (std::vector<std::string>{"Компиляция...", "Компилируется схема: SCOTT ...",
                                        "Компилируется схема: HR ...", "Компиляция окончена"}));
}

// ctRecompSerial is the type before any choice is made. It runs a single block and shows no status
// text for separate objects.
TEST_F(RecompilationTest, RecompSerialOnceByDefault) {
    Session().On(kRecompSerial);
    EXPECT_EQ(Dm().CompileType(), ctRecompSerial);
    Dm().actCompileAll();
    EXPECT_EQ(CompileStatements(), (std::vector<std::string>{kRecompSerial}));
    EXPECT_EQ(ui_.StatusTexts, (std::vector<std::string>{"Компиляция...", "Компиляция окончена"}));
}

// The statement for B waits for a break. The hook breaks once B's status text is shown, so C, D
// and E never run. A count of one shows the hook ran just once after that status appeared. No
// message box is shown and the invalid-objects refresh still runs at the end.
TEST_F(RecompilationTest, InterruptDuringTheSecondOfFiveStatements) {
    TScriptedReply& listing = Session().On(kObjectListing).Columns(kListingColumns);
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        listing.Row({"SCOTT", name, "PROCEDURE", 3});
    }
    Session().On("ALTER PROCEDURE \"SCOTT\".\"B\" COMPILE").WaitsForBreak();
    Dm().SetCompileType(ctAlterCompile);
    int breaks = 0;
    ui_.OnProcessEvents = [&] {
        const auto& texts = ui_.StatusTexts;
        if (std::find(texts.begin(), texts.end(), "Компилируется объект: PROCEDURE SCOTT.B ...") !=
            texts.end()) {
            ++breaks;
            Dm().actCompileBreak();
        }
    };
    Dm().actCompileAll();

    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(CompileStatements(), (std::vector<std::string>{
                                       kObjectListing,
                                       "ALTER PROCEDURE \"SCOTT\".\"A\" COMPILE",
                                       "ALTER PROCEDURE \"SCOTT\".\"B\" COMPILE",
                                   }));
    EXPECT_EQ(ui_.StatusTexts.back(), "Компиляция прервана");
    EXPECT_FALSE(Dm().Compiling());
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_EQ(StatementsRun().back(), kInvalidObjectsSql);
    // Interrupting when nothing runs does nothing.
    Dm().actCompileBreak();
}

// Choosing a type while a compile runs leaves the running oqCompile statement as it is. Once the
// interrupted compile ends, the new type's listing query and compile statement are the ones
// prepared.
TEST_F(RecompilationTest, TypeChosenDuringACompileIsPreparedWhenItEnds) {
    Session().On(kRecompSerial).WaitsForBreak();
    ui_.OnProcessEvents = [&] {
        Dm().SetCompileType(ctCompileSchema);
        EXPECT_EQ(Dm().oqCompile().SQL(), kRecompSerial);
        Dm().actCompileBreak();
    };
    Dm().actCompileAll();
    EXPECT_EQ(ui_.StatusTexts.back(), "Компиляция прервана");
    EXPECT_EQ(Dm().CompileType(), ctCompileSchema);
    EXPECT_EQ(Dm().Query().SQL(), kSchemaListing);
    EXPECT_EQ(Dm().oqCompile().SQL(), kCompileSchema);
}

// A name containing a double quote is reported in a message and skipped, and the next object is
// still compiled.
TEST_F(RecompilationTest, UnusableNameIsReportedAndTheNextObjectFollows) {
    Session()
        .On(kObjectListing)
        .Columns(kListingColumns)
        .Row({"SCOTT", "BAD\"NAME", "PROCEDURE", 3})
        .Row({"SCOTT", "X", "FUNCTION", 4});
    Dm().SetCompileType(ctAlterCompile);
    Dm().actCompileAll();
    EXPECT_EQ(ui_.Messages(), (std::vector<std::string>{"Недопустимое имя объекта: BAD\"NAME"}));
    EXPECT_EQ(CompileStatements(),
              (std::vector<std::string>{kObjectListing, "ALTER FUNCTION \"SCOTT\".\"X\" COMPILE"}));
}

// Dots and spaces are allowed inside the quoted name. An embedded quote, a newline, an empty
// owner, or a type with extra words throws std::invalid_argument. The status text shows the names
// unquoted.
TEST(CompileStatementTest, NamesThatCannotBeQuotedSafelyAreRefused) {
    EXPECT_EQ(ObjectCompileStatement("SCOTT", "a.b c", "MATERIALIZED VIEW"),
              "ALTER MATERIALIZED VIEW \"SCOTT\".\"a.b c\" COMPILE");
    EXPECT_THROW(ObjectCompileStatement("SCOTT", "P\" COMPILE; DROP USER X --", "PROCEDURE"),
                 std::invalid_argument);
    EXPECT_THROW(ObjectCompileStatement("SCOTT", "P\nQ", "PROCEDURE"), std::invalid_argument);
    EXPECT_THROW(ObjectCompileStatement("", "P", "PROCEDURE"), std::invalid_argument);
    EXPECT_THROW(ObjectCompileStatement("SCOTT", "P", "VIEW X; DROP"), std::invalid_argument);
    EXPECT_EQ(Cp1251ToUtf8(ObjectCompileStatusText("SCOTT", "a.b c", "VIEW")),
              "Компилируется объект: VIEW SCOTT.a.b c ...");
}

// Two invalid objects and three error rows are scripted, one row with a two-line text. With
// SaveError set, the refresh replaces the file's content with a listing that matches the golden
// file byte for byte and equals the joined ErrorLines.
TEST_F(RecompilationTest, ErrorListingLayoutAndFile) {
    Session()
        .On(kInvalidObjectsSql)
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "P1", "PROCEDURE", "INVALID"))
        .Row(ObjectRow("SCOTT", "PKG", "PACKAGE BODY", "INVALID"));
    Session()
        .On(kErrorsSql)
        .Columns(kErrorColumns)
        .Row({"SCOTT", "P1", "PROCEDURE", 1, 3, 5, "PLS-00201: identifier 'X' must be declared"})
        .Row({"SCOTT", "P1", "PROCEDURE", 2, 3, 5, "PL/SQL: Statement ignored"})
        .Row({"SCOTT", "PKG", "PACKAGE BODY", 1, 12, 1,
              "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:\n"
              "   ;"});
    settings_.SaveError = true;
    settings_.ErrorFileName = (folder_.Path() / "quillmark.err").string();
    // The file holds other content beforehand, so the golden comparison also shows that it gets
    // overwritten.
    std::ofstream(settings_.ErrorFileName, std::ios::binary) << "old listing";

    Dm().actInvalidRefresh();
    ExpectGoldenBytes(ReadBytes(settings_.ErrorFileName), "error_listing.err");
    EXPECT_EQ(JoinLines(Dm().ErrorLines()), ReadBytes(settings_.ErrorFileName));
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().InvalidCount.Text), " Инвалидные: 2");

    // No invalid objects: the memo is emptied and the file is left alone.
    Session().On(kInvalidObjectsSql).Columns(kObjectColumns);
    Dm().actInvalidRefresh();
    EXPECT_TRUE(Dm().ErrorLines().empty());
    ExpectGoldenBytes(ReadBytes(settings_.ErrorFileName), "error_listing.err");
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().InvalidCount.Text), " Инвалидные: 0");
    EXPECT_FALSE(Dm().Counts().InvalidCount.Red);
}

// A relative error file name is resolved against Journal().DataDirectory, which starts out as
// ProgramDataDirectory(). Here it is pointed at the test folder, and the check at the end shows
// that nothing lands in the current directory.
TEST_F(RecompilationTest, ARelativeErrorFileLiesInTheDataDirectory) {
    Session()
        .On(kInvalidObjectsSql)
        .Columns(kObjectColumns)
        .Row(ObjectRow("SCOTT", "P1", "PROCEDURE", "INVALID"));
    Session()
        .On(kErrorsSql)
        .Columns(kErrorColumns)
        .Row({"SCOTT", "P1", "PROCEDURE", 1, 3, 5, "PLS-00201: identifier 'X' must be declared"});
    EXPECT_EQ(Dm().Journal().DataDirectory, ProgramDataDirectory()) << "the program's at first";
    Dm().Journal().DataDirectory = folder_.Path();
    settings_.SaveError = true;
    settings_.ErrorFileName = "errors.err";
    Dm().actInvalidRefresh();
    EXPECT_EQ(ReadBytes(folder_.Path() / "errors.err"), JoinLines(Dm().ErrorLines()));
    EXPECT_FALSE(std::filesystem::exists("errors.err")) << "not in the current directory";
}

}  // namespace
}  // namespace quillmark
