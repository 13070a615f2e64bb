#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "base/TextLines.h"
#include "engine/ScriptParser.h"
#include "engine/VlOracleScript.h"

namespace quillmark {
namespace {

// The commands of a script whose lines are separated by "\n".
std::vector<TVlOracleCommand> ParseText(const std::string& text) {
    TVlOracleScript script;
    script.SetLines(SplitLines(text));
    std::vector<TVlOracleCommand> result;
    for (std::size_t i = 0; i < script.Commands().Count(); ++i) {
        result.push_back(script.Commands().Items(i));
    }
    return result;
}

// The same read command by command (ParseText), each copied when handed over.
std::vector<TVlOracleCommand> ParseTextStreamed(const std::string& text) {
    std::vector<TVlOracleCommand> result;
    TScriptParser().ParseText(text,
                              [&](const TVlOracleCommand& command) { result.push_back(command); });
    return result;
}

TEST(ParseTextTest, CommandByCommandMatchesTheWholeScript) {
    // Line breaks of every kind, a last line with and without one, commands
    // of every family, one long command after short ones (the reused command
    // must not keep anything of the one before: a name, a longer text).
    const char* scripts[] = {
        "",
        "\n",
        "\r\n\r\n",
        "select 1 from dual;",
        "select 1 from dual;\r\nselect 2 from dual;\r\n",
        "prompt a\rprompt b\r",
        "create or replace package body hr.p is\nbegin null; end;\n/\nselect 1 from dual\n/",
        "drop table t;\nselect 1 from dual;\ndrop view v\n/\nset serveroutput on",
        "set define off -\n  on\nexec p -\n",
        "/* open comment\nselect 1 from dual;\n*/ select 2 from dual;\n-- end",
        "create table t (a number);\ncommit;\nconnect scott/tiger@db\nselect 1\nfrom dual\n",
    };
    for (const char* script : scripts) {
        const std::vector<TVlOracleCommand> whole = ParseText(script);
        const std::vector<TVlOracleCommand> streamed = ParseTextStreamed(script);
        ASSERT_EQ(streamed.size(), whole.size()) << script;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(std::string(script) + " / command " + std::to_string(i));
            EXPECT_EQ(streamed[i].Kind, whole[i].Kind);
            EXPECT_EQ(streamed[i].Caption, whole[i].Caption);
            EXPECT_EQ(streamed[i].Text, whole[i].Text);
            EXPECT_EQ(streamed[i].QualifiedName, whole[i].QualifiedName);
            EXPECT_EQ(streamed[i].SourceText, whole[i].SourceText);
            EXPECT_EQ(streamed[i].StartLine, whole[i].StartLine);
        }
    }
}

struct TSingleCommandCase {
    const char* script;
    int32_t kind;
    const char* caption;
    const char* text;
    const char* qualifiedName;
};

class SingleCommandTest : public testing::TestWithParam<TSingleCommandCase> {};

TEST_P(SingleCommandTest, SplitsIntoOneCommand) {
    const TSingleCommandCase& c = GetParam();
    const std::vector<TVlOracleCommand> commands = ParseText(c.script);
    ASSERT_EQ(commands.size(), 1u) << c.script;
    EXPECT_EQ(commands[0].Kind, c.kind) << c.script;
    if (c.caption != nullptr) {
        EXPECT_EQ(commands[0].Caption, c.caption) << c.script;
    }
    if (c.text != nullptr) {
        EXPECT_EQ(commands[0].Text, c.text) << c.script;
    }
    EXPECT_EQ(commands[0].QualifiedName, c.qualifiedName) << c.script;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SingleCommandTest,
    testing::Values(
        TSingleCommandCase{"select 1 from dual;", ckSelect, "SELECT 1 FROM DUAL;",
                           "select 1 from dual", ""},
        TSingleCommandCase{"insert into t values (1);", ckInsert, nullptr, nullptr, ""},
        TSingleCommandCase{"Update t set a = 1;", ckUpdate, nullptr, nullptr, ""},
        TSingleCommandCase{"delete from t;", ckDelete, nullptr, nullptr, ""},
        TSingleCommandCase{"commit;", ckSql, "COMMIT;", "commit", ""},
        TSingleCommandCase{"select 1 from dual", ckSelect, nullptr, "select 1 from dual", ""},
        TSingleCommandCase{";", ckSql, ";", "", ""},
        TSingleCommandCase{"SET SERVEROUTPUT ON", ckSet, "SET SERVEROUTPUT ON",
                           "SET SERVEROUTPUT ON", ""},
        TSingleCommandCase{"set timing off;", ckSet, "SET TIMING OFF;", "SET TIMING OFF", ""},
        TSingleCommandCase{"SET TRANSACTION READ ONLY;", ckSql, nullptr, nullptr, ""},
        TSingleCommandCase{"set role all;", ckSql, nullptr, nullptr, ""},
        TSingleCommandCase{"SET CONSTRAINTS ALL DEFERRED;", ckSql, nullptr, nullptr, ""},
        TSingleCommandCase{"SET\nSERVEROUTPUT ON", ckSet, "SET SERVEROUTPUT ON",
                           "SET SERVEROUTPUT ON", ""},
        // A blank line leaves an empty second word behind: SET never completes.
        TSingleCommandCase{"SET\n\nSERVEROUTPUT ON", ckSql, "SET  SERVEROUTPUT ON", nullptr, ""},
        TSingleCommandCase{"@install", ckRunScript, "@INSTALL", "@INSTALL", ""},
        TSingleCommandCase{"@@install.sql arg1", ckRunScript, nullptr, "@@INSTALL.SQL ARG1", ""},
        TSingleCommandCase{"sho errors", ckShow, "SHO ERRORS", "SHO ERRORS", ""},
        TSingleCommandCase{"desc emp", ckDescribe, nullptr, "DESC EMP", ""},
        TSingleCommandCase{"exec dbms_lock.sleep(1);", ckExecute, nullptr,
                           "EXEC DBMS_LOCK.SLEEP(1)", ""},
        TSingleCommandCase{"disc", ckDisconnect, nullptr, "DISC", ""},
        TSingleCommandCase{"passw scott", ckPassword, nullptr, nullptr, ""},
        TSingleCommandCase{"spool out.log", ckSpool, nullptr, "SPOOL OUT.LOG", ""},
        TSingleCommandCase{"define x = 1", ckDefine, nullptr, nullptr, ""},
        TSingleCommandCase{"undef x", ckUndefine, nullptr, nullptr, ""},
        TSingleCommandCase{"prompt Hello world", ckPrompt, nullptr, "PROMPT HELLO WORLD", ""},
        TSingleCommandCase{"extract ddl", ckExtract, nullptr, nullptr, ""},
        TSingleCommandCase{"lob x", ckLob, nullptr, nullptr, ""},
        TSingleCommandCase{"var n number", ckVariable, nullptr, nullptr, ""},
        TSingleCommandCase{"print n", ckPrint, nullptr, nullptr, ""},
        TSingleCommandCase{"REM comment", ckRemark, "REM COMMENT", "REM COMMENT", ""},
        // A word that is not a SQL*Plus command is SQL up to the next ";".
        TSingleCommandCase{"SHOUT SQLERROR EXIT\nselect 1 from dual;", ckSql,
                           "SHOUT SQLERROR EXIT SELECT 1 FROM DUAL;", nullptr, ""},
        TSingleCommandCase{"BEGIN\nNULL;\nEND;\n/", ckAnonymousBlock, "BEGIN NULL; END;",
                           "BEGIN\r\nNULL;\r\nEND;\r\n", ""},
        TSingleCommandCase{"declare x number;\nbegin\n set x := 1; show x;\nend;", ckAnonymousBlock,
                           nullptr, nullptr, ""},
        TSingleCommandCase{"CREATE OR REPLACE PACKAGE BODY scott.pkg IS\n"
                           "  PROCEDURE p IS BEGIN NULL; END;\nEND;\n/",
                           ckCreatePackage, nullptr,
                           "CREATE OR REPLACE PACKAGE BODY scott.pkg IS\r\n"
                           "  PROCEDURE p IS BEGIN NULL; END;\r\nEND;\r\n",
                           "SCOTT.PKG"},
        TSingleCommandCase{"CREATE OR REPLACE\nPACKAGE x IS\nEND;\n/", ckCreatePackage, nullptr,
                           nullptr, "X"},
        TSingleCommandCase{"create package hr.p authid definer as\nend;\n/", ckCreatePackage,
                           nullptr, nullptr, "HR.P"},
        TSingleCommandCase{"CREATE OR REPLACE FUNCTION f(x NUMBER) RETURN NUMBER IS\n"
                           "BEGIN RETURN x; END;\n/",
                           ckCreateFunction, nullptr, nullptr, "F"},
        TSingleCommandCase{"create function s.f return number is begin return 1; end;\n/",
                           ckCreateFunction, nullptr, nullptr, "S.F"},
        TSingleCommandCase{"create procedure p(a number) is begin null; end;\n/", ckCreateProcedure,
                           nullptr, nullptr, "P"},
        TSingleCommandCase{"create or replace procedure x.p as begin null; end;\n/",
                           ckCreateProcedure, nullptr, nullptr, "X.P"},
        TSingleCommandCase{"create library s.lib as '/lib/x.so';\n/", ckCreateLibrary, nullptr,
                           nullptr, "S.LIB"},
        TSingleCommandCase{"CREATE OR REPLACE TRIGGER hr.trg BEFORE INSERT ON t\n"
                           "BEGIN NULL; END;\n/",
                           ckCreateTrigger, nullptr, nullptr, "HR.TRG"},
        TSingleCommandCase{"create trigger t_ins instead of insert on v\nbegin null; end;\n/",
                           ckCreateTrigger, nullptr, nullptr, "T_INS"},
        TSingleCommandCase{"create or replace type body s.t as\nend;\n/", ckCreateType, nullptr,
                           nullptr, "S.T"},
        TSingleCommandCase{"create type t as object (x number);\n/", ckCreateType, nullptr, nullptr,
                           "T"},
        TSingleCommandCase{"ALTER PACKAGE p COMPILE BODY;", ckAlterCode, nullptr, nullptr, "P"},
        TSingleCommandCase{"alter view s.v compile;", ckAlterCode, nullptr, nullptr, "S.V"},
        TSingleCommandCase{"alter table hr.emp add (x number);", ckAlterTable, nullptr, nullptr,
                           "HR.EMP"},
        TSingleCommandCase{"alter table t modify x number;", ckAlterTable, nullptr, nullptr, "T"},
        TSingleCommandCase{"alter table t drop column x;", ckAlterTable, nullptr, nullptr, "T"},
        TSingleCommandCase{"alter table t rename to u;", ckAlterTable, nullptr, nullptr, ""},
        TSingleCommandCase{"alter materialized view log on s.t add rowid;", ckAlterMViewLog,
                           nullptr, nullptr, "S.T"},
        TSingleCommandCase{"alter materialized view s.mv compile;", ckAlterMView, nullptr, nullptr,
                           "S.MV"},
        TSingleCommandCase{"alter session set nls_date_format = 'DD.MM.YYYY';", ckSql, nullptr,
                           nullptr, ""},
        TSingleCommandCase{"CREATE TABLE t (a NUMBER);", ckCreateTable, nullptr, nullptr, "T"},
        TSingleCommandCase{"create global temporary table t on commit delete rows;", ckCreateTable,
                           nullptr, nullptr, "T"},
        TSingleCommandCase{"create table s.t on commit (a number);", ckCreateTable, nullptr,
                           nullptr, "S.T"},
        TSingleCommandCase{"CREATE TABLE &tab (a NUMBER);", ckCreateTable, nullptr, nullptr,
                           "&TAB"},
        TSingleCommandCase{"CREATE TABLE \"Scott\".\"Emp\" (a number);", ckCreateTable, nullptr,
                           nullptr, "\"SCOTT\".\"EMP\""},
        TSingleCommandCase{"create or replace view s.v (a) as select 1 from dual;", ckCreateView,
                           nullptr, nullptr, "S.V"},
        TSingleCommandCase{"create view v as select 1 x from dual;", ckCreateView, nullptr, nullptr,
                           "V"},
        TSingleCommandCase{"create force view v as select 1 x from dual;", ckCreateView, nullptr,
                           nullptr, "V"},
        TSingleCommandCase{"CREATE SEQUENCE s;", ckCreateSequence, nullptr, nullptr, ""},
        TSingleCommandCase{"CREATE SEQUENCE s START WITH 1;", ckCreateSequence, nullptr, nullptr,
                           "S"},
        TSingleCommandCase{"create materialized view log on s.t with rowid;", ckCreateMViewLog,
                           nullptr, nullptr, "S.T"},
        TSingleCommandCase{"create materialized view s.mv as select 1 from dual;", ckCreateMView,
                           nullptr, nullptr, "S.MV"},
        TSingleCommandCase{"create materialized view mv;", ckCreateMView, nullptr, nullptr, "MV"},
        TSingleCommandCase{"DROP PROCEDURE p;", ckDropObject, nullptr, nullptr, "P"},
        TSingleCommandCase{"drop package body s.pkg;", ckDropObject, nullptr, nullptr, "S.PKG"},
        TSingleCommandCase{"DROP VIEW A; DROP VIEW B;", ckDropObject, nullptr,
                           "DROP VIEW A; DROP VIEW B", "A; DROP VIEW B"},
        TSingleCommandCase{"DROP TABLE t CASCADE CONSTRAINTS;", ckDropTable, nullptr, nullptr, "T"},
        TSingleCommandCase{"drop table s.t purge;", ckDropTable, nullptr, nullptr, "S.T PURGE"},
        // A DROP not closed by ";" names its object up to the end of the text.
        TSingleCommandCase{"DROP TRIGGER doc_mirror_update\n/", ckDropObject, nullptr,
                           "DROP TRIGGER doc_mirror_update", "DOC_MIRROR_UPDATE"},
        TSingleCommandCase{"DROP TABLE doc\n/", ckDropTable, nullptr, nullptr, "DOC"},
        TSingleCommandCase{"drop table doc\n\n/", ckDropTable, nullptr, nullptr, "DOC"},
        TSingleCommandCase{"drop view s.v", ckDropObject, nullptr, nullptr, "S.V"},
        TSingleCommandCase{"drop table t cascade constraints\n/", ckDropTable, nullptr, nullptr,
                           "T"},
        TSingleCommandCase{"drop index i;", ckSql, nullptr, nullptr, ""},
        TSingleCommandCase{"grant select on t to u;", ckSql, nullptr, nullptr, ""}));

TEST(ParserTest, LineEndingSemicolonInsideStringLiteralEndsTheStatement) {
    const auto commands = ParseText("insert into t values ('a;\nb');");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Text, "insert into t values ('a");
    EXPECT_EQ(commands[1].Kind, ckSql);
    EXPECT_EQ(commands[1].StartLine, 1);
}

