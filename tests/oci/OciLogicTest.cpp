// The driver's logic that needs no client library: tnsnames.ora, error
// places, banners, type conversions, the client search and its message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "oracle/OracleError.h"
#include "oracle/oci/ClientMissingMessage.h"
#include "oracle/oci/ErrorPosition.h"
#include "oracle/oci/OciError.h"
#include "oracle/oci/OciLibrary.h"
#include "oracle/oci/OciStatement.h"
#include "oracle/oci/OciTypes.h"
#include "oracle/oci/ServerBanner.h"
#include "oracle/oci/TnsNames.h"

namespace quillmark::oci {
namespace {

using TStrings = std::vector<std::string>;

// A folder of its own, removed at the end.
class TTemporaryFolder {
public:
    TTemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-oci-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;
    ~TTemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

TGetEnv EnvOf(std::map<std::string, std::string> variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

// ---------------------------------------------------------------- tnsnames

TEST(TnsNamesTest, ParsesTheEntriesAtTheTopLevel) {
    struct TCase {
        const char* name;
        const char* text;
        TStrings aliases;
        TStrings includes;
    };
    const TCase cases[] = {
        {"one entry",
         "ORCL =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = db)(PORT = 1521))\n"
         "    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n",
         {"ORCL"},
         {}},
        {"several names for one entry",
         "prod, prod.world , PROD_RO=(DESCRIPTION=(ADDRESS=(HOST=p)))",
         {"prod", "prod.world", "PROD_RO"},
         {}},
        {"comments, also inside a descriptor",
         "# the test database\nTEST = # alias of the test server\n  (DESCRIPTION = # here\n"
         "    (ADDRESS = (HOST = t)) # (not a paren\n  )\n#DEAD = (DESCRIPTION=)\nLIVE=(X=1)",
         {"TEST", "LIVE"},
         {}},
        {"names on one line each, descriptors on the next",
         "A =\n(DESCRIPTION=(ADDRESS=(HOST=a)))\nB=\n\n  (DESCRIPTION=(ADDRESS=(HOST=b)))\n",
         {"A", "B"},
         {}},
        {"includes",
         "IFILE = /etc/oracle/more.ora\nX=(D=1)\nifile=\"other tns.ora\" # quoted\n",
         {"X"},
         {"/etc/oracle/more.ora", "other tns.ora"}},
        {"values without parentheses are no entries",
         "NAMES.DEFAULT_DOMAIN = world\nSQLNET.EXPIRE_TIME = 10\nOK=(D=1)",
         {"OK"},
         {}},
        {"stray text and a missing equals sign",
         "garbage here\nNOEQUALS (D=1)\nGOOD=(D=1)",
         {"GOOD"},
         {}},
        {"unbalanced parentheses end the reading",
         "FIRST=(D=1)\nBROKEN=(D=(X=1)\nLOST=(D=1)",
         {"FIRST"},
         {}},
        {"empty text", "", {}, {}},
        {"stray closing parenthesis", ") A=(D=1)\nB=(D=1)", {"B"}, {}},
    };
    for (const TCase& c : cases) {
        const TTnsNamesContent content = ParseTnsNames(c.text);
        EXPECT_EQ(content.Aliases, c.aliases) << c.name;
        EXPECT_EQ(content.Includes, c.includes) << c.name;
    }
}

TEST(TnsNamesTest, ReadsIncludedFilesRelativeToTheIncludingOneAndSurvivesCycles) {
    TTemporaryFolder folder;
    const std::filesystem::path main = folder.Write(
        "admin/tnsnames.ora",
        "MAIN=(D=1)\nIFILE=sub/more.ora\nIFILE=" + (folder.Path() / "absolute.ora").string() +
            "\nIFILE=missing.ora\n");
    folder.Write("admin/sub/more.ora", "MORE=(D=1)\nIFILE=../tnsnames.ora\n");
    folder.Write("absolute.ora", "ABS1, ABS2 = (D=1)");

    EXPECT_EQ(ReadTnsNamesFile(main), (TStrings{"MAIN", "MORE", "ABS1", "ABS2"}));
    EXPECT_TRUE(ReadTnsNamesFile(folder.Path() / "nothing.ora").empty());
}

TEST(TnsNamesTest, TheFirstFolderWithAFileIsTheClientsFile) {
    TTemporaryFolder folder;
    folder.Write("home/network/admin/tnsnames.ora", "HOME_DB=(D=1)");
    folder.Write("tns/tnsnames.ora", "TNS_DB=(D=1)");
    folder.Write("instant/libclntsh.so.19.1", "");
    folder.Write("instant/network/admin/tnsnames.ora", "INSTANT_DB=(D=1)");
    const std::string root = folder.Path().string();

    const TStrings folders = [&] {
        TStrings paths;
        for (const auto& path :
             TnsAdminFolders(EnvOf({{"TNS_ADMIN", root + "/tns"},
                                    {"ORACLE_HOME", root + "/home"},
                                    {"LD_LIBRARY_PATH", "/x:" + root + "/instant"}}))) {
            paths.push_back(path.string());
        }
        return paths;
    }();
    EXPECT_EQ(folders, (TStrings{root + "/tns", root + "/home/network/admin",
                                 root + "/instant/network/admin", "/etc"}));

    EXPECT_EQ(
        DatabaseAliases(EnvOf({{"TNS_ADMIN", root + "/tns"}, {"ORACLE_HOME", root + "/home"}})),
        TStrings{"TNS_DB"});
    // A TNS_ADMIN folder without the file: the next folder's file counts.
    EXPECT_EQ(
        DatabaseAliases(EnvOf({{"TNS_ADMIN", root + "/empty"}, {"ORACLE_HOME", root + "/home"}})),
        TStrings{"HOME_DB"});
    EXPECT_EQ(DatabaseAliases(EnvOf({{"LD_LIBRARY_PATH", root + "/instant"}})),
              TStrings{"INSTANT_DB"});
}

// ---------------------------------------------------------- error places

TEST(ErrorPositionTest, OffsetsBecomeLinesAndColumns) {
    struct TCase {
        const char* text;
        std::size_t offset;
        TTextPosition expected;
    };
    const TCase cases[] = {
        {"SELECT x FROM dual", 7, {1, 8}},
        {"SELECT x FROM dual", 0, {1, 1}},
        {"SELECT\n  x\nFROM nosuch", 16, {3, 6}},
        {"SELECT\n  x\nFROM nosuch", 7, {2, 1}},  // the first character of line 2
        {"SELECT\n  x\nFROM nosuch", 6, {1, 7}},  // the line break itself
        {"a\n\n\nb", 4, {4, 1}},
        {"short", 99, {1, 6}},  // past the end
        {"", 0, {1, 1}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PositionOfOffset(c.text, c.offset), c.expected) << c.text << " @" << c.offset;
    }
}

TEST(ErrorPositionTest, PlSqlErrorsNameTheirLineAndColumn) {
    struct TCase {
        const char* message;
        std::optional<TTextPosition> expected;
    };
    const TCase cases[] = {
        {"ORA-06550: line 3, column 5:\nPLS-00201: identifier 'X' must be declared\n"
         "ORA-06550: line 3, column 5:\nPL/SQL: Statement ignored",
         TTextPosition{3, 5}},
        {"ORA-01013: user requested cancel of current operation\n"
         "ORA-06512: at line 1\nORA-06550: line 12, column 140:",
         TTextPosition{12, 140}},
        {"ORA-06550: line x, column 5:\nORA-06550: line 2, column 1:", TTextPosition{2, 1}},
        {"ORA-06550: line 4", std::nullopt},
        {"ORA-06550: line 0, column 3:", std::nullopt},
        {"ORA-00942: table or view does not exist", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PlSqlErrorPosition(c.message), c.expected) << c.message;
    }
}

TEST(ErrorPositionTest, TheMessageComesBeforeTheOffsetAndOffsetZeroNamesNoPlace) {
    EXPECT_EQ(ErrorPosition("BEGIN\n  x;\nEND;", "ORA-06550: line 2, column 3:", 0),
              (TTextPosition{2, 3}));
    EXPECT_EQ(ErrorPosition("SELECT x\nFROM t", "ORA-00942: table or view does not exist", 14),
              (TTextPosition{2, 6}));
    EXPECT_EQ(ErrorPosition("SELECT 1 FROM t", "ORA-01476: divisor is equal to zero", 0),
              std::nullopt);
}

// ----------------------------------------------------------------- banners

TEST(ServerBannerTest, TheBannerIsTheFirstLineOfTheVersionText) {
    EXPECT_EQ(BannerFromVersionText("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - "
                                    "Production\nVersion 19.3.0.0.0"),
              "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production");
    EXPECT_EQ(BannerFromVersionText("  Oracle9i Release 9.2.0.8.0 - Production \r\nJServer"),
              "Oracle9i Release 9.2.0.8.0 - Production");
    EXPECT_EQ(BannerFromVersionText(""), "");
}

TEST(ServerBannerTest, ReleaseNumbers) {
    struct TCase {
        const char* banner;
        std::optional<int64_t> number;
    };
    const TCase cases[] = {
        {"Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production", 1002000100},
        {"Oracle9i Enterprise Edition Release 9.2.0.8.0 - Production", 902000800},
        {"Oracle Database 11g Enterprise Edition Release 11.2.0.2.0 - 64bit Production",
         1102000200},
        {"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production", 1900000000},
        {"Oracle Database 23ai Free Release 23.0.0.0.0 - Develop, Release 23.4.0.24.05",
         2300000000},
        {"Oracle Database 23ai Enterprise Edition Release 23.0.0.0.0", 2300000000},
        {"Oracle Database 21c Express Edition release 21.0.0.0.0, something", 2100000000},
        {"Personal Oracle7 Release 7.3.4.0.0 - Production", 703040000},
        {"Oracle Database 12c Standard Edition", std::nullopt},
        {"PreRelease 1.2", std::nullopt},
        {"Release notes", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReleaseNumberFromBanner(c.banner), c.number) << c.banner;
    }
    EXPECT_EQ(ReleaseFromBanner("Oracle Database 10g Release 10.2.0.1.0 - Production"),
              "10.2.0.1.0");
}

// ----------------------------------------------------------- conversions

TEST(OciTypesTest, EachColumnTypeHasItsPlan) {
    struct TCase {
        const char* name;
        TColumnDescription column;
        int maxBytesPerChar;
        TFieldType fieldType;
        int size;
        TValueKind kind;
        ub2 defineType;
        sb4 bufferSize;
    };
    const TCase cases[] = {
        {"VARCHAR2(30)", {"V", kSqltChr, 30, 30}, 1, ftString, 30, TValueKind::Text, kSqltChr, 30},
        {"VARCHAR2(10 CHAR) from a multi-byte server",
         {"V", kSqltChr, 40, 10},
         1,
         ftString,
         10,
         TValueKind::Text,
         kSqltChr,
         40},
        {"CHAR(5), two bytes a character",
         {"C", kSqltAfc, 5, 5},
         2,
         ftString,
         5,
         TValueKind::Text,
         kSqltChr,
         10},
        {"VARCHAR2(32767) of four bytes",
         {"V", kSqltChr, 32767, 32767},
         4,
         ftString,
         32767,
         TValueKind::Text,
         kSqltChr,
         kMaxValueBufferSize},
        {"NUMBER(4)",
         {"N", kSqltNum, 22, 0, 4, 0},
         1,
         ftInteger,
         0,
         TValueKind::Number,
         kSqltChr,
         64},
        {"NUMBER(7,2)",
         {"N", kSqltNum, 22, 0, 7, 2},
         1,
         ftFloat,
         0,
         TValueKind::Number,
         kSqltChr,
         64},
        {"NUMBER",
         {"N", kSqltNum, 22, 0, 0, -127},
         1,
         ftFloat,
         0,
         TValueKind::Number,
         kSqltChr,
         64},
        {"FLOAT(126)",
         {"N", kSqltNum, 22, 0, 126, -127},
         1,
         ftFloat,
         0,
         TValueKind::Number,
         kSqltChr,
         64},
        {"BINARY_DOUBLE", {"B", kSqltIbdouble, 8}, 1, ftFloat, 0, TValueKind::Number, kSqltChr, 64},
        {"DATE", {"D", kSqltDat, 7}, 1, ftDate, 0, TValueKind::Date, kSqltDat, 7},
        {"TIMESTAMP (describe code)",
         {"T", 180, 11},
         1,
         ftString,
         128,
         TValueKind::Text,
         kSqltChr,
         128},
        {"TIMESTAMP WITH TIME ZONE",
         {"T", kSqltTimestampTz, 13},
         1,
         ftString,
         128,
         TValueKind::Text,
         kSqltChr,
         128},
        {"INTERVAL DAY TO SECOND",
         {"I", kSqltIntervalDs, 11},
         1,
         ftString,
         128,
         TValueKind::Text,
         kSqltChr,
         128},
        {"RAW(16)", {"R", kSqltBin, 16}, 1, ftString, 32, TValueKind::Text, kSqltChr, 32},
        {"ROWID", {"R", kSqltRdd, 10}, 1, ftString, 128, TValueKind::Text, kSqltChr, 128},
        {"UROWID(4000)", {"U", 208, 4000}, 1, ftString, 8000, TValueKind::Text, kSqltChr, 8000},
        {"LONG",
         {"L", kSqltLng, 0},
         1,
         ftString,
         kLongBufferSize,
         TValueKind::LongText,
         kSqltChr,
         kLongBufferSize},
        {"LONG RAW",
         {"L", kSqltLbi, 0},
         1,
         ftString,
         kLongBufferSize,
         TValueKind::LongText,
         kSqltChr,
         kLongBufferSize},
        {"CLOB",
         {"C", kSqltClob, 4000},
         1,
         ftClob,
         0,
         TValueKind::Clob,
         kSqltClob,
         static_cast<sb4>(sizeof(void*))},
        {"BLOB",
         {"B", kSqltBlob, 4000},
         1,
         ftBlob,
         0,
         TValueKind::Blob,
         kSqltBlob,
         static_cast<sb4>(sizeof(void*))},
        {"XMLTYPE", {"X", kSqltNty, 2000}, 1, ftString, 0, TValueKind::Unsupported, kSqltChr, 0},
        {"BFILE", {"F", kSqltBfilee, 530}, 1, ftString, 0, TValueKind::Unsupported, kSqltChr, 0},
        {"CURSOR(...)", {"R", kSqltRset, 8}, 1, ftString, 0, TValueKind::Unsupported, kSqltChr, 0},
        {"an unknown type", {"Q", 250, 100}, 1, ftString, 200, TValueKind::Text, kSqltChr, 200},
    };
    for (const TCase& c : cases) {
        const TColumnPlan plan = PlanColumn(c.column, c.maxBytesPerChar);
        EXPECT_EQ(plan.Info.Name, c.column.Name) << c.name;
        EXPECT_EQ(plan.Info.DataType, c.fieldType) << c.name;
        EXPECT_EQ(plan.Info.Size, c.size) << c.name;
        EXPECT_EQ(plan.Kind, c.kind) << c.name;
        if (c.kind != TValueKind::Unsupported) {
            EXPECT_EQ(plan.DefineType, c.defineType) << c.name;
            EXPECT_EQ(plan.BufferSize, c.bufferSize) << c.name;
        }
    }
    EXPECT_EQ(UnsupportedColumnMessage({"DOC", kSqltNty}),
              "Column DOC is an object type, which cannot be shown; convert it in the query");
}

TEST(OciTypesTest, NumbersKeepEveryDigit) {
    struct TCase {
        const char* text;
        bool integerColumn;
        TOracleValue expected;
    };
    const TCase cases[] = {
        {"42", true, int64_t{42}},
        {"-7", true, int64_t{-7}},
        {"9223372036854775807", true, int64_t{9223372036854775807}},
        {"99999999999999999999999999999999999999", true, "99999999999999999999999999999999999999"},
        {"2975.5", false, 2975.5},
        {".5", false, 0.5},
        {"-.25", false, -0.25},
        {"1,5", false, 1.5},  // a decimal comma of the session's NLS settings
        {"5", false, 5.0},
        {"1.0E+125", false, 1e125},
        {"1.7976931348623157E+308", false, "1.7976931348623157E+308"},  // 17 digits
        {"123456789012345", false, 123456789012345.0},
        {"1234567890.123456", false, "1234567890.123456"},
        {"0.1", false, 0.1},
        {" 12 ", true, int64_t{12}},
        {"Inf", false, "Inf"},
        {"Nan", false, "Nan"},
        {"", false, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(NumberFromText(c.text, c.integerColumn), c.expected) << c.text;
    }
}

TEST(OciTypesTest, DatesInTheClientsSevenBytes) {
    // 30-NOV-1992 15:17:00, the client's own example.
    const TOciDate bytes{119, 192, 11, 30, 16, 18, 1};
    EXPECT_EQ(DateFromOci(bytes), (TOracleDate{1992, 11, 30, 15, 17, 0}));
    EXPECT_EQ(DateToOci({1992, 11, 30, 15, 17, 0}), bytes);
    for (const TOracleDate& date :
         {TOracleDate{1, 1, 1, 0, 0, 0}, TOracleDate{2000, 2, 29, 23, 59, 59},
          TOracleDate{9999, 12, 31, 12, 0, 0}}) {
        EXPECT_EQ(DateFromOci(DateToOci(date)), date) << DateToText(date);
    }
    EXPECT_THROW(DateToOci({0, 1, 1}), std::invalid_argument);
    EXPECT_THROW(DateToOci({10000, 1, 1}), std::invalid_argument);
}

// ------------------------------------------------------------- statements

TEST(OciStatementTest, TextIsSentWithLineFeedsOnly) {
    EXPECT_EQ(StatementText("SELECT 1\r\nFROM dual\rWHERE 1 = 1\n"),
              "SELECT 1\nFROM dual\nWHERE 1 = 1\n");
    EXPECT_EQ(StatementText("x\r"), "x\n");
}

TEST(OciStatementTest, FunctionCodesOfStatementTypesAndTheCompilationWarning) {
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtSelect), 4);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtInsert), 3);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtUpdate), 5);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtDelete), 9);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtBegin), 34);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtDeclare), 34);
    EXPECT_EQ(FunctionCodeOfStatementType(kStmtCreate), 0);

    EXPECT_EQ(WarningFlagsOf({{24344, "ORA-24344: success with compilation error"}}), 32);
    EXPECT_EQ(WarningFlagsOf({{28002, "ORA-28002: the password will expire within 7 days"}}), 0);
    EXPECT_EQ(WarningFlagsOf({}), 0);
}

