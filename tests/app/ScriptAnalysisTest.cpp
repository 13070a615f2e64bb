// Script analysis against the scripted session: the command list, the owner
// and name binds of the changed and dependent objects, the counts, and the
// critical-objects check.
#include <gtest/gtest.h>

#include "app/CriticalObjects.h"
#include "app/ScriptAnalysis.h"
#include "tests/app/DataModuleFixture.h"

namespace quillmark {
namespace {

const char* const kTwoSchemaScript =
    "create or replace package scott.pkg_a is\n"
    "  procedure p;\n"
    "end;\n"
    "/\n"
    "create or replace package body scott.pkg_a is\n"
    "  procedure p is begin null; end;\n"
    "end;\n"
    "/\n"
    "alter table hr.emp add (bonus number);\n"
    "drop view v_tmp;\n"
    "set serveroutput on\n";

// Adds to the data-module fixture the scripted replies that an analysis of kTwoSchemaScript reads.
class ScriptAnalysisTest : public DataModuleTest {
protected:
    // Changed objects of the two-schema script, and what depends on them
    // (PKG_B uses PKG_A, PROC_C uses PKG_B, V_EMP uses EMP).
    void ScriptTwoSchemas() {
        // The changed-objects query is matched by its placeholder lists, two owners and three
        // names, so the analysis must bind exactly that many values. PKG_A comes back twice, as
        // package and as package body, which gives a changed count of 3 and a double entry in the
        // critical check.
        Session()
            .On(ChangedObjectsSql(":o1, :o2", ":n1, :n2, :n3"))
            .Columns(kObjectColumns)
            .Row(ObjectRow("HR", "EMP", "TABLE"))
            .Row(ObjectRow("SCOTT", "PKG_A", "PACKAGE"))
            .Row(ObjectRow("SCOTT", "PKG_A", "PACKAGE BODY"));
        Session()
            .On(DependentObjectsSql(":o1, :o2", ":n1, :n2, :n3"))
            .Columns(kObjectColumns)
            .Row(ObjectRow("HR", "V_EMP", "VIEW"))
            .Row(ObjectRow("SCOTT", "PKG_B", "PACKAGE BODY"))
            .Row(ObjectRow("SCOTT", "PROC_C", "PROCEDURE", "INVALID"));
        // One invalid object, so the invalid count reads 1 and is shown red.
        Session()
            .On(kInvalidObjectsSql)
            .Columns(kObjectColumns)
            .Row(ObjectRow("SCOTT", "PROC_C", "PROCEDURE", "INVALID"));
        // The 3 and 5 before the message come back as line and column in the error listing.
        Session()
            .On(kErrorsSql)
            .Columns(kErrorColumns)
            .Row({"SCOTT", "PROC_C", "PROCEDURE", 1, 3, 5,
                  "PLS-00201: identifier 'X' must be declared"});
    }
};

TEST_F(ScriptAnalysisTest, ScriptChangingObjectsInTwoSchemas) {
    ScriptTwoSchemas();
    // Runs the whole analysis over the script's lines; each query it sends is answered by the
    // reply scripted for that text.
    Dm().actRefresh(ScriptLines(kTwoSchemaScript));

    std::vector<std::string> rows;
    std::vector<TColor> colors;
    for (const TCommandRow& row : Dm().CommandRows()) {
        rows.push_back(Cp1251ToUtf8(row.Text));
        colors.push_back(row.Color);
    }
    // Each row reads: number, start line, command kind, then the text upper-cased with line breaks
    // folded to spaces and long texts cut with "...". After the colon comes any warning, here only
    // for the drop without a schema, which is also the one red row.
    EXPECT_EQ(
        rows,
        (std::vector<std::string>{
            "1. ( 1 ) [ Хранимый PL/SQL ] CREATE OR REPLACE PACKAGE SCOTT.PKG_A IS PROCEDURE P; "
            "END;... : ",
            "2. ( 5 ) [ Хранимый PL/SQL ] CREATE OR REPLACE PACKAGE BODY SCOTT.PKG_A IS "
            "PROCEDURE P ... : ",
            "3. ( 9 ) [ SQL команда ] ALTER TABLE HR.EMP ADD (BONUS NUMBER); : ",
            "4. ( 10 ) [ SQL команда ] DROP VIEW V_TMP; : Внимание! Отсутствует схема!",
            "5. ( 11 ) [ Команда SQLPlus ] SET SERVEROUTPUT ON : ",
        }));
    EXPECT_EQ(colors, (std::vector<TColor>{clBlack, clBlack, clBlack, clRed, clBlack}));

    // Owners and names from the last command to the first, each once; the
    // object without a schema belongs to the logon user.
    ASSERT_EQ(StatementsRun().size(), 4u);
    // The first two statements, changed and dependent objects, carry the same binds. Walking the
    // commands from last to first, V_TMP has no schema and takes the logon user SCOTT, then comes
    // HR.EMP, then SCOTT.PKG_A twice. Keeping each value once gives owners SCOTT, HR and names
    // V_TMP, EMP, PKG_A.
    for (std::size_t i : {0u, 1u}) {
        const TExecutedStatement& statement = Session().Executed()[i];
        EXPECT_EQ(statement.Bind("o1"), TOracleValue("SCOTT"));
        EXPECT_EQ(statement.Bind("o2"), TOracleValue("HR"));
        EXPECT_EQ(statement.Bind("n1"), TOracleValue("V_TMP"));
        EXPECT_EQ(statement.Bind("n2"), TOracleValue("EMP"));
        EXPECT_EQ(statement.Bind("n3"), TOracleValue("PKG_A"));
        // Five binds in all, one per owner and per name, and nothing else.
        EXPECT_EQ(statement.Binds.size(), 5u);
    }
    EXPECT_EQ(StatementsRun()[2], kInvalidObjectsSql);
    EXPECT_EQ(StatementsRun()[3], kErrorsSql);

    EXPECT_TRUE(Dm().odsObjects().Active());
    EXPECT_TRUE(Dm().odsDependent().Active());
    const TCountsPanel& counts = Dm().Counts();
    EXPECT_EQ(Cp1251ToUtf8(counts.CommandCount.Text), "Команд: 5");
    EXPECT_EQ(Cp1251ToUtf8(counts.ObjectCount.Text), " Изменяемые: 3");
    EXPECT_EQ(Cp1251ToUtf8(counts.DependentCount.Text), " Зависимые: 3");
    EXPECT_EQ(Cp1251ToUtf8(counts.InvalidCount.Text), " Инвалидные: 1");
    // Red with one invalid object; with none, as in the no-objects test below, it is not red.
    EXPECT_TRUE(counts.InvalidCount.Red);
    EXPECT_FALSE(counts.ObjectCount.Red);
    EXPECT_EQ(Cp1251ToUtf8(counts.ErrorCount.Text), "Ошибок:");
    // The listing names the object by type and owner.name, then gives a tab-separated header and
    // one line per error.
    EXPECT_EQ(Utf8(Dm().ErrorLines()),
              (std::vector<std::string>{"Объект: PROCEDURE SCOTT.PROC_C", "Строка\tСтолбец\tОшибка",
                                        "------\t-------\t------",
                                        "3\t5\tPLS-00201: identifier 'X' must be declared"}));

    // The status text is set once, to empty, the last UI event switches to the script page, and
    // the wait cursor is taken once and released, so its depth is back to zero.
    EXPECT_EQ(ui_.StatusTexts, (std::vector<std::string>{""}));
    EXPECT_EQ(ui_.Events.back(), "script page");
    EXPECT_EQ(ui_.WaitCursorUses, 1);
    EXPECT_EQ(ui_.WaitCursorDepth, 0);
}

TEST_F(ScriptAnalysisTest, StatementsKeepTheirTextWithOneBindPerValue) {
    ScriptTwoSchemas();
    Dm().actRefresh(ScriptLines(kTwoSchemaScript));
    // The query keeps its fixed layout, with one placeholder per value inside each IN list.
    EXPECT_EQ(Dm().odsObjects().SQL(),
              "  SELECT owner, object_name, object_type, created, last_ddl_time, status  \r\n"
              "    FROM dba_objects \r\n"
              "   WHERE owner IN (:o1, :o2) AND object_name IN (:n1, :n2, :n3)\r\n"
              "ORDER BY 1, 2");
    EXPECT_EQ(Dm().odsDependent().SQLLines()[10],
              "                         WHERE owner IN (:o1, :o2) AND object_name IN (:n1, :n2, "
              ":n3)");

    // A second analysis of another script rebinds the same statements.
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Columns(kObjectColumns)
        .Row(ObjectRow("HR", "T", "TABLE"));
    Session().On(DependentObjectsSql(":o1", ":n1")).Columns(kObjectColumns);
    Dm().actRefresh(ScriptLines("drop table hr.t;"));
    // Two variables, one owner and one name: the five bound by the first analysis are not kept.
    EXPECT_EQ(Dm().odsObjects().Variables().Count(), 2);
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().ObjectCount.Text), " Изменяемые: 1");
    // An empty result shows zero, unlike a script with no objects, where the count has no number
    // at all.
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().DependentCount.Text), " Зависимые: 0");
}