TEST(ParserTest, StoredUnitWithoutSlashRunsToTheEnd) {
    const auto commands =
        ParseText("create procedure p is\nbegin null; end;\n\nselect 1 from dual;\nset x on");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Kind, ckCreateProcedure);
    EXPECT_EQ(
        commands[0].Text,
        "create procedure p is\r\nbegin null; end;\r\n\r\nselect 1 from dual;\r\nset x on\r\n");
}

TEST(ParserTest, StoredUnitEndsAtTheNextSlashLine) {
    const auto commands = ParseText("create package p is\nend;\n  /  \nselect 1 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Text, "create package p is\r\nend;\r\n");
    EXPECT_EQ(commands[1].StartLine, 3);
    EXPECT_EQ(commands[1].SourceText, "select 1 from dual;\r\n");
}

TEST(ParserTest, SlashAfterTerminatedStatementMakesNoSecondCommand) {
    const auto commands = ParseText("select 1 from dual;\n/\n/");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].SourceText, "select 1 from dual;\r\n");
}

TEST(ParserTest, CommentLinesJoinTheNextCommand) {
    const auto commands = ParseText("select 1 from dual;\n-- comment\n\nselect 2 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].StartLine, 3);
    EXPECT_EQ(commands[1].SourceText, "-- comment\r\n\r\nselect 2 from dual;\r\n");
    EXPECT_EQ(commands[1].Text, "-- comment\r\n\r\nselect 2 from dual");
    EXPECT_EQ(commands[1].Caption, "SELECT 2 FROM DUAL;");
}

TEST(ParserTest, CommentsBeforeAnEmptySlashLineStayPending) {
    const auto commands = ParseText("-- header\n/\nselect 1 from dual;");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].SourceText, "-- header\r\nselect 1 from dual;\r\n");
    EXPECT_EQ(commands[0].StartLine, 2);
}

