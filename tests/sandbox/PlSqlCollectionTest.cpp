// Collections in the sandbox's PL/SQL: associative arrays, nested tables and
// varrays with their methods and Oracle's errors, collections as parameters
// and package state, in embedded SQL, and DBMS_OUTPUT.GET_LINES.

#include "tests/sandbox/SandboxFixture.h"

namespace quillmark::sandbox {
namespace {

using TLines = std::vector<std::string>;

class PlSqlCollectionTest : public SandboxTest {
protected:
    PlSqlCollectionTest() { session_->EnableDbmsOutput(1000000); }

    // Runs a block; returns the lines it wrote with DBMS_OUTPUT.
    TLines Output(const std::string& block) {
        Run(block);
        TLines lines;
        while (const auto line = session_->DbmsOutputGetLine()) {
            lines.push_back(*line);
        }
        return lines;
    }
    std::string Status(const std::string& name) {
        return Value("SELECT status FROM user_objects WHERE object_name = '" + name +
                     "' AND object_type NOT LIKE '%BODY'");
    }
};

struct TBlockCase {
    const char* Name;
    const char* Block;
    TLines Expected;
};

void PrintTo(const TBlockCase& item, std::ostream* out) {
    *out << item.Name;
}

class CollectionBlockTest : public PlSqlCollectionTest,
                            public testing::WithParamInterface<TBlockCase> {};

TEST_P(CollectionBlockTest, WritesWhatOracleWrites) {
    EXPECT_EQ(Output(GetParam().Block), GetParam().Expected);
}

const TBlockCase kBlockCases[] = {
    {"AssociativeArrayByInteger",
     "DECLARE\n  TYPE t_num IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n  v t_num;\n"
     "  i PLS_INTEGER;\nBEGIN\n  v(10) := 1; v(-5) := 2; v(3) := 3;\n"
     "  dbms_output.put_line(v.COUNT || ' ' || v.FIRST || ' ' || v.LAST);\n  i := v.FIRST;\n"
     "  WHILE i IS NOT NULL LOOP dbms_output.put(i || '=' || v(i) || ';'); i := v.NEXT(i); "
     "END LOOP;\n  dbms_output.new_line;\n"
     "  dbms_output.put_line(v.PRIOR(3) || ' ' || v.NEXT(10) || '|' || v.PRIOR(-5) || '|' || "
     "v.NEXT(4));\n"
     "  IF v.EXISTS(3) AND NOT v.EXISTS(4) AND NOT v.EXISTS(NULL) THEN "
     "dbms_output.put_line('exists'); END IF;\n"
     "  v.DELETE(3); v.DELETE(100);\n  dbms_output.put_line(v.COUNT);\n"
     "  v.DELETE(-10, 5);\n  dbms_output.put_line(v.COUNT || ' ' || v.FIRST);\n  v.DELETE;\n"
     "  dbms_output.put_line(v.COUNT || NVL(TO_CHAR(v.FIRST), '-') || NVL(TO_CHAR(v.LIMIT), "
     "'-'));\nEND;",
     {"3 -5 10", "-5=2;3=3;10=1;", "-5 ||10", "exists", "2", "1 10", "0--"}},
    {"AssociativeArrayByText",
     "DECLARE\n  k VARCHAR2(10);\n  TYPE t_cap IS TABLE OF VARCHAR2(20) INDEX BY k%TYPE;\n"
     "  v t_cap;\nBEGIN\n"
     "  v('fr') := 'Paris'; v('de') := 'Berlin'; v('it') := 'Rome'; v('de') := 'Bonn';\n"
     "  k := v.FIRST;\n  WHILE k IS NOT NULL LOOP dbms_output.put_line(k || ':' || v(k)); "
     "k := v.NEXT(k); END LOOP;\n  dbms_output.put_line(v.COUNT || v.LAST || v.PRIOR('fr'));\n"
     "END;",
     {"de:Bonn", "fr:Paris", "it:Rome", "3itde"}},
    {"NestedTableMethodsAndCopies",
     "DECLARE\n  TYPE t_names IS TABLE OF VARCHAR2(10);\n  v t_names := t_names('a', 'b', 'c');\n"
     "  w t_names;\n  s VARCHAR2(100);\nBEGIN\n  v.EXTEND; v(4) := 'd';\n  v.EXTEND(2, 1);\n"
     "  dbms_output.put_line(v.COUNT || v(6) || NVL(v.LIMIT, 0));\n  v.DELETE(2);\n"
     "  dbms_output.put_line(v.COUNT || ' ' || v.NEXT(1) || ' ' || v.LAST);\n  v.TRIM(2);\n"
     "  dbms_output.put_line(v.COUNT || ' ' || v.LAST);\n  v.TRIM;\n  w := v;\n  w(1) := 'z';\n"
     "  FOR i IN w.FIRST .. w.LAST LOOP IF w.EXISTS(i) THEN s := s || w(i); END IF; END LOOP;\n"
     "  dbms_output.put_line(s || ' ' || v(1));\n"
     "  IF w IS NOT NULL AND v.EXISTS(4) = FALSE THEN dbms_output.put_line('ok'); END IF;\n"
     "  w := NULL;\n  IF w IS NULL THEN dbms_output.put_line('null again'); END IF;\n"
     "  w := t_names();\n  dbms_output.put_line(w.COUNT);\nEND;",
     {"6a0", "5 3 6", "3 4", "zc a", "ok", "null again", "0"}},
    {"Varray",
     "DECLARE\n  TYPE t_top IS VARYING ARRAY(3) OF NUMBER;\n  v t_top := t_top(10, 20);\n"
     "BEGIN\n  dbms_output.put_line(v.COUNT || '/' || v.LIMIT);\n"
     "  v.EXTEND; v(3) := v(1) + v(2);\n  dbms_output.put_line(v(3) || ' ' || v.LAST);\n"
     "  v.TRIM(2);\n  dbms_output.put_line(v.COUNT);\n  v.DELETE;\n"
     "  dbms_output.put_line(v.COUNT || NVL(TO_CHAR(v.LAST), '-'));\nEND;",
     {"2/3", "30 3", "1", "0-"}},
    {"ParameterModesAndResults",
     "DECLARE\n  TYPE t_list IS TABLE OF NUMBER;\n  v t_list := t_list(1, 2);\n  r t_list;\n"
     "  PROCEDURE add_one(p IN OUT t_list) IS BEGIN p.EXTEND; p(p.LAST) := p.COUNT * 10; END;\n"
     "  PROCEDURE fill(p OUT t_list) IS BEGIN p := t_list(7); END;\n"
     "  FUNCTION total(p t_list) RETURN NUMBER IS s NUMBER := 0;\n"
     "  BEGIN FOR i IN 1 .. p.COUNT LOOP s := s + p(i); END LOOP; RETURN s; END;\n"
     "  FUNCTION doubled(p t_list) RETURN t_list IS d t_list := p;\n"
     "  BEGIN FOR i IN 1 .. d.COUNT LOOP d(i) := d(i) * 2; END LOOP; RETURN d; END;\nBEGIN\n"
     "  add_one(v);\n  fill(r);\n  dbms_output.put_line(total(v) || ' ' || r(1) || ' ' || "
     "r.COUNT);\n  r := doubled(v);\n  dbms_output.put_line(total(r) || ' ' || total(v));\nEND;",
     {"33 7 1", "66 33"}},
    {"PredefinedExceptionsCatchCollectionErrors",
     "DECLARE\n  TYPE t IS TABLE OF NUMBER;\n  TYPE a IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
     "  v t;\n  m a;\n  n NUMBER;\nBEGIN\n"
     "  BEGIN v(1) := 1; EXCEPTION WHEN COLLECTION_IS_NULL THEN dbms_output.put_line('null'); "
     "END;\n  IF NOT v.EXISTS(1) THEN dbms_output.put_line('no element'); END IF;\n"
     "  v := t(1);\n"
     "  BEGIN v(2) := 1; EXCEPTION WHEN SUBSCRIPT_BEYOND_COUNT THEN "
     "dbms_output.put_line('beyond'); END;\n"
     "  BEGIN v(0) := 1; EXCEPTION WHEN SUBSCRIPT_OUTSIDE_LIMIT THEN "
     "dbms_output.put_line('outside'); END;\n"
     "  BEGIN n := m(7); EXCEPTION WHEN NO_DATA_FOUND THEN dbms_output.put_line('missing'); "
     "END;\nEND;",
     {"null", "no element", "beyond", "outside", "missing"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, CollectionBlockTest, testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TErrorCase {
    const char* Name;
    const char* Block;
    int Code;
    const char* Message;
};

void PrintTo(const TErrorCase& item, std::ostream* out) {
    *out << item.Name;
}

class CollectionErrorTest : public PlSqlCollectionTest,
                            public testing::WithParamInterface<TErrorCase> {};

TEST_P(CollectionErrorTest, FailsAsOracleReports) {
    const EOracleError error = Error(std::string("DECLARE\n"
                                                 "  TYPE t_nt IS TABLE OF VARCHAR2(3);\n"
                                                 "  TYPE t_va IS VARRAY(2) OF NUMBER;\n"
                                                 "  TYPE t_aa IS TABLE OF NUMBER INDEX BY "
                                                 "PLS_INTEGER;\n"
                                                 "  nt t_nt := t_nt('a', 'b');\n"
                                                 "  va t_va;\n"
                                                 "  aa t_aa;\n"
                                                 "  n NUMBER;\n"
                                                 "BEGIN\n") +
                                     GetParam().Block + "\nEND;");
    EXPECT_EQ(error.ErrorCode(), GetParam().Code) << error.what();
    EXPECT_EQ(std::string(error.what()), GetParam().Message);
}

// The statement under test is on line 10 of the block.
const TErrorCase kErrorCases[] = {
    {"UninitializedElement", "  va(1) := 1;", 6531,
     "ORA-06531: Reference to uninitialized collection\nORA-06512: at line 10"},
    {"UninitializedMethod", "  n := va.COUNT;", 6531,
     "ORA-06531: Reference to uninitialized collection\nORA-06512: at line 10"},
    {"UninitializedExtend", "  va.EXTEND;", 6531,
     "ORA-06531: Reference to uninitialized collection\nORA-06512: at line 10"},
    {"MissingAssociativeElement", "  n := aa(1);", 1403,
     "ORA-01403: no data found\nORA-06512: at line 10"},
    {"DeletedElement", "  nt.DELETE(1); n := LENGTH(nt(1));", 1403,
     "ORA-01403: no data found\nORA-06512: at line 10"},
    {"BeyondCount", "  nt(3) := 'c';", 6533,
     "ORA-06533: Subscript beyond count\nORA-06512: at line 10"},
    {"TrimTooMany", "  nt.TRIM(3);", 6533,
     "ORA-06533: Subscript beyond count\nORA-06512: at line 10"},
    {"OutsideLimitOfNestedTable", "  nt(0) := 'x';", 6532,
     "ORA-06532: Subscript outside of limit\nORA-06512: at line 10"},
    {"ExtendBeyondVarrayLimit", "  va := t_va(1); va.EXTEND(2);", 6532,
     "ORA-06532: Subscript outside of limit\nORA-06512: at line 10"},
    {"ConstructorBeyondVarrayLimit", "  va := t_va(1, 2, 3);", 6532,
     "ORA-06532: Subscript outside of limit\nORA-06512: at line 10"},
    {"NullIndex", "  aa(NULL) := 1;", 6502,
     "ORA-06502: PL/SQL: numeric or value error: NULL index table key value\n"
     "ORA-06512: at line 10"},
    {"ElementTooLong", "  nt(1) := 'long';", 6502,
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n"
     "ORA-06512: at line 10"},
    {"NullIntoNotNullVarray",
     "  DECLARE TYPE t_nn IS VARRAY(2) OF NUMBER NOT NULL; x t_nn := t_nn(1); "
     "BEGIN x(1) := NULL; END;",
     6502, "ORA-06502: PL/SQL: numeric or value error\nORA-06512: at line 10"},
    {"OtherCollectionType", "  va := nt;", 6550,
     "ORA-06550: line 10, column 9:\nPLS-00382: expression is of wrong type\n"
     "ORA-06550: line 10, column 9:\nPL/SQL: Statement ignored"},
    {"CollectionAsAValue", "  n := nt;", 6550,
     "ORA-06550: line 10, column 8:\nPLS-00382: expression is of wrong type"},
    {"DeleteOneOfAVarray", "  va := t_va(1); va.DELETE(1);", 6550,
     "ORA-06550: line 10, column 18:\nPLS-00306: wrong number or types of arguments in call "
     "to 'DELETE'\nORA-06550: line 10, column 18:\nPL/SQL: Statement ignored"},
    {"ExtendAnAssociativeArray", "  aa.EXTEND;", 6550,
     "ORA-06550: line 10, column 3:\nPLS-00306: wrong number or types of arguments in call "
     "to 'EXTEND'\nORA-06550: line 10, column 3:\nPL/SQL: Statement ignored"},
    {"InParameterIsReadOnly",
     "  DECLARE PROCEDURE p(x t_nt) IS BEGIN x(1) := 'z'; END; BEGIN p(nt); END;", 6550,
     "ORA-06550: line 10, column 40:\nPLS-00363: expression 'X' cannot be used as an assignment "
     "target"},
    {"FunctionMethodAsStatement", "  nt.COUNT;", 6550,
     "ORA-06550: line 10, column 3:\nPLS-00221: 'COUNT' is not a procedure or is undefined\n"
     "ORA-06550: line 10, column 3:\nPL/SQL: Statement ignored"},
    {"UnknownMethod", "  n := nt.SIZE;", 6550,
     "ORA-06550: line 10, column 8:\nPLS-00302: component 'SIZE' must be declared\n"
     "ORA-06550: line 10, column 8:\nPL/SQL: Statement ignored"},
    {"AssociativeArrayHasNoConstructor", "  aa := t_aa(1);", 6550,
     "ORA-06550: line 10, column 9:\nPLS-00222: no function with name 'T_AA' exists in this "
     "scope\nORA-06550: line 10, column 9:\nPL/SQL: Statement ignored"},
    {"BulkCollectStaysRefused", "  SELECT 'x' BULK COLLECT INTO nt FROM dual;", 3001,
     "ORA-03001: unimplemented feature: BULK COLLECT is not supported by the sandbox's PL/SQL"},
    {"ForallStaysRefused", "  FORALL i IN 1 .. 2 DELETE FROM dual WHERE dummy = nt(i);", 3001,
     "ORA-03001: unimplemented feature: FORALL is not supported by the sandbox's PL/SQL"},
    {"MultisetStaysRefused", "  nt := nt MULTISET UNION nt;", 3001,
     "ORA-03001: unimplemented feature: MULTISET UNION is not supported by the sandbox's "
     "PL/SQL"},
    {"MemberOfStaysRefused", "  IF 'a' MEMBER OF nt THEN NULL; END IF;", 3001,
     "ORA-03001: unimplemented feature: MEMBER OF is not supported by the sandbox's PL/SQL"},
    {"CollectionOfRecordsStaysRefused",
     "  DECLARE TYPE r IS RECORD (x NUMBER); TYPE t IS TABLE OF r; BEGIN NULL; END;", 3001,
     "ORA-03001: unimplemented feature: a collection of records is not supported by the "
     "sandbox's PL/SQL"},
    {"TableOfAPlSqlCollectionStaysRefused", "  SELECT COUNT(*) INTO n FROM TABLE(nt);", 3001,
     "ORA-03001: unimplemented feature: TABLE() of a PL/SQL collection is not supported by "
     "the sandbox's PL/SQL"},
};

INSTANTIATE_TEST_SUITE_P(Errors, CollectionErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlSqlCollectionTest, ElementsAreBoundInEmbeddedSql) {
    Run("CREATE TABLE t (x NUMBER)");
    EXPECT_EQ(Output("DECLARE\n  TYPE t_n IS TABLE OF NUMBER;\n  v t_n := t_n(5, 6);\nBEGIN\n"
                     "  FOR i IN 1 .. v.COUNT LOOP INSERT INTO t (x) VALUES (v(i)); END LOOP;\n"
                     "  SELECT COUNT(*) INTO v(1) FROM t WHERE x <= v(2) AND x < v.LAST * 10;\n"
                     "  dbms_output.put_line(v(1));\nEND;"),
              (TLines{"2"}));
    EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (TRows{{"5"}, {"6"}}));
}

TEST_F(PlSqlCollectionTest, StoredUnitsShareAPackageTypeAndItsState) {
    RunAll(
        {"CREATE OR REPLACE PACKAGE reg IS\n"
         "  TYPE t_names IS TABLE OF VARCHAR2(30) INDEX BY PLS_INTEGER;\n"
         "  g_names t_names;\n  PROCEDURE add(p_name VARCHAR2);\n"
         "  PROCEDURE append_to(p_names IN OUT t_names);\n"
         "  FUNCTION joined RETURN VARCHAR2;\nEND reg;",
         "CREATE OR REPLACE PACKAGE BODY reg IS\n"
         "  PROCEDURE add(p_name VARCHAR2) IS BEGIN g_names(g_names.COUNT + 1) := p_name; END;\n"
         "  PROCEDURE append_to(p_names IN OUT t_names) IS\n"
         "  BEGIN p_names(NVL(p_names.LAST, 0) + 1) := 'more'; END;\n"
         "  FUNCTION joined RETURN VARCHAR2 IS s VARCHAR2(200);\n"
         "  BEGIN\n    FOR i IN g_names.FIRST .. g_names.LAST LOOP s := s || g_names(i) || "
         "','; END LOOP;\n    RETURN s;\n  END;\nEND reg;",
         "CREATE OR REPLACE PROCEDURE copy_names(p_in IN reg.t_names, p_out OUT "
         "reg.t_names) IS\nBEGIN\n  p_out := p_in;\n  p_out(p_out.LAST + 1) := 'last';\nEND;"});
    EXPECT_EQ(Status("REG"), "VALID");
    EXPECT_EQ(Status("COPY_NAMES"), "VALID");
    Run("BEGIN reg.add('a'); reg.add('b'); END;");
    EXPECT_EQ(
        Output("BEGIN reg.add('c'); "
               "dbms_output.put_line(reg.joined || reg.g_names.COUNT || reg.g_names(2)); END;"),
        (TLines{"a,b,c,3b"}));
    Run("BEGIN reg.g_names(1) := 'A'; END;");
    EXPECT_EQ(
        Output("DECLARE o reg.t_names;\nBEGIN\n  copy_names(reg.g_names, o);\n"
               "  reg.append_to(o);\n"
               "  dbms_output.put_line(o.COUNT || o(4) || o(5) || o(1) || reg.g_names.COUNT);\n"
               "END;"),
        (TLines{"5lastmoreA3"}));
    // The checker still finds a type nobody declared.
    Run("CREATE OR REPLACE PROCEDURE uses_missing IS v t_missing; BEGIN NULL; END;");
    EXPECT_EQ(Status("USES_MISSING"), "INVALID");
    EXPECT_EQ(Value("SELECT text FROM user_errors WHERE name = 'USES_MISSING' AND text LIKE "
                    "'PLS-00201%'"),
              "PLS-00201: identifier 'T_MISSING' must be declared");
}

TEST_F(PlSqlCollectionTest, SchemaCollectionTypesServeAsVariableTypes) {
    Run("CREATE OR REPLACE TYPE num_list AS TABLE OF NUMBER");
    Run("CREATE OR REPLACE TYPE top3 AS VARRAY(3) OF VARCHAR2(5)");
    EXPECT_EQ(Output("DECLARE v num_list := num_list(1, 2, 3); w top3 := top3('x');\n"
                     "BEGIN dbms_output.put_line(v.COUNT || v(3) || w.LIMIT || w(1)); END;"),
              (TLines{"333x"}));
}

TEST_F(PlSqlCollectionTest, GetLinesFillsBothTypesFromOne) {
    EXPECT_EQ(Output("DECLARE\n  a dbms_output.chararr;\n  b dbmsoutput_linesarray;\n"
                     "  n INTEGER := 2;\n  m INTEGER := 10;\nBEGIN\n"
                     "  dbms_output.put_line('one'); dbms_output.put_line('two');\n"
                     "  dbms_output.put_line('three');\n  dbms_output.get_lines(a, n);\n"
                     "  dbms_output.get_lines(b, m);\n"
                     "  dbms_output.put_line(n || a(1) || a(2) || a.COUNT || ' ' || m || b(1) || "
                     "b.COUNT || ' ' || b.LIMIT);\nEND;"),
              (TLines{"2onetwo2 1three1 2147483647"}));
    // Writing again drops what a reader left in the buffer, as Oracle does.
    EXPECT_EQ(Output("DECLARE a sys.dbms_output.chararr; n INTEGER := 1;\nBEGIN\n"
                     "  dbms_output.put_line('x'); dbms_output.put_line('y');\n"
                     "  dbms_output.get_lines(a, n);\n  dbms_output.put_line(a(1) || n);\nEND;"),
              (TLines{"x1"}));
    // Nothing to read: no lines, numlines 0.
    EXPECT_EQ(Output("DECLARE a dbms_output.chararr; n INTEGER := 5;\nBEGIN\n"
                     "  dbms_output.get_lines(lines => a, numlines => n);\n"
                     "  dbms_output.put_line(n || a.COUNT);\nEND;"),
              (TLines{"00"}));
    // A stored unit that reads the buffer compiles and runs.
    Run("CREATE OR REPLACE PROCEDURE drain(p_count OUT NUMBER) IS\n"
        "  l dbmsoutput_linesarray;\n  n INTEGER := 100;\n"
        "BEGIN\n  dbms_output.get_lines(l, n);\n  p_count := n;\nEND;");
    EXPECT_EQ(Value("SELECT status FROM user_objects WHERE object_name = 'DRAIN'"), "VALID");
    EXPECT_EQ(Output("DECLARE n NUMBER;\nBEGIN\n  dbms_output.put_line('a'); "
                     "dbms_output.put_line('b');\n  drain(n);\n  dbms_output.put_line(n);\nEND;"),
              (TLines{"2"}));
    const EOracleError error = Error(
        "DECLARE TYPE t IS TABLE OF VARCHAR2(10) INDEX BY PLS_INTEGER; a t; n INTEGER;\n"
        "BEGIN\n  dbms_output.get_lines(a, n);\nEND;");
    EXPECT_EQ(error.ErrorCode(), 6550);
    EXPECT_NE(std::string(error.what()).find("PLS-00306"), std::string::npos) << error.what();
}

TEST_F(PlSqlCollectionTest, GetLinesReadsWhatFitBeforeTheBufferLimit) {
    session_->EnableDbmsOutput(2000);
    EXPECT_EQ(Output("DECLARE a dbms_output.chararr; n INTEGER := 100; e VARCHAR2(200);\nBEGIN\n"
                     "  BEGIN\n    FOR i IN 1 .. 100 LOOP dbms_output.put_line(i || RPAD('x', 97, "
                     "'x')); END LOOP;\n"
                     "  EXCEPTION WHEN OTHERS THEN e := SQLERRM; END;\n"
                     "  dbms_output.get_lines(a, n);\n"
                     "  dbms_output.put_line(n || ' ' || SUBSTR(a(n), 1, 2) || ' ' || e);\n"
                     "END;"),
              (TLines{"20 20 ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes"}));
}

}  // namespace
}  // namespace quillmark::sandbox