TEST(OciErrorTest, RecordsBecomeOneMessageWithTheFirstCode) {
    const EOracleError error = ErrorFromRecords(
        {{6550, "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared"},
         {6550, "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"}},
        kError, "OCIStmtExecute");
    EXPECT_EQ(error.ErrorCode(), 6550);
    EXPECT_STREQ(error.what(),
                 "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared\n"
                 "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");

    const EOracleError bare = ErrorFromRecords({}, kInvalidHandle, "OCIStmtFetch2");
    EXPECT_EQ(bare.ErrorCode(), 0);
    EXPECT_STREQ(bare.what(), "Oracle client call OCIStmtFetch2 failed with OCI_INVALID_HANDLE");

    for (int code : {28, 1012, 3113, 3114, 3135, 12537, 12547, 12570}) {
        EXPECT_TRUE(IsConnectionLostError(code)) << code;
    }
    for (int code : {0, 1013, 942, 1017, 28001}) {
        EXPECT_FALSE(IsConnectionLostError(code)) << code;
    }
}

// ---------------------------------------------------------- client search

TEST(ClientSearchTest, TheEnvironmentChoosesWhereToLook) {
    const TClientSearch plain = DefaultClientSearch(EnvOf({}));
    EXPECT_EQ(plain.OverridePath, "");
    ASSERT_FALSE(plain.Names.empty());
    EXPECT_EQ(plain.Names.front(), "libclntsh.so");
    for (const char* name : {"libclntsh.so.19.1", "libclntsh.so.11.1", "libclntsh.so.23.1"}) {
        EXPECT_NE(std::find(plain.Names.begin(), plain.Names.end(), name), plain.Names.end())
            << name;
    }
    EXPECT_EQ(plain.PathVariable, "LD_LIBRARY_PATH");
    EXPECT_FALSE(plain.PathValue);
    EXPECT_FALSE(plain.OracleHome);

    const TClientSearch set =
        DefaultClientSearch(EnvOf({{"QUILLMARK_OCI_LIBRARY", "/opt/x/libclntsh.so"},
                                   {"LD_LIBRARY_PATH", "/a:/b"},
                                   {"ORACLE_HOME", "/u01/home"}}));
    EXPECT_EQ(set.OverridePath, "/opt/x/libclntsh.so");
    EXPECT_EQ(set.PathValue, "/a:/b");
    EXPECT_EQ(set.OracleHome, "/u01/home");

    EXPECT_TRUE(IsSupportedClientVersion({11, 2}));
    EXPECT_TRUE(IsSupportedClientVersion({19, 0}));
    EXPECT_FALSE(IsSupportedClientVersion({11, 1}));
    EXPECT_FALSE(IsSupportedClientVersion({10, 2}));
    EXPECT_FALSE(IsSupportedClientVersion({0, 0}));
}