TEST(ParserTest, BlockCommentHidesSlashLinesAndSemicolons) {
    const auto commands =
        ParseText("select 1 /* start\n/\nx;\nend */ from dual;\nselect 2 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Caption, "SELECT 1   FROM DUAL;");
    EXPECT_EQ(commands[1].StartLine, 4);
}

TEST(ParserTest, OpenCommentCarriesOverToTheNextCommand) {
    const auto commands = ParseText("select 1 from dual; /* open\nstill */ select 2 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].Caption, "SELECT 2 FROM DUAL;");
    EXPECT_EQ(commands[1].StartLine, 1);
}

TEST(ParserTest, UnclosedCommentSwallowsTheRest) {
    EXPECT_TRUE(ParseText("/* never closed\nselect 1 from dual;\n/").empty());
}

TEST(ParserTest, QuoteStateDoesNotCarryOverLineEnds) {
    const auto inline_ = ParseText("select '--x' from dual;");
    ASSERT_EQ(inline_.size(), 1u);
    EXPECT_EQ(inline_[0].Caption, "SELECT '--X' FROM DUAL;");

    const auto split = ParseText("select 'a\n--b' from dual;");
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].Caption, "SELECT 'A ");
    EXPECT_EQ(split[0].Text, "select 'a\r\n--b' from dual");
}