TEST_F(ScriptAnalysisTest, OwnersAndNamesInReverseCommandOrderEachOnce) {
    TVlOracleScript script;
    script.SetLines(
        ScriptLines("drop view scott.a;\ndrop view scott.b;\ndrop view hr.c;\n"
                    "drop view scott.a;\ndrop view x;"));
    // Without a logon user, the schema-less view x yields nothing. Read from the last command
    // back, the owners are SCOTT then HR, with the repeated SCOTT skipped, and the names are A, C,
    // B, with the repeated A skipped.
    const TChangedObjectNames names = ChangedObjectNames(script.Commands());
    EXPECT_EQ(names.Owners, (std::vector<std::string>{"SCOTT", "HR"}));
    EXPECT_EQ(names.Names, (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(ScriptAnalysisTest, ObjectsWithoutASchemaBelongToTheLogonUser) {
    struct TCase {
        const char* script;
        std::vector<std::string> owners;
        std::vector<std::string> names;
    };
    const TCase cases[] = {
        {"DROP TABLE accounts;", {"SCOTT"}, {"ACCOUNTS"}},
        {"drop view hr.c;\ncreate table t (a number);", {"SCOTT", "HR"}, {"T", "C"}},
        {"create or replace procedure \"p\" is begin null; end;\n/", {"SCOTT"}, {"p"}},
        {"grant select on t to u;", {}, {}},
    };
    for (const TCase& c : cases) {
        TVlOracleScript script;
        script.SetLines(ScriptLines(c.script));
        // With SCOTT as logon user, unqualified names take that owner. In the second case T, from
        // the last command, comes first with SCOTT, then HR.C. The quoted "p" keeps its lower
        // case, and a GRANT changes no object, so it adds nothing.
        const TChangedObjectNames names = ChangedObjectNames(script.Commands(), "SCOTT");
        EXPECT_EQ(names.Owners, c.owners) << c.script;
        EXPECT_EQ(names.Names, c.names) << c.script;
    }
}

TEST_F(ScriptAnalysisTest, QuotedNamesAreMatchedAsTheDictionaryHoldsThem) {
    struct TCase {
        const char* script;
        const char* owner;
        const char* name;
    };
    const TCase cases[] = {
        {"create table \"Scott\".\"Mixed Case\" (a number);", "Scott", "Mixed Case"},
        {"create or replace procedure hr.\"p\" is begin null; end;\n/", "HR", "p"},
        {"create or replace view \"a\".\"A\" as select 1 x from dual;", "a", "A"},
        {"-- the \"old\" view\ndrop view \"hr\".\"old\";", "hr", "old"},
        {"drop table scott.emp;", "SCOTT", "EMP"},
    };
    for (const TCase& c : cases) {
        TVlOracleScript script;
        script.SetLines(ScriptLines(c.script));
        // Quoted parts keep their exact case while unquoted parts are raised, so "a"."A" gives
        // owner a and name A.
        const TChangedObjectNames names = ChangedObjectNames(script.Commands());
        EXPECT_EQ(names.Owners, std::vector<std::string>{c.owner}) << c.script;
        EXPECT_EQ(names.Names, std::vector<std::string>{c.name}) << c.script;
    }
}

TEST_F(ScriptAnalysisTest, ScriptWithoutObjectsLeavesTheObjectListsClosed) {
    // A SET and an anonymous block change no named object, so neither object query runs and the
    // datasets stay closed. Only the invalid-objects query is executed; with no invalid object
    // here, the errors query does not run either.
    Dm().actRefresh(ScriptLines("set serveroutput on\nbegin\n  null;\nend;\n/\n"));
    EXPECT_FALSE(Dm().odsObjects().Active());
    EXPECT_FALSE(Dm().odsDependent().Active());
    EXPECT_EQ(StatementsRun(), (std::vector<std::string>{kInvalidObjectsSql}));
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().ObjectCount.Text), "Изменяемые:");
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().DependentCount.Text), "Зависимые:");
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().InvalidCount.Text), " Инвалидные: 0");
    EXPECT_FALSE(Dm().Counts().InvalidCount.Red);
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().CommandCount.Text), "Команд: 2");
    EXPECT_TRUE(Dm().ErrorLines().empty());
}