TEST(ClientMissingMessageTest, NamesWhatWasSearchedWhyItFailedAndHowToInstall) {
    TClientSearch search;
    search.Names = {"libclntsh.so", "libclntsh.so.19.1"};
    search.PathVariable = "LD_LIBRARY_PATH";
    search.PathValue = "/opt/oracle";
    search.HomeLibraryFolder = "lib";
    const std::string nothing = Cp1251ToUtf8(ClientMissingMessage(
        search, {{"libclntsh.so", TLoadFailure::NotFound,
                  "libclntsh.so: cannot open shared object file: No such file or directory"},
                 {"libclntsh.so.19.1", TLoadFailure::NotFound, "libclntsh.so.19.1: cannot open"}}));
    for (const char* part :
         {"Клиент Oracle не найден или слишком старый", "11.2",
          "Искали библиотеки libclntsh.so, libclntsh.so.19.1 в каталогах LD_LIBRARY_PATH "
          "(/opt/oracle)",
          "$ORACLE_HOME/lib (ORACLE_HOME не задан)",
          "Причина: ни одна из этих библиотек не найдена.", "Oracle Instant Client",
          "https://www.oracle.com/database/technologies/instant-client/downloads.html",
          "LD_LIBRARY_PATH (или впишите его в файл в /etc/ld.so.conf.d/ и выполните ldconfig)",
          "libaio", "QUILLMARK_OCI_LIBRARY"}) {
        EXPECT_NE(nothing.find(part), std::string::npos) << part << "\n" << nothing;
    }
    EXPECT_EQ(nothing.find("No such file"), std::string::npos) << nothing;

    search.OracleHome = "/u01/app/oracle/product/19c";
    const std::string failed = Cp1251ToUtf8(ClientMissingMessage(
        search,
        {{"libclntsh.so", TLoadFailure::NotFound, "libclntsh.so: No such file"},
         {"libclntsh.so.19.1", TLoadFailure::LoadFailed,
          "libaio.so.1: cannot open shared object file: No such file or directory"},
         {"/u01/app/oracle/product/19c/lib/libclntsh.so", TLoadFailure::TooOldVersion, "10.2"},
         {"/x/libclntsh.so.11.1", TLoadFailure::MissingFunction, "OCIStmtPrepare2"}}));
    for (const char* part :
         {"(ORACLE_HOME /u01/app/oracle/product/19c)",
          "Причина: libaio.so.1: cannot open shared object file: No such file or directory; "
          "/u01/app/oracle/product/19c/lib/libclntsh.so: версия клиента 10.2, нужна 11.2 или "
          "новее; /x/libclntsh.so.11.1: нет функции OCIStmtPrepare2 (клиент слишком старый)."}) {
        EXPECT_NE(failed.find(part), std::string::npos) << part << "\n" << failed;
    }

    TClientSearch chosen = search;
    chosen.OverridePath = "/nowhere/libclntsh.so";
    const std::string overridden = Cp1251ToUtf8(ClientMissingMessage(
        chosen, {{"/nowhere/libclntsh.so", TLoadFailure::NotFound,
                  "/nowhere/libclntsh.so: cannot open shared object file: No such file"}}));
    EXPECT_NE(overridden.find("Искали файл, заданный в QUILLMARK_OCI_LIBRARY: "
                              "/nowhere/libclntsh.so."),
              std::string::npos)
        << overridden;
    EXPECT_NE(overridden.find("Причина: /nowhere/libclntsh.so: cannot open shared object file"),
              std::string::npos)
        << overridden;
}

TEST(ClientMissingMessageTest, LoadingFromPlacesWithoutAClientRaisesIt) {
    TClientSearch search = DefaultClientSearch(EnvOf({{"ORACLE_HOME", "/nonexistent/home"}}));
    search.Names = {"libquillmark-no-such-client.so"};
    try {
        TOciLibrary::Load(search);
        FAIL() << "a library was loaded";
    } catch (const EOracleError& error) {
        const std::string message = Cp1251ToUtf8(error.what());
        EXPECT_EQ(error.ErrorCode(), 0);
        EXPECT_NE(message.find("libquillmark-no-such-client.so"), std::string::npos) << message;
        EXPECT_NE(message.find("ORACLE_HOME /nonexistent/home"), std::string::npos) << message;
        EXPECT_NE(message.find("ни одна из этих библиотек не найдена"), std::string::npos)
            << message;
    }
}

}  // namespace
}  // namespace quillmark::oci