TEST(ParserTest, DoubleQuotesDoNotProtectCommentMarkers) {
    const auto commands = ParseText("select 1 \"a--b\" from dual;\nselect 2 from dual;");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Caption, "SELECT 1 \"A SELECT 2 FROM DUAL;");
}

TEST(ParserTest, SqlPlusWordInsideAStatementIsPartOfIt) {
    const auto commands = ParseText("select *\nset x\nfrom t;");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Kind, ckSelect);
}

TEST(ParserTest, SqlPlusCommandEndsOnItsLineWhateverFollows) {
    const auto commands = ParseText("prompt a; select 1 from dual;\nselect 2 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Kind, ckPrompt);
    EXPECT_EQ(commands[0].Text, "PROMPT A; SELECT 1 FROM DUAL");
}

TEST(ParserTest, CaptionIsCutAtFiftyEightCharacters) {
    const std::string exactly58 = "SELECT " + std::string(41, 'X') + " FROM DUAL";
    ASSERT_EQ(exactly58.size(), 58u);
    const auto cut = ParseText(exactly58);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].Caption, exactly58 + "...");
    EXPECT_EQ(cut[0].Caption.size(), 61u);

    const auto shorter = ParseText(exactly58.substr(1));
    EXPECT_EQ(shorter[0].Caption, exactly58.substr(1));

    const auto longer = ParseText(exactly58 + "XYZ;");
    EXPECT_EQ(longer[0].Caption, exactly58 + "...");
}