TEST_F(ScriptAnalysisTest, CountsHoldEveryRecordNotOnlyTheFirstFetched) {
    TScriptedReply& invalid = Session().On(kInvalidObjectsSql).Columns(kObjectColumns);
    // Sixty rows: the count must reflect all of them, not just the number the dataset fetches at
    // first.
    for (int i = 0; i < 60; ++i) {
        invalid.Row(ObjectRow("SCOTT", "P" + std::to_string(i), "PROCEDURE", "INVALID"));
    }
    Session().On(kErrorsSql).Columns(kErrorColumns);
    Dm().actRefresh(ScriptLines("select 1 from dual;"));
    EXPECT_EQ(Cp1251ToUtf8(Dm().Counts().InvalidCount.Text), " Инвалидные: 60");
}

TEST_F(ScriptAnalysisTest, DatabaseErrorEndsTheAnalysisWithTheCommandListFilled) {
    Session()
        .On(ChangedObjectsSql(":o1", ":n1"))
        .Error("ORA-00942: table or view does not exist", 942);
    // The changed-objects query fails, so actRefresh ends with EOracleError. The command list
    // filled before the failure stays, and the wait cursor is released.
    EXPECT_THROW(Dm().actRefresh(ScriptLines("drop table hr.t;")), EOracleError);
    EXPECT_EQ(Dm().CommandRows().size(), 1u);
    EXPECT_EQ(ui_.WaitCursorDepth, 0);
}

