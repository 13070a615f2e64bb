// Substitution variables (DEFINE, UNDEFINE, «&name», «&FIELD(n)»), bind
// variables (VARIABLE, PRINT) and the LOB command, run on the scripted session.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/VlStrUtils.h"
#include "engine/ScriptVariables.h"
#include "engine/ScriptWords.h"
#include "tests/engine/SessionScriptTest.h"
#include "tests/support/ScriptedLob.h"

namespace quillmark {
namespace {

using VariableCommandsTest = TSessionScriptTest;

TEST(VariableTextRoutinesTest, SpacesCharactersAndTheTextAfterAMarker) {
    EXPECT_EQ(SpaceCount(""), 0u);
    EXPECT_EQ(SpaceCount("UNDEFINE A  B"), 3u);
    EXPECT_EQ(RemoveChars("\"a b\" c", "\""), "a b c");
    EXPECT_EQ(RemoveChars("abcabc", "ac"), "bb");
    const struct {
        const char* text;
        const char* marker;
        const char* terminators;
        const char* expected;
    } cases[] = {
        {"DEFINE X = a = b ", "=", "", "a = b"},
        {"LOB READ C ' SELECT 1 ' rest", "'", "'", "SELECT 1"},
        {"LOB READ C 'SELECT 1", "'", "'", "SELECT 1"},
        {"no marker", "=", "", ""},
        {"x=", "=", ";", ""},
        {"a=b;c", "=", ";", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractAfter(c.text, c.marker, c.terminators), c.expected) << c.text;
    }
}

TEST(VariableTextRoutinesTest, SubstitutionReferencesAndTheirNames) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"&name", {}},  // the text's first character starts no reference
        {" &name", {"name"}},
        {" &name.", {"name."}},
        {" &name.x", {"name."}},
        {" &a.&b", {"a.", "b"}},
        {" &x, &y)", {"x,", "y)"}},
        {" &a &a", {"a", "a"}},
        {" '&a'&b'", {"a", "b"}},
        {" & x", {""}},
        {" &a\nfrom t", {"a\nfrom"}},
        {" -- &c\n&d /* &e */", {"d"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSubstitutions(c.text), c.names) << c.text;
    }
    EXPECT_EQ(TypeCode("nchar"), 97);
    EXPECT_EQ(TypeName(TypeCode("NCHAR")), "CHAR");
    EXPECT_EQ(TypeCode("VARCHAR2(20)"), 0);
    EXPECT_EQ(TypeName(0), "?");
    EXPECT_EQ(BindTypeOf(TypeCode("NUMBER")), vtInteger);
    EXPECT_EQ(BindTypeOf(TypeCode("CLOB")), vtClob);
    EXPECT_EQ(BindTypeOf(TypeCode("VARCHAR")), vtString);
}

TEST_F(VariableCommandsTest, SubstitutionReplacesWholeDefinedReferences) {
    script_.SetDefines({"A=1", "B=2", "ID=5", "ID2=7", "TAB=emp", "E="});
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"select &a from t", "select 1 from t"},
        {"select '&tab.1' from dual", "select 'emp1' from dual"},
        {"select &a.&b from t", "select 12 from t"},
        {"select &a, &a from t", "select 1, 1 from t"},
        {"select &a + &A from t", "select 1 + 1 from t"},
        // «&id» inside «&id2» is another reference and keeps its own value.
        {"select &id + &id2 from t", "select 5 + 7 from t"},
        {"select &nope, &e from t", "select &nope, &e from t"},
        {"select &a\nfrom t", "select &a\nfrom t"},
        {"&a", "&a"},
        {"select 1 from t -- &a", "select 1 from t -- &a"},
        {"/* &a */ select &a from t", "/* 1 */ select 1 from t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script_.SubstituteVariables(c.text), c.expected) << c.text;
    }
}

TEST_F(VariableCommandsTest, DefineUndefineAndSubstitutedStatements) {
    session_.On("select * from emp")
        .Columns({{"ENAME", ftString, 10}})
        .Row({"KING"})
        .FunctionCode(4);
    session_.On("select * from dept").Columns({{"DNAME", ftString, 10}}).FunctionCode(4);
    session_.On("select 'emp1' from dual")
        .Columns({{"'EMP1'", ftString, 4}})
        .Row({"emp1"})
        .FunctionCode(4);
    session_.On("select &undefined from dual").Error("ORA-00936: missing expression", 936, 1, 8);
    ExpectGolden(
        "define\n"
        "define tab = emp\n"
        "define x = \"a b\"\n"
        "define x\n"
        "-- a comment with = in it\n"
        "def Mixed = Case Kept;\n"
        "define = 5\n"
        "define x =\n"
        "define y\n"
        "select * from &tab;\n"
        "select '&tab.1' from dual;\n"
        "select &undefined from dual;\n"
        "define tab = dept\n"
        "select * from &tab;\n"
        "define\n"
        "undefine tab y x\n"
        "define\n"
        "undefine\n",
        "vars_define");
    EXPECT_EQ(script_.Defines(), (TStringList{"X=a b", "MIXED=Case Kept;"}));
    EXPECT_EQ(session_.ExecutedSql(),
              (std::vector<std::string>{"select * from emp", "select 'emp1' from dual",
                                        "select &undefined from dual", "select * from dept"}));
}