TEST(ParserTest, CyrillicLettersAreNotUpperCased) {
    const auto commands = ParseText("select 'привет' from dual;"_cp);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Caption, "SELECT 'привет' FROM DUAL;"_cp);
}

TEST(ParserTest, ConnectCaptionMasksThePassword) {
    struct TCase {
        const char* script;
        const char* caption;
        const char* text;
    };
    const TCase cases[] = {
        {"connect scott/tiger@orcl", "CONNECT SCOTT/*****@ORCL", "CONNECT SCOTT/TIGER@ORCL"},
        {"conn scott/tiger", "CONN SCOTT/*****", "CONN SCOTT/TIGER"},
        {"connect scott/tiger;", "CONNECT SCOTT/*****;", "CONNECT SCOTT/TIGER"},
        {"connect scott/tiger as sysdba", "CONNECT SCOTT/***** AS SYSDBA", nullptr},
        {"conn scott/\"ti@g er\"@orcl", "CONN SCOTT/*****@ORCL", "CONN SCOTT/\"TI@G ER\"@ORCL"},
        {"connect / as sysdba", "CONNECT / AS SYSDBA", nullptr},
        {"connect scott", "CONNECT SCOTT", nullptr},
        {"connect scott/@orcl", "CONNECT SCOTT/@ORCL", nullptr},
        {"connect", "CONNECT", nullptr},
        {"connect a_very_long_user_name_that_pushes_the_password/secret_password_here@db",
         "CONNECT A_VERY_LONG_USER_NAME_THAT_PUSHES_THE_PASSWORD/***...", nullptr},
    };
    for (const TCase& c : cases) {
        const auto commands = ParseText(c.script);
        ASSERT_EQ(commands.size(), 1u) << c.script;
        EXPECT_EQ(commands[0].Kind, ckConnect) << c.script;
        EXPECT_EQ(commands[0].Caption, c.caption) << c.script;
        if (c.text != nullptr) {
            EXPECT_EQ(commands[0].Text, c.text) << c.script;
        }
    }
}