TEST(CriticalObjectsTest, EntriesMatchAsUpperCaseSubstrings) {
    struct TCase {
        const char* list;
        const char* owner;
        const char* name;
        bool critical;
    };
    const TCase cases[] = {
        {"SCOTT.*\r\n", "SCOTT", "EMP", true},
        {"SCOTT.*\r\n", "HR", "EMP", false},
        {"HR.DEPT\r\nSCOTT.EMPLOYEES\r\n", "SCOTT", "EMP", true},
        {"SCOTT.EMP\r\n", "SCOTT", "EMPLOYEES", false},
        // Typed in lower case, an entry still guards the object.
        {"hr.dept\r\nscott.*\r\n", "SCOTT", "EMP", true},
        {"scott.emp\r\n", "SCOTT", "EMP", true},
        {"scott.emp\r\n", "SCOTT", "DEPT", false},
        // A quoted mixed-case dictionary name too.
        {"SCOTT.\"MIXED\"\r\n", "SCOTT", "\"Mixed\"", true},
        // Cyrillic letters are raised as well (Windows-1251).
        {"\xF1\xEA\xEB\xE0\xE4.*\r\n", "\xD1\xCA\xCB\xC0\xC4", "T", true},
        {"", "SCOTT", "EMP", false},
    };
    // The list holds entries separated by CR LF, and both sides are compared in upper case. An
    // entry SCOTT.EMPLOYEES flags SCOTT.EMP, while SCOTT.EMP does not flag SCOTT.EMPLOYEES: the
    // object's owner.name is looked for inside the entry, not the other way round. An empty list
    // flags nothing.
    for (const TCase& c : cases) {
        EXPECT_EQ(IsCriticalObject(c.list, c.owner, c.name), c.critical)
            << c.list << " / " << c.owner << "." << c.name;
    }
}

TEST_F(ScriptAnalysisTest, CriticalObjectsAmongChangedAndDependentObjects) {
    ScriptTwoSchemas();
    Dm().actRefresh(ScriptLines(kTwoSchemaScript));
    // The list is set after the analysis, so the check reads it at call time against the datasets
    // already open.
    settings_.CriticalObjects = "SCOTT.*\r\nHR.V_EMPLOYEES\r\n";

    settings_.AlertObjectChanged = true;
    // With only the changed alert on, only changed objects are checked. SCOTT.PKG_A matches
    // SCOTT.* once per row, and HR.EMP is not a substring of HR.V_EMPLOYEES.
    TCriticalObjectsFound found = Dm().FindCriticalObjects();
    EXPECT_EQ(found.Changed, (std::vector<std::string>{"SCOTT.PKG_A", "SCOTT.PKG_A"}));
    EXPECT_TRUE(found.Dependent.empty());
    EXPECT_TRUE(found.ChangedChecked);
    EXPECT_FALSE(found.DependentChecked);
    EXPECT_EQ(Dm().odsObjects().RecNo(), 1);

    settings_.AlertObjectChanged = false;
    settings_.AlertObjectDependent = true;
    // Now only dependents are checked: HR.V_EMP is part of HR.V_EMPLOYEES, and both SCOTT rows
    // fall under SCOTT.*.
    found = Dm().FindCriticalObjects();
    EXPECT_TRUE(found.Changed.empty());
    EXPECT_EQ(found.Dependent,
              (std::vector<std::string>{"HR.V_EMP", "SCOTT.PKG_B", "SCOTT.PROC_C"}));
}

}  // namespace
}  // namespace quillmark