TEST_F(VariableCommandsTest, FieldReferencesReadTheCurrentRowOfTheLastQuery) {
    session_.On("select ename, sal from emp")
        .Columns({{"ENAME", ftString, 10}, {"SAL", ftInteger}})
        .Row({"KING", 5000})
        .Row({"BLAKE", 2850})
        .FunctionCode(4);
    session_.On("select 'BLAKE' as who from dual")
        .Columns({{"WHO", ftString, 5}})
        .Row({"BLAKE"})
        .FunctionCode(4);
    ExpectGolden(
        "print &field(0)\n"
        "select ename, sal from emp;\n"
        "print &field(1)\n"
        "print &field(2)\n"
        "print &field(-1)\n"
        "print &field(x)\n"
        "select '&field(0)' as who from dual;\n"
        "select &field(1) from dual;\n",
        "vars_field");
    // The last statement failed before it was sent and keeps its status.
    EXPECT_EQ(session_.ExecutedSql().size(), 2u);
    EXPECT_EQ(script_.Commands().Items(7).Status, csOk);
}

TEST_F(VariableCommandsTest, VariablesAreDeclaredBoundReadBackAndPrinted) {
    session_.On("begin :n := 42; end;").Assigns("N", 42).FunctionCode(34);
    session_.On("select :s as s from dual")
        .Columns({{"S", ftString, 3}})
        .Row({"abc"})
        .FunctionCode(4);
    session_.On("begin :c := 'long text'; end;").Assigns("C", "long text").FunctionCode(34);
    ExpectGolden(
        "print\n"
        "variable\n"
        "variable n number\n"
        "variable s varchar2\n"
        "variable c clob\n"
        "var q nchar\n"
        "variable s varchar2(20)\n"
        "variable w\n"
        "variable s = \"abc\"\n"
        "variable nope = 1\n"
        "variable c = \"assigned text\"\n"
        "begin :n := 42; end;\n/\n"
        "select :s as s from dual;\n"
        "print n\n"
        "print s nope c\n"
        "variable\n"
        "begin :c := 'long text'; end;\n/\n"
        "print c\n"
        "variable n = abc\n"
        "begin :n := 42; end;\n/\n"
        "print\n",
        "vars_bind");
    const std::vector<TExecutedStatement>& executed = session_.Executed();
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[0].Bind("N"), NullValue);
    EXPECT_EQ(executed[0].Binds.front().Type, vtInteger);
    EXPECT_EQ(executed[1].Bind("S"), TOracleValue("abc"));
    EXPECT_TRUE(executed[2].Bind("C").IsLob());
    ASSERT_EQ(script_.BindVariables().size(), 4u);
    EXPECT_EQ(script_.FindBindVariable("n")->Data.Value, TOracleValue("abc"));
    EXPECT_EQ(script_.FindBindVariable("S")->Data.Value, TOracleValue("abc"));
}

// What each LOB operation needs, checked before any query runs.
TEST_F(VariableCommandsTest, LobOperationsRefuseMissingParts) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"lob", "Неизвестная опция \"\" команды LOB"},
        {"lob write", "Переменная неопределена"},
        {"lob write zz 'select doc from docs'", "Переменная ZZ неопределена"},
        {"lob write n 'select doc from docs'", "Переменная N имеет тип не CLOB"},
        {"lob write c", "SQL неопределён"},
        {"lob write c ''", "SQL неопределён"},
        {"lob load", "Файл не определён"},
        {"lob load new.txt", "SQL неопределён"},
        {"lob save out.txt", "SQL неопределён"},
        {"lob clear", "SQL неопределён"},
        {"lob clear ' '", "SQL неопределён"},
    };
    script_.Echo = false;
    Run("variable c clob\nvariable n number");
    for (const auto& c : cases) {
        script_.ClearOutput();
        EXPECT_EQ(Run(c.command), std::string(c.message) + "\n") << c.command;
    }
    EXPECT_TRUE(session_.ExecutedSql().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.txt"));
}

TEST_F(VariableCommandsTest, LobOperationsAndTheirErrors) {
    auto stored = std::make_shared<TScriptedLob>(ltClob, "stored text");
    session_.On("SELECT DOC FROM DOCS WHERE ID = 1")
        .Columns({{"DOC", ftClob}})
        .Row({stored})
        .FunctionCode(4);
    session_.On("SELECT DOC FROM DOCS WHERE ID = 1 FOR UPDATE")
        .Columns({{"DOC", ftClob}})
        .Row({stored})
        .FunctionCode(4);
    session_.On("SELECT DOC FROM DOCS WHERE ID = 0").Columns({{"DOC", ftClob}}).FunctionCode(4);
    session_.On("SELECT ID FROM DOCS").Columns({{"ID", ftInteger}}).Row({1}).FunctionCode(4);
    WriteFile("new.txt", "loaded from a file");
    ExpectGolden(
        "variable c clob\n"
        "variable n number\n"
        "lob copy c 'select doc from docs'\n"
        "lob read\n"
        "lob read zz 'select doc from docs'\n"
        "lob read n 'select doc from docs'\n"
        "lob read c\n"
        "lob read c 'select doc from docs where id = 0'\n"
        "lob read c 'select id from docs'\n"
        "lob read c 'select doc from docs where id = 1'\n"
        "print c\n"
        "lob save\n"
        "lob save doc.txt 'select doc from docs where id = 1'\n"
        "lob load new.txt 'select doc from docs where id = 1 for update'\n"
        "lob load missing.txt 'select doc from docs where id = 1 for update'\n",
        "vars_lob");
    EXPECT_EQ(ReadFile("doc.txt"), "stored text");
    EXPECT_EQ(stored->Read(), Utf8ToCp1251("loaded from a file"));

    Run("lob clear 'select doc from docs where id = 1 for update'");
    EXPECT_EQ(stored->Read(), "");
    Run("variable c = \"written\"\n"
        "lob write c 'select doc from docs where id = 1 for update'");
    EXPECT_EQ(stored->Read(), "written");
    EXPECT_EQ(script_.StatementQuery().FieldCount(), 0);
}

}  // namespace
}  // namespace quillmark