TEST(ParserTest, ObjectOwnerAndNameSplitAtTheFirstDot) {
    TVlOracleCommand command;
    const struct {
        const char* qualified;
        const char* owner;
        const char* name;
    } cases[] = {{"SCOTT.EMP", "SCOTT", "EMP"},
                 {"EMP", "", "EMP"},
                 {"A.B.C", "A", "B.C"},
                 {"", "", ""},
                 {".X", "", "X"}};
    for (const auto& c : cases) {
        command.QualifiedName = c.qualified;
        EXPECT_EQ(command.ObjectOwner(), c.owner) << c.qualified;
        EXPECT_EQ(command.ObjectName(), c.name) << c.qualified;
    }
}

TEST(ParserTest, StartLinesAndSourceTextsCoverTheScript) {
    const std::string script =
        "-- deploy\nset echo on\n\ncreate table t (a number);\nbegin\n  null;\nend;\n/\n"
        "select *\n  from t\n where a = 1;\nprompt done";
    const auto commands = ParseText(script);
    ASSERT_EQ(commands.size(), 5u);
    const int32_t startLines[] = {1, 3, 4, 8, 11};
    const int32_t kinds[] = {ckSet, ckCreateTable, ckAnonymousBlock, ckSelect, ckPrompt};
    std::string joined;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].StartLine, startLines[i]) << i;
        EXPECT_EQ(commands[i].Kind, kinds[i]) << i;
        EXPECT_EQ(commands[i].Status, csOk);
        joined += commands[i].SourceText;
    }
    // Every line but the "/" line belongs to exactly one command.
    EXPECT_EQ(joined,
              "-- deploy\r\nset echo on\r\n\r\ncreate table t (a number);\r\nbegin\r\n  null;\r\n"
              "end;\r\nselect *\r\n  from t\r\n where a = 1;\r\nprompt done\r\n");
}

TEST(ParserTest, EverySqlPlusWordNamesItsKind) {
    const struct {
        const char* script;
        int32_t kind;
    } cases[] = {
        {"set x", ckSet},
        {"show x", ckShow},
        {"sho x", ckShow},
        {"desc x", ckDescribe},
        {"describe x", ckDescribe},
        {"conn x", ckConnect},
        {"connect x", ckConnect},
        {"@x", ckRunScript},
        {"exec x", ckExecute},
        {"execute x", ckExecute},
        {"disc", ckDisconnect},
        {"disconnect", ckDisconnect},
        {"passw", ckPassword},
        {"password", ckPassword},
        {"spo x", ckSpool},
        {"spool x", ckSpool},
        {"def x", ckDefine},
        {"define x", ckDefine},
        {"undef x", ckUndefine},
        {"undefine x", ckUndefine},
        {"pro x", ckPrompt},
        {"prompt x", ckPrompt},
        {"extr x", ckExtract},
        {"extract x", ckExtract},
        {"lob x", ckLob},
        {"var x", ckVariable},
        {"variable x", ckVariable},
        {"pri x", ckPrint},
        {"print x", ckPrint},
        {"rem x", ckRemark},
        {"remark x", ckRemark},
        {"whenever sqlerror exit", ckWhenever},
        {"exit", ckExit},
        {"quit;", ckExit},
        {"sta x", ckStart},
        {"start x", ckStart},
        {"acc x", ckAccept},
        {"accept x", ckAccept},
        {"col x", ckColumn},
        {"column x", ckColumn},
        {"ho ls", ckHost},
        {"host ls", ckHost},
        {"!ls", ckHost},
        {"$dir", ckHost},
        {"tti x", ckSqlPlusOther},
        {"ttitle x", ckSqlPlusOther},
        {"bti x", ckSqlPlusOther},
        {"btitle x", ckSqlPlusOther},
        {"bre x", ckSqlPlusOther},
        {"break x", ckSqlPlusOther},
        {"comp x", ckSqlPlusOther},
        {"compute x", ckSqlPlusOther},
        {"cl x", ckSqlPlusOther},
        {"clear x", ckSqlPlusOther},
        {"pau x", ckSqlPlusOther},
        {"pause x", ckSqlPlusOther},
        {"store x", ckSqlPlusOther},
        {"reph x", ckSqlPlusOther},
        {"repheader x", ckSqlPlusOther},
        {"repf x", ckSqlPlusOther},
        {"repfooter x", ckSqlPlusOther},
        {"timi x", ckSqlPlusOther},
        {"timing x", ckSqlPlusOther},
        {"attribute x", ckSqlPlusOther},
        {"archive x", ckSqlPlusOther},
        {"recover x", ckSqlPlusOther},
        {"startup x", ckSqlPlusOther},
        {"shutdown x", ckSqlPlusOther},
        {"copy x", ckSqlPlusOther},
        {"save x", ckSqlPlusOther},
        {"get x", ckSqlPlusOther},
        {"ed x", ckSqlPlusOther},
        {"edit x", ckSqlPlusOther},
        {"input x", ckSqlPlusOther},
        {"append x", ckSqlPlusOther},
        {"change x", ckSqlPlusOther},
        {"del x", ckSqlPlusOther},
        {"list x", ckSqlPlusOther},
        {"run x", ckSqlPlusOther},
        {"help x", ckSqlPlusOther},
        {"xquery x", ckSqlPlusOther},
        {"oradebug x", ckSqlPlusOther},
        {"exits x;", ckSql},
        {"columns x;", ckSql},
        {"hosts x;", ckSql},
        // Words near them are not commands of their own.
        {"sh x;", ckSql},
        {"descr x;", ckSql},
        {"connects x;", ckSql},
        {"prints x;", ckSql},
        {"a;", ckSql},
        {"zzz x;", ckSql},
        {"\xC2\xC0\xD0 x;", ckSql},
    };
    for (const auto& c : cases) {
        const std::vector<TVlOracleCommand> commands = ParseText(c.script);
        ASSERT_EQ(commands.size(), 1u) << c.script;
        EXPECT_EQ(commands[0].Kind, c.kind) << c.script;
    }
}

// Modifier words between CREATE [OR REPLACE] and the type word move the
// object name on; an empty word (a blank line) stops them.
INSTANTIATE_TEST_SUITE_P(
    CreateModifiers, SingleCommandTest,
    testing::Values(
        TSingleCommandCase{"CREATE OR REPLACE EDITIONABLE PACKAGE BODY x.p AS\n"
                           "  PROCEDURE a IS BEGIN NULL; END;\nEND;\n/",
                           ckCreatePackage, nullptr, nullptr, "X.P"},
        TSingleCommandCase{"create or replace noneditionable procedure p is\nbegin null; end;\n/",
                           ckCreateProcedure, nullptr, nullptr, "P"},
        TSingleCommandCase{"CREATE EDITIONABLE TRIGGER s.t BEFORE INSERT ON x\nBEGIN NULL; END;\n/",
                           ckCreateTrigger, nullptr, nullptr, "S.T"},
        TSingleCommandCase{"CREATE OR REPLACE FORCE VIEW v AS SELECT 1 x FROM dual;", ckCreateView,
                           nullptr, nullptr, "V"},
        TSingleCommandCase{"create or replace no force editioning view s.v as select 1 from t;",
                           ckCreateView, nullptr, nullptr, "S.V"},
        TSingleCommandCase{"CREATE GLOBAL TEMPORARY TABLE t (a NUMBER) ON COMMIT PRESERVE ROWS;",
                           ckCreateTable, nullptr, nullptr, "T"},
        TSingleCommandCase{"create private temporary table ora$ptt_x (a number);", ckCreateTable,
                           nullptr, nullptr, "ORA$PTT_X"},
        TSingleCommandCase{"create immutable table s.ledger (a number) no drop until 1 days idle;",
                           ckCreateTable, nullptr, nullptr, "S.LEDGER"},
        TSingleCommandCase{"create sharded table t (a number);", ckCreateTable, nullptr, nullptr,
                           "T"},
        TSingleCommandCase{"CREATE OR REPLACE\nEDITIONABLE\nPACKAGE x IS\nEND;\n/", ckCreatePackage,
                           nullptr, nullptr, "X"},
        TSingleCommandCase{"CREATE OR REPLACE EDITIONABLE\n\nPACKAGE x IS\nEND;", ckSql, nullptr,
                           nullptr, ""},
        TSingleCommandCase{"create or replace java source named \"X\" as class X {};", ckSql,
                           nullptr, nullptr, ""}));

// A SQL*Plus line ending in " -" goes on on the next line.
INSTANTIATE_TEST_SUITE_P(
    LineContinuation, SingleCommandTest,
    testing::Values(TSingleCommandCase{"COLUMN x FORMAT A10 -\nHEADING 'X'", ckColumn,
                                       "COLUMN X FORMAT A10 HEADING 'X'",
                                       "COLUMN X FORMAT A10 HEADING 'X'", ""},
                    TSingleCommandCase{"host cp a b -\n  c", ckHost, nullptr, "HOST CP A B C", ""},
                    TSingleCommandCase{"prompt one -\ntwo -\nthree", ckPrompt, nullptr,
                                       "PROMPT ONE TWO THREE", ""},
                    TSingleCommandCase{"prompt last -", ckPrompt, nullptr, "PROMPT LAST", ""},
                    TSingleCommandCase{"prompt a-", ckPrompt, nullptr, "PROMPT A-", ""},
                    TSingleCommandCase{"select 1 -\n 1 from dual;", ckSelect, nullptr,
                                       "select 1 -\r\n 1 from dual", ""}));

TEST(ParserTest, ContinuedCommandKeepsEveryLineInItsSource) {
    const auto commands =
        ParseText("column x format a10 - -- note\n  heading 'X' -\n  noprint\nselect 1 from dual;");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Kind, ckColumn);
    EXPECT_EQ(commands[0].Text, "COLUMN X FORMAT A10 HEADING 'X' NOPRINT");
    EXPECT_EQ(commands[0].SourceText,
              "column x format a10 - -- note\r\n  heading 'X' -\r\n  noprint\r\n");
    EXPECT_EQ(commands[1].Kind, ckSelect);
    EXPECT_EQ(commands[1].StartLine, 3);
}

TEST(ParserTest, NewSqlPlusWordsEndOnTheirLine) {
    const auto commands = ParseText(
        "WHENEVER SQLERROR EXIT FAILURE\n"
        "create table t (a number);\n"
        "accept pwd prompt 'Password: ' hide\n"
        "create user u identified by x;\n"
        "exit");
    ASSERT_EQ(commands.size(), 5u);
    const int32_t kinds[] = {ckWhenever, ckCreateTable, ckAccept, ckSql, ckExit};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].Kind, kinds[i]) << i;
    }
    EXPECT_EQ(commands[0].Text, "WHENEVER SQLERROR EXIT FAILURE");
}

TEST(ParserTest, CommandsStayWhereTheyAreAsMoreAreAdded) {
    TVlOracleCommands commands(nullptr);
    std::vector<const TVlOracleCommand*> added;
    for (int32_t i = 0; i < 200; ++i) {
        TVlOracleCommand& command = commands.Add();
        command.StartLine = i;
        added.push_back(&command);
    }
    ASSERT_EQ(commands.Count(), 200u);
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(&commands.Items(i), added[i]) << i;
        EXPECT_EQ(commands.Items(i).StartLine, static_cast<int32_t>(i));
    }
    EXPECT_THROW(commands.Items(200), std::out_of_range);
    commands.Clear();
    EXPECT_EQ(commands.Count(), 0u);
    EXPECT_THROW(commands.Items(0), std::out_of_range);
    EXPECT_EQ(commands.Add().StartLine, -1);
}

TEST(ParserTest, ParseReplacesPreviousCommands) {
    TVlOracleScript script;
    script.SetLines({"select 1 from dual;", "select 2 from dual;"});
    ASSERT_EQ(script.Commands().Count(), 2u);
    EXPECT_EQ(script.Commands().Items(0).OwnerScript, &script);
    script.SetLines({"select 3 from dual;"});
    ASSERT_EQ(script.Commands().Count(), 1u);
    EXPECT_EQ(script.Commands().Items(0).Caption, "SELECT 3 FROM DUAL;");
    script.SetLines({});
    EXPECT_EQ(script.Commands().Count(), 0u);
}

TEST(ParserTest, WhitespaceAndControlCharactersAreBlanks) {
    const auto commands = ParseText("\t select\t1  from   dual ;\t\r\n");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Caption, "SELECT\t1 FROM DUAL ;");
    EXPECT_EQ(commands[0].Text, "\t select\t1  from   dual ");
}

}  // namespace
}  // namespace quillmark
