// The checker of stored units: units Oracle compiles come back without
// errors, broken ones with Oracle's errors at Oracle's places, and every unit
// with the schema objects it depends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle/sandbox/plsql/UnitChecker.h"
#include "tests/plsql/TestCatalog.h"

namespace quillmark::sandbox::plsql {
namespace {

using testing::Lines;
using testing::TTestCatalog;

const char* const kLogPkgText = R"sql(PACKAGE log_pkg IS
  c_info CONSTANT PLS_INTEGER := 1;
  PROCEDURE write(p_text VARCHAR2, p_level PLS_INTEGER DEFAULT c_info);
  FUNCTION last_id RETURN NUMBER;
END log_pkg;)sql";

const char* const kAccountPkgText = R"sql(PACKAGE account_pkg AUTHID DEFINER AS
  TYPE t_balance IS RECORD (id NUMBER, amount NUMBER(12,2));
  TYPE t_balances IS TABLE OF t_balance INDEX BY PLS_INTEGER;
  e_overdrawn EXCEPTION;
  g_count PLS_INTEGER := 0;
  CURSOR c_rich RETURN emp%ROWTYPE;
  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER);
  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER, p_note IN VARCHAR2);
  FUNCTION balance(p_id NUMBER) RETURN NUMBER;
END account_pkg;)sql";

const char* const kShapeTypeText = R"sql(TYPE shape_t AS OBJECT (
  name VARCHAR2(30),
  sides NUMBER,
  CONSTRUCTOR FUNCTION shape_t(p_name VARCHAR2) RETURN SELF AS RESULT,
  MEMBER FUNCTION area RETURN NUMBER,
  MEMBER PROCEDURE rename(p_name IN VARCHAR2),
  STATIC FUNCTION unit_square RETURN shape_t,
  MAP MEMBER FUNCTION sort_key RETURN NUMBER
) NOT FINAL;)sql";

// The schema every case runs against: APP's tables, views, sequences and
// code, a table and a package of HR, a public synonym.
TTestCatalog Schema() {
    TTestCatalog catalog;
    catalog.Add("APP", "EMP", "TABLE")
        .Add("APP", "DEPT", "TABLE")
        .Add("APP", "ORDERS", "TABLE")
        .Add("APP", "EMP_V", "VIEW")
        .Add("APP", "EMP_SEQ", "SEQUENCE")
        .Add("APP", "EMP_SYN", "SYNONYM")
        .Add("APP", "LOG_PKG", "PACKAGE", kLogPkgText)
        .Add("APP", "ACCOUNT_PKG", "PACKAGE", kAccountPkgText)
        .Add("APP", "CACHE_PKG", "PACKAGE")
        .Add("APP", "SHAPE_T", "TYPE", kShapeTypeText)
        .Add("APP", "ADDRESS_T", "TYPE")
        .Add("APP", "NUMBER_LIST", "TYPE")
        .Add("APP", "AUDIT_PROC", "PROCEDURE")
        .Add("APP", "GET_RATE", "FUNCTION")
        .Add("HR", "JOBS", "TABLE")
        .Add("HR", "JOB_PKG", "PACKAGE")
        .Add("PUBLIC", "PUB_CONFIG", "SYNONYM");
    return catalog;
}

struct TUnitCase {
    const char* Title;
    TUnitKind Kind;
    const char* Name;
    const char* Source;
};

std::string Describe(const TUnitCheckResult& result) {
    std::string text;
    for (const TUnitError& error : result.Errors) {
        text += std::to_string(error.Line) + "/" + std::to_string(error.Position) + " " +
                error.Text + "\n";
    }
    return text;
}

// ------------------------------------------------------------------ valid units

const TUnitCase kValidUnits[] = {
    {"procedure with every kind of declaration", TUnitKind::Procedure, "HIRE", R"sql(PROCEDURE hire(
    p_name    IN     emp.ename%TYPE,
    p_dept    IN     NUMBER DEFAULT 10,
    p_id         OUT NUMBER,
    p_log     IN OUT NOCOPY CLOB,
    p_when    IN     DATE := SYSDATE)
  AUTHID CURRENT_USER
IS
  c_max      CONSTANT PLS_INTEGER := 100;
  v_count    PLS_INTEGER NOT NULL := 0;
  v_row      emp%ROWTYPE;
  v_salary   emp.sal%TYPE;
  v_name     VARCHAR2(30 CHAR);
  v_amount   NUMBER(12, 2);
  v_flag     BOOLEAN := FALSE;
  v_at       TIMESTAMP(6) WITH TIME ZONE;
  v_span     INTERVAL DAY(3) TO SECOND(2);
  v_raw      LONG RAW;
  v_address  address_t;
  e_too_many EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_too_many, -20001);
  TYPE t_pair IS RECORD (id NUMBER NOT NULL := 0, label VARCHAR2(20) DEFAULT 'x');
  TYPE t_pairs IS TABLE OF t_pair INDEX BY VARCHAR2(30);
  TYPE t_ids IS VARRAY(10) OF NUMBER;
  TYPE t_cursor IS REF CURSOR RETURN emp%ROWTYPE;
  SUBTYPE t_percent IS PLS_INTEGER RANGE 0 .. 100;
  v_pairs    t_pairs;
  v_ids      t_ids := t_ids(1, 2, 3);
  v_cur      SYS_REFCURSOR;
  CURSOR c_dept(p_deptno NUMBER) IS
    SELECT e.* FROM emp e JOIN dept d ON d.deptno = e.deptno WHERE d.deptno = p_deptno;
  FUNCTION next_id RETURN NUMBER;
  PROCEDURE note(p_text VARCHAR2) IS
  BEGIN
    p_log := p_log || p_text || CHR(10);
  END note;
  FUNCTION next_id RETURN NUMBER IS
  BEGIN
    RETURN emp_seq.NEXTVAL;
  END next_id;
BEGIN
  SELECT COUNT(*) INTO v_count FROM emp WHERE deptno = p_dept;
  IF v_count >= c_max THEN
    RAISE e_too_many;
  ELSIF v_count = 0 AND NOT v_flag THEN
    note('first');
  ELSE
    NULL;
  END IF;
  p_id := next_id;
  INSERT INTO emp (empno, ename, deptno, hiredate)
    VALUES (p_id, p_name, p_dept, p_when)
    RETURNING sal INTO v_salary;
  FOR r IN c_dept(p_dept) LOOP
    v_pairs(r.ename).id := r.empno;
  END LOOP;
  v_ids.EXTEND;
  v_ids(v_ids.LAST) := v_ids.COUNT;
  log_pkg.write('hired ' || p_name);
  app.audit_proc;
EXCEPTION
  WHEN e_too_many OR DUP_VAL_ON_INDEX THEN
    ROLLBACK;
    RAISE;
  WHEN OTHERS THEN
    note(SQLERRM || ' ' || SQLCODE);
    raise_application_error(-20002, 'hire failed', TRUE);
END hire;)sql"},

    {"statements of every kind", TUnitKind::Procedure, "STATEMENTS", R"sql(procedure statements is
  v_n      number := 0;
  v_text   varchar2(4000);
  v_ids    number_list := number_list();
  v_names  dbms_sql.varchar2_table;
  v_cur    sys_refcursor;
  v_emp    emp%rowtype;
  type t_emps is table of emp%rowtype;
  v_emps   t_emps;
  type t_idx is table of pls_integer;
  v_idx    t_idx := t_idx(1, 2);
  v_when   date;
  e_dml    exception;
  pragma exception_init(e_dml, -24381);
begin
  <<outer>>
  for i in reverse 1 .. 10 loop
    continue when mod(i, 2) = 0;
    exit outer when i < 3;
    v_n := v_n + i ** 2 - -1;
  end loop outer;
  while v_n > 0 loop
    v_n := v_n - 1;
    exit when v_n < 5;
  end loop;
  loop
    v_n := v_n + 1;
    if v_n > 20 then
      goto done;
    end if;
  end loop;
  <<done>>
  case v_n
    when 1 then v_text := 'one';
    when 2 then v_text := 'two';
    else v_text := 'many';
  end case;
  case
    when v_n between 1 and 5 then null;
    when v_n in (6, 7) or v_text like 'm%' escape '\' then null;
    when v_text is not null and v_n not in (8) then null;
  end case;
  v_text := case when v_n > 1 then 'big' else 'small' end;
  v_text := case v_n when 1 then 'a' when 2 then 'b' end;
  for r in (select empno, ename from emp where deptno = v_n order by ename) loop
    v_text := v_text || r.ename;
  end loop;
  for r in (with top as (select empno from emp where sal > 1000) select * from top) loop
    v_n := r.empno;
  end loop;
  update emp set sal = sal * 1.1 where empno = v_n returning ename into v_text;
  delete from emp where empno = v_n;
  merge into emp e using (select empno, sal from emp_v) s on (e.empno = s.empno)
    when matched then update set e.sal = s.sal
    when not matched then insert (empno, sal) values (s.empno, s.sal);
  savepoint before_lock;
  lock table emp, dept in exclusive mode nowait;
  rollback to savepoint before_lock;
  commit;
  set transaction read only;
  execute immediate 'select count(*) from emp where deptno = :d' into v_n using 10;
  execute immediate 'begin :x := 1; end;' using out v_n;
  execute immediate 'delete from emp where empno = :1 returning ename into :2'
    using v_n returning into v_text;
  open v_cur for select * from emp where deptno = v_n;
  fetch v_cur into v_emp;
  close v_cur;
  open v_cur for 'select * from emp where deptno = :d' using v_n;
  fetch v_cur bulk collect into v_emps limit 100;
  close v_cur;
  select empno bulk collect into v_ids from emp;
  forall i in 1 .. v_emps.count save exceptions
    insert into emp values v_emps(i);
  forall i in indices of v_emps
    update emp set sal = v_emps(i).sal where empno = v_emps(i).empno;
  forall i in values of v_idx
    execute immediate 'delete from emp where empno = :1' using v_ids(i);
  v_n := sql%rowcount + sql%bulk_rowcount(1);
  if sql%notfound or v_cur%isopen then
    null;
  end if;
  begin
    v_n := 1 / 0;
  exception
    when zero_divide then
      v_n := sql%bulk_exceptions(1).error_index;
  end;
  declare
    v_inner number := v_n;
  begin
    v_n := v_inner;
  end;
  dbms_output.put_line(to_char(sysdate, 'YYYY-MM-DD') || extract(year from sysdate));
  v_text := trim(leading '0' from v_text) || trim(v_text) || substr(v_text, 1, 2);
  v_n := cast(v_text as number) + nvl(v_n, 0) + greatest(1, 2) + get_rate(v_n);
  v_text := q'[it's]' || N'x' || 'it''s';
  v_when := date '2020-01-01' + interval '1' day + interval '1-6' year to month;
  v_n := months_between(v_when, sysdate);
  if v_ids is empty or 3 member of v_ids or v_ids is a set then
    null;
  end if;
  v_ids := v_ids multiset union distinct number_list(4);
exception
  when e_dml then
    null;
end statements;)sql"},

    {"function with options, PIPE ROW and named notation", TUnitKind::Function, "RATES",
     R"sql(FUNCTION rates(p_from IN NUMBER, p_to IN NUMBER DEFAULT NULL)
  RETURN number_list PIPELINED DETERMINISTIC PARALLEL_ENABLE
AS
  v_total NUMBER := 0;
BEGIN
  FOR i IN p_from .. NVL(p_to, p_from) LOOP
    v_total := v_total + get_rate(i);
    PIPE ROW (v_total);
  END LOOP;
  log_pkg.write(p_text => 'rates', p_level => log_pkg.c_info);
  hr.job_pkg.refresh(p_all => TRUE);
  RETURN;
END;)sql"},

    {"function returning a value, result cache", TUnitKind::Function, "\"Rate\"",
     R"sql(FUNCTION "Rate" (p_id NUMBER) RETURN NUMBER RESULT_CACHE RELIES_ON (emp) IS
  v_sal emp.sal%TYPE;
BEGIN
  SELECT sal INTO v_sal FROM emp WHERE empno = p_id;
  RETURN v_sal * 0.1;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RETURN NULL;
END "Rate";)sql"},

    {"package", TUnitKind::Package, "TOOLS",
     R"sql(PACKAGE tools AUTHID CURRENT_USER IS
  c_version CONSTANT VARCHAR2(10) := '1.0';
  TYPE t_names IS TABLE OF VARCHAR2(100);
  TYPE t_emp_cur IS REF CURSOR RETURN emp%ROWTYPE;
  SUBTYPE t_flag IS CHAR(1);
  e_failed EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_failed, -20100);
  g_debug BOOLEAN := FALSE;
  CURSOR c_all IS SELECT * FROM emp;
  CURSOR c_one(p_id NUMBER) RETURN emp%ROWTYPE;
  PROCEDURE run;
  PROCEDURE run(p_name IN VARCHAR2, p_names OUT t_names);
  FUNCTION version RETURN VARCHAR2 DETERMINISTIC;
  FUNCTION lines(p_cur t_emp_cur) RETURN number_list PIPELINED;
  PRAGMA RESTRICT_REFERENCES(version, WNDS, WNPS);
END tools;)sql"},

    {"package body with its package", TUnitKind::PackageBody, "ACCOUNT_PKG",
     R"sql(PACKAGE BODY account_pkg AS
  g_balances t_balances;
  CURSOR c_rich RETURN emp%ROWTYPE IS SELECT * FROM emp WHERE sal > 5000;

  PROCEDURE check_amount(p_amount NUMBER);

  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER) IS
  BEGIN
    deposit(p_id, p_amount, NULL);
  END deposit;

  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER, p_note IN VARCHAR2) IS
    PRAGMA AUTONOMOUS_TRANSACTION;
  BEGIN
    check_amount(p_amount);
    g_balances(p_id).amount := NVL(g_balances(p_id).amount, 0) + p_amount;
    g_count := g_count + 1;
    account_pkg.g_count := g_count;
    COMMIT;
  END deposit;

  FUNCTION balance(p_id NUMBER) RETURN NUMBER IS
  BEGIN
    IF NOT g_balances.EXISTS(p_id) THEN
      RAISE e_overdrawn;
    END IF;
    RETURN g_balances(p_id).amount;
  END balance;

  PROCEDURE check_amount(p_amount NUMBER) IS
  BEGIN
    IF p_amount < 0 THEN
      RAISE account_pkg.e_overdrawn;
    END IF;
  END check_amount;
BEGIN
  g_count := 0;
EXCEPTION
  WHEN OTHERS THEN
    NULL;
END account_pkg;)sql"},

    {"package body whose package text is not at hand", TUnitKind::PackageBody, "CACHE_PKG",
     R"sql(PACKAGE BODY cache_pkg IS
  PROCEDURE write(p_text VARCHAR2, p_level PLS_INTEGER DEFAULT c_info) IS
  BEGIN
    g_last := something_from_the_package(p_text);
  END;
  FUNCTION last_id RETURN NUMBER IS BEGIN RETURN g_last; END;
END;)sql"},

    {"row trigger with WHEN, :NEW and :OLD", TUnitKind::Trigger, "EMP_BIU",
     R"sql(TRIGGER emp_biu
  BEFORE INSERT OR UPDATE OF sal, deptno OR DELETE ON emp
  REFERENCING NEW AS new OLD AS old
  FOR EACH ROW
  WHEN (new.sal > 0 OR old.sal IS NULL)
DECLARE
  v_now DATE := SYSDATE;
BEGIN
  IF INSERTING THEN
    :new.empno := emp_seq.NEXTVAL;
  ELSIF UPDATING('SAL') THEN
    :new.sal := GREATEST(:new.sal, :old.sal);
  ELSIF DELETING THEN
    INSERT INTO orders (id, created) VALUES (:old.empno, v_now);
  END IF;
END;)sql"},

    {"statement trigger calling a procedure", TUnitKind::Trigger, "SECURE_EMP",
     R"sql(TRIGGER secure_emp
  BEFORE INSERT OR UPDATE OR DELETE ON app.emp
BEGIN
  audit_proc;
END secure_emp;)sql"},

    {"instead-of, schema and database triggers", TUnitKind::Trigger, "EMP_V_IOI",
     R"sql(TRIGGER emp_v_ioi INSTEAD OF INSERT ON emp_v FOR EACH ROW
BEGIN
  INSERT INTO emp (empno, ename) VALUES (:new.empno, :new.ename);
END;)sql"},

    {"DDL trigger on the schema", TUnitKind::Trigger, "NO_DROP",
     R"sql(TRIGGER no_drop BEFORE DROP OR TRUNCATE ON SCHEMA
BEGIN
  IF ora_dict_obj_type = 'TABLE' THEN
    raise_application_error(-20000, 'no ' || ora_sysevent || ' of ' || ora_dict_obj_name);
  END IF;
END;)sql"},

    {"logon trigger", TUnitKind::Trigger, "ON_LOGON", R"sql(TRIGGER on_logon AFTER LOGON ON DATABASE
BEGIN
  dbms_session.set_identifier(sys_context('USERENV', 'OS_USER'));
END;)sql"},

    {"CALL trigger", TUnitKind::Trigger, "EMP_CALL",
     "TRIGGER emp_call AFTER INSERT ON emp FOR EACH ROW CALL log_pkg.write(:new.ename)"},

    {"compound trigger", TUnitKind::Trigger, "EMP_COMPOUND", R"sql(TRIGGER emp_compound
FOR UPDATE OF sal ON emp
COMPOUND TRIGGER
  TYPE t_ids IS TABLE OF NUMBER;
  g_ids t_ids := t_ids();

  BEFORE STATEMENT IS
  BEGIN
    g_ids.DELETE;
  END BEFORE STATEMENT;

  AFTER EACH ROW IS
  BEGIN
    g_ids.EXTEND;
    g_ids(g_ids.LAST) := :new.empno;
  END AFTER EACH ROW;

  AFTER STATEMENT IS
  BEGIN
    FORALL i IN 1 .. g_ids.COUNT
      UPDATE orders SET status = 'X' WHERE id = g_ids(i);
  END AFTER STATEMENT;
END emp_compound;)sql"},

    {"object type with methods", TUnitKind::Type, "POINT_T",
     R"sql(TYPE point_t FORCE AUTHID DEFINER AS OBJECT (
  x NUMBER,
  y NUMBER,
  label VARCHAR2(30 BYTE),
  home address_t,
  next_point REF point_t,
  CONSTRUCTOR FUNCTION point_t(x NUMBER, y NUMBER) RETURN SELF AS RESULT,
  MEMBER FUNCTION distance(p_other point_t) RETURN NUMBER DETERMINISTIC,
  MEMBER PROCEDURE move(SELF IN OUT NOCOPY point_t, dx NUMBER, dy NUMBER),
  STATIC FUNCTION origin RETURN point_t,
  ORDER MEMBER FUNCTION compare(p_other point_t) RETURN INTEGER,
  PRAGMA RESTRICT_REFERENCES(distance, WNDS)
) NOT FINAL;)sql"},

    {"nested table type", TUnitKind::Type, "NAMES_T", "TYPE names_t AS TABLE OF VARCHAR2(4000);"},
    {"varray type without a semicolon", TUnitKind::Type, "PHONES_T",
     "TYPE phones_t\n  OID '82A4AF6A4CD2656DE034080020E0EE3D'\n  AS VARRAY(5) OF VARCHAR2(25)"},
    {"subtype", TUnitKind::Type, "SQUARE_T",
     "TYPE square_t UNDER shape_t (side NUMBER, OVERRIDING MEMBER FUNCTION area RETURN NUMBER);"},
    {"incomplete type", TUnitKind::Type, "LATER_T", "TYPE later_t;"},

    {"type body", TUnitKind::TypeBody, "SHAPE_T", R"sql(TYPE BODY shape_t AS
  CONSTRUCTOR FUNCTION shape_t(p_name VARCHAR2) RETURN SELF AS RESULT IS
  BEGIN
    SELF.name := p_name;
    sides := 0;
    RETURN;
  END;
  MEMBER FUNCTION area RETURN NUMBER IS
  BEGIN
    RETURN 0;
  END area;
  MEMBER PROCEDURE rename(p_name IN VARCHAR2) IS
  BEGIN
    name := p_name;
  END;
  STATIC FUNCTION unit_square RETURN shape_t IS
  BEGIN
    RETURN NEW shape_t('square');
  END;
  MAP MEMBER FUNCTION sort_key RETURN NUMBER IS
  BEGIN
    RETURN sides;
  END;
END;)sql"},

    {"library", TUnitKind::Library, "EXT_LIB", "LIBRARY ext_lib AS '/usr/lib/libext.so';"},
    {"function written in Java", TUnitKind::Function, "JAVA_LEN",
     "FUNCTION java_len(s VARCHAR2) RETURN NUMBER\nAS LANGUAGE JAVA NAME "
     "'Util.len(java.lang.String) "
     "return int';"},

    {"conditional compilation", TUnitKind::Procedure, "CC", R"sql(PROCEDURE cc IS
BEGIN
  $IF DBMS_DB_VERSION.VER_LE_10_2 $THEN
    this is not PL/SQL at all
  $ELSIF $$debug_flag $THEN
    undeclared_debug_proc;
  $ELSE
    dbms_output.put_line($$PLSQL_UNIT || ' at ' || $$PLSQL_LINE);
  $END
  $IF DBMS_DB_VERSION.VERSION >= 12 AND NOT FALSE $THEN
    NULL;
  $END
END;)sql"},

    {"names in quotes, mixed case, Windows-1251 text", TUnitKind::Procedure, "P",
     "procedure P is\n"
     "  -- \xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9 /* \xED\xE5 \xE7\xE4\xE5\xF1\xFC */\n"
     "  \"Mixed Name\" varchar2(100) := '\xD1\xF2\xF0\xEE\xEA\xE0 ''\xF1'' "
     "\xEA\xE0\xE2\xFB\xF7\xEA\xE0\xEC\xE8';\n"
     "  \xF1\xF3\xEC\xEC\xE0 number;\n"
     "begin\n"
     "  /* \xEA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9\n     \xED\xE0 \xE4\xE2\xF5 "
     "\xF1\xF2\xF0\xEE\xEA\xE0\xF5 */\n"
     "  \xF1\xF3\xEC\xEC\xE0 := length(\"Mixed Name\");\n"
     "  insert into \"EMP\" (ename) values (\"Mixed Name\");\n"
     "end \"P\";"},

    {"collections, their methods and DBMS_OUTPUT.GET_LINES", TUnitKind::Procedure, "DRAIN",
     R"sql(PROCEDURE drain(p_names IN OUT NOCOPY account_pkg.t_balances) IS
  TYPE t_by_name IS TABLE OF NUMBER INDEX BY VARCHAR2(30);
  TYPE t_list IS TABLE OF VARCHAR2(100) NOT NULL;
  TYPE t_top IS VARYING ARRAY(3) OF emp.ename%TYPE;
  v_by_name t_by_name;
  v_list t_list := t_list('a', 'b');
  v_top t_top := t_top();
  v_lines dbms_output.chararr;
  v_more dbmsoutput_linesarray;
  n INTEGER := 10;
BEGIN
  dbms_output.get_lines(v_lines, n);
  dbms_output.get_lines(lines => v_more, numlines => n);
  v_by_name('x') := v_list.COUNT + v_lines.COUNT;
  v_list.EXTEND(2, 1);
  v_list.TRIM;
  v_list.DELETE(1, 2);
  v_top.EXTEND;
  v_top(v_top.LAST) := 'KING';
  IF v_list.EXISTS(3) AND v_top.LIMIT > v_top.COUNT THEN
    FOR i IN v_list.FIRST .. v_list.LAST LOOP
      INSERT INTO emp (ename) VALUES (v_list(i));
    END LOOP;
  END IF;
  p_names.DELETE;
END;)sql"},

    {"schema objects through synonyms and other schemas", TUnitKind::Procedure, "REACH",
     R"sql(PROCEDURE reach IS
  v_job hr.jobs%ROWTYPE;
  v_title hr.jobs.title%TYPE;
BEGIN
  SELECT * INTO v_job FROM hr.jobs WHERE ROWNUM = 1;
  SELECT value INTO v_title FROM pub_config WHERE name = 'x';
  DELETE FROM emp_syn;
  SELECT COUNT(*) INTO v_title FROM user_objects, dual;
  hr.job_pkg.refresh;
  app.log_pkg.write('x');
END;)sql"},
};

std::string CaseName(const ::testing::TestParamInfo<TUnitCase>& info) {
    std::string name;
    for (const char* c = info.param.Title; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

class ValidUnitTest : public ::testing::TestWithParam<TUnitCase> {};

TEST_P(ValidUnitTest, CompilesWithoutErrors) {
    const TUnitCase& unit = GetParam();
    const TUnitCheckResult result =
        CheckUnit(unit.Kind, "APP", unit.Name, Lines(unit.Source), Schema());
    EXPECT_TRUE(result.Errors.empty()) << unit.Title << ":\n" << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Units, ValidUnitTest, ::testing::ValuesIn(kValidUnits), CaseName);

// ------------------------------------------------------------------ broken units

struct TErrorCase {
    const char* Title;
    TUnitKind Kind;
    const char* Name;
    const char* Source;
    // A PLS-00103 text given only up to "following:" is compared on that first line.
    std::vector<TUnitError> Expected;
};

const char* const kExpectingStatementAfterStatements =
    "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following:\n"
    "\n"
    "   ( begin case declare end exception exit for goto if loop mod\n"
    "   null pragma raise return select update while with\n"
    "   <an identifier> <a double-quoted delimited-identifier>\n"
    "   <a bind variable> << continue close current delete fetch lock\n"
    "   insert open rollback savepoint set sql execute commit forall\n"
    "   merge pipe purge json_exists json_value json_query json_object\n"
    "   json_array";

const TErrorCase kBrokenUnits[] = {
    // Syntax: one PLS-00103 at the first token that does not fit.
    {"missing semicolon before END",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  x NUMBER;\nBEGIN\n  x := 1\nEND;",
     {{5, 1,
       "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:\n\n"
       "   * & = - + ; < / > at in is mod remainder not rem\n"
       "   <an exponent (**)> <> or != or ~= >= <= <> and or like like2\n"
       "   like4 likec between || multiset member submultiset\n"
       "The symbol \";\" was substituted for \"END\" to continue."}}},
    {"missing IS",
     TUnitKind::Procedure,
     "P1",
     "procedure p1\nbegin\n  dbms_output.put_line('Procedure 1');\nend;",
     {{2, 1,
       "PLS-00103: Encountered the symbol \"BEGIN\" when expecting one of the following:\n\n"
       "   ( ; is with default authid as cluster compress order using\n"
       "   compiled wrapped external deterministic parallel_enable\n"
       "   pipelined result_cache accessible rewrite\n"
       "The symbol \"is\" was substituted for \"BEGIN\" to continue."}}},
    {"missing END: the error sits on the last character",
     TUnitKind::Procedure,
     "P1",
     "procedure p1\nis\nbegin\n  dbms_output.put_line('Procedure 1');",
     {{4, 38, kExpectingStatementAfterStatements}}},
    {"missing semicolon after a declaration",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  v_name VARCHAR2\nBEGIN\n  NULL;\nEND;",
     {{3, 1,
       "PLS-00103: Encountered the symbol \"BEGIN\" when expecting one of the following:\n\n"
       "   := . ( @ % ; not null range default character\n"
       "The symbol \";\" was substituted for \"BEGIN\" to continue."}}},
    {"ELSEIF is no keyword",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  IF n > 1 THEN\n    NULL;\n  ELSEIF n < 1 THEN\n"
     "    NULL;\n  END IF;\nEND;",
     {{6, 10,
       "PLS-00103: Encountered the symbol \"N\" when expecting one of the following:\n\n"
       "   := . ( @ % ;"}}},
    {"END instead of END IF",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  IF TRUE THEN\n    NULL;\n  END;\nEND;",
     {{5, 6,
       "PLS-00103: Encountered the symbol \";\" when expecting one of the following:\n\n"
       "   if"}}},
    {"END LOOP missing its LOOP",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  LOOP\n    EXIT;\n  END;\nEND;",
     {{5, 6,
       "PLS-00103: Encountered the symbol \";\" when expecting one of the following:\n\n"
       "   loop"}}},
    {"a block without statements",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\nEND;",
     {{3, 1, "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:"}}},
    {"THEN missing",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  IF 1 = 1\n    NULL;\n  END IF;\nEND;",
     {{4, 5,
       "PLS-00103: Encountered the symbol \"NULL\" when expecting one of the following:\n\n"
       "   * & = - + < / > at in is mod remainder not rem then\n"
       "   <an exponent (**)> <> or != or ~= >= <= <> and or like like2\n"
       "   like4 likec between || multiset member submultiset"}}},
    {"a query is no PL/SQL expression",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  n := (SELECT 1 FROM dual);\nEND;",
     {{4, 9, "PLS-00103: Encountered the symbol \"SELECT\" when expecting one of the following:"}}},
    {"an item after the first subprogram body",
     TUnitKind::PackageBody,
     "ACCOUNT_PKG",
     "PACKAGE BODY account_pkg IS\n  PROCEDURE a IS BEGIN NULL; END;\n  g NUMBER;\nEND;",
     {{3, 3,
       "PLS-00103: Encountered the symbol \"G\" when expecting one of the following:\n\n"
       "   begin end function pragma procedure"}}},
    {"an SQL statement running into END",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM emp\nEND;",
     {{5, 1,
       "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:\n\n"
       "   , ; for group having intersect minus order start union where\n"
       "   connect"}}},
    {"unbalanced parenthesis in SQL",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  DELETE FROM emp WHERE empno IN (SELECT empno FROM dept;\nEND;",
     {{3, 57, "PLS-00103: Encountered the symbol \";\" when expecting one of the following:"}}},
    {"text after the unit",
     TUnitKind::Procedure,
     "INSERT_EMPLOYEE_PRC",
     "PROCEDURE insert_employee_prc IS\nBEGIN\n  NULL;\nEND;\n\nGRANT EXECUTE ON "
     "insert_employee_prc TO scott;",
     {{6, 1,
       "PLS-00103: Encountered the symbol \"GRANT\" when expecting one of the following:\n\n"
       "   end-of-file"}}},
    {"string left open",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  dbms_output.put_line('open\n  string);\nEND;",
     {{3, 24,
       "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the "
       "following:"}}},
    {"quoted identifier left open",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  \"open NUMBER;\nBEGIN\n  NULL;\nEND;",
     {{2, 3, "PLS-00112: end-of-line in quoted identifier"}}},
    {"identifier longer than 128 bytes",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  a123456789012345678901234567890123456789012345678901234567890123456"
     "78901234567890123456789012345678901234567890123456789012345678901 := 1;\nEND;",
     {{3, 3,
       "PLS-00114: identifier 'A123456789012345678901234567890123456789012345678901234567"
       "89012345678901234567890123456789012345678901234567890123456789012345678901' too "
       "long"}}},
    {"a syntax error before a name too long comes first",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  x := ;\n  "
     "a123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
     "890123456789012345678901234567890123456789012 := 1;\nEND;",
     {{3, 8, "PLS-00103: Encountered the symbol \";\" when expecting one of the following:"}}},
    {"selected $ERROR directive",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  $IF $$unset IS NULL $THEN\n    $ERROR 'set the flag' $END\n  $END\n"
     "  NULL;\nEND;",
     {{4, 5, "PLS-00179: $ERROR: set the flag"}}},

    // Names after END.
    {"END name of the unit",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  NULL;\nEND q;",
     {{4, 5, "PLS-00113: END identifier 'Q' must match 'P' at line 1, column 11"}}},
    {"END name of a nested subprogram",
     TUnitKind::PackageBody,
     "ACCOUNT_PKG",
     "PACKAGE BODY account_pkg IS\n  FUNCTION balance(p_id NUMBER) RETURN NUMBER IS\n  BEGIN\n"
     "    RETURN 0;\n  END balanse;\nEND account_pkg;",
     {{5, 7, "PLS-00113: END identifier 'BALANSE' must match 'BALANCE' at line 2, column 12"}}},

    // Objects that do not exist.
    {"table of a query",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM emp, nosuch WHERE 1 = 1;\n"
     "END;",
     {{4, 3, "PL/SQL: SQL Statement ignored"},
      {4, 36, "PL/SQL: ORA-00942: table or view does not exist"}}},
    {"tables of DML, joins and subqueries",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  INSERT INTO no_ins (a) VALUES (1);\n  UPDATE no_upd SET a = 1;\n"
     "  DELETE no_del;\n  MERGE INTO emp USING no_src s ON (1 = 1)\n"
     "    WHEN MATCHED THEN UPDATE SET sal = 1;\n"
     "  DELETE FROM emp WHERE empno IN (SELECT empno FROM dept JOIN no_join USING (deptno));\n"
     "END;",
     {{3, 3, "PL/SQL: SQL Statement ignored"},
      {3, 15, "PL/SQL: ORA-00942: table or view does not exist"},
      {4, 3, "PL/SQL: SQL Statement ignored"},
      {4, 10, "PL/SQL: ORA-00942: table or view does not exist"},
      {5, 3, "PL/SQL: SQL Statement ignored"},
      {5, 10, "PL/SQL: ORA-00942: table or view does not exist"},
      {6, 3, "PL/SQL: SQL Statement ignored"},
      {6, 24, "PL/SQL: ORA-00942: table or view does not exist"},
      {8, 3, "PL/SQL: SQL Statement ignored"},
      {8, 63, "PL/SQL: ORA-00942: table or view does not exist"}}},
    {"table of a cursor and of a cursor FOR loop",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  CURSOR c IS SELECT * FROM no_cur;\nBEGIN\n"
     "  FOR r IN (SELECT * FROM hr.no_loop) LOOP\n    NULL;\n  END LOOP;\nEND;",
     {{2, 15, "PL/SQL: SQL Statement ignored"},
      {2, 29, "PL/SQL: ORA-00942: table or view does not exist"},
      {4, 13, "PL/SQL: SQL Statement ignored"},
      {4, 27, "PL/SQL: ORA-00942: table or view does not exist"}}},
    {"sequences",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  INSERT INTO emp (empno) VALUES (no_seq.NEXTVAL);\n"
     "  n := no_seq.CURRVAL;\nEND;",
     {{4, 3, "PL/SQL: SQL Statement ignored"},
      {4, 35, "PL/SQL: ORA-02289: sequence does not exist"},
      {5, 3, "PL/SQL: Statement ignored"},
      {5, 8, "PLS-00201: identifier 'NO_SEQ.CURRVAL' must be declared"}}},
    {"calls and names",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  no_pkg.run(1);\n  hr.no_pkg.run;\n  v_total := 1;\n"
     "  IF no_function(2) > 0 THEN\n    RAISE no_exception;\n  END IF;\nEND;",
     {{3, 3, "PL/SQL: Statement ignored"},
      {3, 3, "PLS-00201: identifier 'NO_PKG.RUN' must be declared"},
      {4, 3, "PL/SQL: Statement ignored"},
      {4, 3, "PLS-00201: identifier 'HR.NO_PKG' must be declared"},
      {5, 3, "PL/SQL: Statement ignored"},
      {5, 3, "PLS-00201: identifier 'V_TOTAL' must be declared"},
      {6, 3, "PL/SQL: Statement ignored"},
      {6, 6, "PLS-00201: identifier 'NO_FUNCTION' must be declared"},
      {7, 5, "PL/SQL: Statement ignored"},
      {7, 11, "PLS-00201: identifier 'NO_EXCEPTION' must be declared"}}},
    {"the first unknown name of a statement only",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  a := b + c;\nEND;",
     {{3, 3, "PL/SQL: Statement ignored"}, {3, 3, "PLS-00201: identifier 'A' must be declared"}}},
    {"a loop index lives in its loop",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  FOR i IN 1 .. 3 LOOP\n    n := i;\n  END LOOP;\n"
     "  n := i;\nEND;",
     {{7, 3, "PL/SQL: Statement ignored"}, {7, 8, "PLS-00201: identifier 'I' must be declared"}}},
    {"types of declarations",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  a no_tab.col%TYPE;\n  b no_tab%ROWTYPE;\n  c no_type_t;\n"
     "  TYPE t IS TABLE OF no_elem_t;\nBEGIN\n  NULL;\nEND;",
     {{2, 3, "PL/SQL: Item ignored"},
      {2, 5, "PLS-00201: identifier 'NO_TAB.COL' must be declared"},
      {3, 3, "PL/SQL: Item ignored"},
      {3, 5, "PLS-00201: identifier 'NO_TAB' must be declared"},
      {4, 3, "PL/SQL: Item ignored"},
      {4, 5, "PLS-00201: identifier 'NO_TYPE_T' must be declared"},
      {5, 8, "PL/SQL: Item ignored"},
      {5, 22, "PLS-00201: identifier 'NO_ELEM_T' must be declared"}}},
    {"type of a parameter of a standalone procedure",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p(p_sal no_tab.sal%TYPE) IS\nBEGIN\n  NULL;\nEND;",
     {{0, 0, "PL/SQL: Compilation unit analysis terminated"},
      {1, 19, "PLS-00201: identifier 'NO_TAB.SAL' must be declared"}}},
    {"type of a parameter in a package",
     TUnitKind::Package,
     "TOOLS",
     "PACKAGE tools IS\n  PROCEDURE run(p_row no_tab%ROWTYPE);\n  FUNCTION ok RETURN BOOLEAN;\n"
     "END;",
     {{2, 3, "PL/SQL: Declaration ignored"},
      {2, 23, "PLS-00201: identifier 'NO_TAB' must be declared"}}},
    {"an unknown exception in a handler",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\nBEGIN\n  NULL;\nEXCEPTION\n  WHEN no_such_error THEN\n    NULL;\nEND;",
     {{5, 8, "PLS-00201: identifier 'NO_SUCH_ERROR' must be declared"}}},

    // Declarations that need more.
    {"constant and NOT NULL without a value",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  c CONSTANT NUMBER;\n  v NUMBER NOT NULL;\nBEGIN\n  NULL;\nEND;",
     {{2, 3,
       "PLS-00322: declaration of a constant 'C' must contain an initialization "
       "assignment"},
      {3, 3, "PLS-00218: a variable declared NOT NULL must have an initialization assignment"}}},
    {"forward declaration without its body",
     TUnitKind::Procedure,
     "P",
     "PROCEDURE p IS\n  PROCEDURE later(n NUMBER);\nBEGIN\n  later(1);\nEND;",
     {{2, 13,
       "PLS-00328: A subprogram body must be defined for the forward declaration of "
       "LATER."}}},

    // Bodies and the packages and types they implement.
    {"package body without its package",
     TUnitKind::PackageBody,
     "NO_PKG",
     "PACKAGE BODY no_pkg IS\nEND;",
     {{0, 0, "PL/SQL: Compilation unit analysis terminated"},
      {1, 14, "PLS-00304: cannot compile body of 'NO_PKG' without its header"}}},
    {"package body missing what its package declares",
     TUnitKind::PackageBody,
     "ACCOUNT_PKG",
     "PACKAGE BODY account_pkg IS\n"
     "  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER) IS BEGIN NULL; END;\n"
     "  FUNCTION balance(p_id NUMBER, p_extra NUMBER) RETURN NUMBER IS BEGIN RETURN 0; END;\n"
     "END;",
     // Positions in the package's text.
     {{6, 10,
       "PLS-00323: subprogram or cursor 'C_RICH' is declared in a package header "
       "and must be defined in the package body"},
      {8, 13,
       "PLS-00323: subprogram or cursor 'DEPOSIT' is declared in a package "
       "header and must be defined in the package body"},
      {9, 12,
       "PLS-00323: subprogram or cursor 'BALANCE' is declared in a package "
       "header and must be defined in the package body"}}},
    {"type body without its type",
     TUnitKind::TypeBody,
     "NO_T",
     "TYPE BODY no_t AS\n  MEMBER FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\nEND;",
     {{0, 0, "PL/SQL: Compilation unit analysis terminated"},
      {1, 11, "PLS-00304: cannot compile body of 'NO_T' without its header"}}},
    {"type body out of step with its type",
     TUnitKind::TypeBody,
     "SHAPE_T",
     "TYPE BODY shape_t AS\n"
     "  CONSTRUCTOR FUNCTION shape_t(p_name VARCHAR2) RETURN SELF AS RESULT IS\n"
     "  BEGIN RETURN; END;\n"
     "  MEMBER FUNCTION area RETURN NUMBER IS BEGIN RETURN 0; END;\n"
     "  MEMBER PROCEDURE rename(p_name IN VARCHAR2) IS BEGIN NULL; END;\n"
     "  STATIC FUNCTION unit_square RETURN shape_t IS BEGIN RETURN NULL; END;\n"
     "  MEMBER FUNCTION perimeter RETURN NUMBER IS BEGIN RETURN 0; END;\n"
     "END;",
     // PLS-00539 at the method's place in the type's text.
     {{7, 19,
       "PLS-00538: subprogram or cursor 'PERIMETER' is not declared in an object type "
       "header"},
      {8, 23,
       "PLS-00539: subprogram 'SORT_KEY' is declared in an object type header and "
       "must be defined in the object type body"}}},
    {"attribute of an unknown type",
     TUnitKind::Type,
     "BOX_T",
     "TYPE box_t AS OBJECT (\n  width NUMBER,\n  content no_such_t\n);",
     {{0, 0, "PL/SQL: Compilation unit analysis terminated"},
      {3, 11, "PLS-00201: identifier 'NO_SUCH_T' must be declared"}}},
    {"trigger on a table that does not exist",
     TUnitKind::Trigger,
     "T",
     "TRIGGER t BEFORE INSERT ON no_tab FOR EACH ROW\nBEGIN\n  :new.id := 1;\nEND;",
     {{1, 28, "ORA-00942: table or view does not exist"}}},
};

bool SameText(const std::string& expected, const std::string& actual) {
    const std::string firstLineOnly = "following:";
    if (expected.size() >= firstLineOnly.size() &&
        expected.compare(expected.size() - firstLineOnly.size(), firstLineOnly.size(),
                         firstLineOnly) == 0) {
        return actual.substr(0, actual.find('\n')) == expected;
    }
    return expected == actual;
}

class BrokenUnitTest : public ::testing::TestWithParam<TErrorCase> {};

std::string ErrorCaseName(const ::testing::TestParamInfo<TErrorCase>& info) {
    std::string name;
    for (const char* c = info.param.Title; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

TEST_P(BrokenUnitTest, ReportsOraclesErrors) {
    const TErrorCase& unit = GetParam();
    const TUnitCheckResult result =
        CheckUnit(unit.Kind, "APP", unit.Name, Lines(unit.Source), Schema());
    bool same = result.Errors.size() == unit.Expected.size();
    for (std::size_t i = 0; same && i < unit.Expected.size(); ++i) {
        same = result.Errors[i].Line == unit.Expected[i].Line &&
               result.Errors[i].Position == unit.Expected[i].Position &&
               SameText(unit.Expected[i].Text, result.Errors[i].Text);
    }
    EXPECT_TRUE(same) << unit.Title << ", got:\n" << Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Units, BrokenUnitTest, ::testing::ValuesIn(kBrokenUnits), ErrorCaseName);

// ------------------------------------------------------------------ dependencies

std::vector<std::string> ReferenceNames(const TUnitCheckResult& result) {
    std::vector<std::string> names;
    for (const TUnitReference& reference : result.References) {
        names.push_back(reference.Owner.empty() ? reference.Name
                                                : reference.Owner + "." + reference.Name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct TReferenceCase {
    const char* Title;
    TUnitKind Kind;
    const char* Name;
    const char* Source;
    std::vector<std::string> Expected;
};

const TReferenceCase kReferenceCases[] = {
    {"objects a procedure uses, as it names them",
     TUnitKind::Procedure,
     "P",
     R"sql(PROCEDURE p IS
  v_sal  emp.sal%TYPE;
  v_home address_t;
  v_job  hr.jobs%ROWTYPE;
  n      NUMBER;
BEGIN
  SELECT COUNT(*) INTO n FROM emp_v v WHERE get_rate(v.empno) > 1;
  n := emp_seq.NEXTVAL;
  log_pkg.write('x');
  SELECT value INTO v_sal FROM pub_config;
  dbms_output.put_line(NVL(TO_CHAR(n), 'none'));
  FOR r IN (SELECT * FROM dual) LOOP
    NULL;
  END LOOP;
END;)sql",
     {"ADDRESS_T", "EMP", "EMP_SEQ", "EMP_V", "GET_RATE", "HR.JOBS", "LOG_PKG", "PUB_CONFIG"}},
    {"a package body depends on its package",
     TUnitKind::PackageBody,
     "ACCOUNT_PKG",
     R"sql(PACKAGE BODY account_pkg AS
  CURSOR c_rich RETURN emp%ROWTYPE IS SELECT * FROM emp_syn;
  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER) IS BEGIN audit_proc; END;
  PROCEDURE deposit(p_id IN NUMBER, p_amount IN NUMBER, p_note IN VARCHAR2) IS BEGIN NULL; END;
  FUNCTION balance(p_id NUMBER) RETURN NUMBER IS BEGIN RETURN 0; END;
END;)sql",
     {"ACCOUNT_PKG", "AUDIT_PROC", "EMP", "EMP_SYN"}},
    {"a trigger depends on its table",
     TUnitKind::Trigger,
     "T",
     "TRIGGER t AFTER DELETE ON hr.jobs BEGIN NULL; END;",
     {"HR.JOBS"}},
    {"a type depends on the types it is made of",
     TUnitKind::Type,
     "PEOPLE_T",
     "TYPE people_t AS TABLE OF address_t;",
     {"ADDRESS_T"}},
    {"a subtype depends on its supertype",
     TUnitKind::Type,
     "CIRCLE_T",
     "TYPE circle_t UNDER shape_t (radius NUMBER);",
     {"SHAPE_T"}},
    {"locals and built-ins are no objects",
     TUnitKind::Function,
     "F",
     R"sql(FUNCTION f(emp NUMBER) RETURN NUMBER IS
  log_pkg NUMBER := emp;
BEGIN
  RETURN f(log_pkg) + SQLCODE + LENGTH(USER) + SYSDATE - SYSDATE;
END;)sql",
     {}},
};

class ReferenceTest : public ::testing::TestWithParam<TReferenceCase> {};

TEST_P(ReferenceTest, ListsTheSchemaObjectsTheUnitUses) {
    const TReferenceCase& unit = GetParam();
    const TUnitCheckResult result =
        CheckUnit(unit.Kind, "APP", unit.Name, Lines(unit.Source), Schema());
    EXPECT_TRUE(result.Errors.empty()) << Describe(result);
    EXPECT_EQ(ReferenceNames(result), unit.Expected) << unit.Title;
}

std::string ReferenceCaseName(const ::testing::TestParamInfo<TReferenceCase>& info) {
    std::string name;
    for (const char* c = info.param.Title; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Units, ReferenceTest, ::testing::ValuesIn(kReferenceCases),
                         ReferenceCaseName);

// ------------------------------------------------------------------ the lookup

// Records what the checker asks.
class TRecordingCatalog : public TTestCatalog {
public:
    std::string ObjectType(const std::string& owner, const std::string& name) const override {
        asked.push_back(owner + "." + name);
        return TTestCatalog::ObjectType(owner, name);
    }
    std::vector<std::string> Source(const std::string& owner, const std::string& name,
                                    const std::string& type) const override {
        asked.push_back(type + " " + owner + "." + name);
        return TTestCatalog::Source(owner, name, type);
    }
    mutable std::vector<std::string> asked;
};

TEST(UnitCheckerLookupTest, AsksForUnqualifiedNamesInTheOwnersSchemaThenAsPublic) {
    TRecordingCatalog catalog;
    catalog.Add("APP", "EMP", "TABLE").Add("PUBLIC", "PUB_CONFIG", "SYNONYM");
    const TUnitCheckResult result = CheckUnit(
        TUnitKind::Procedure, "APP", "P",
        Lines("PROCEDURE p IS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM emp, pub_config;\n"
              "  SELECT COUNT(*) INTO n FROM emp;\n  hr.x.run;\nEND;"),
        catalog);
    EXPECT_EQ(catalog.asked,
              (std::vector<std::string>{"APP.EMP", "APP.PUB_CONFIG", "PUBLIC.PUB_CONFIG", "APP.HR",
                                        "PUBLIC.HR", "HR.X"}));
    EXPECT_EQ(ReferenceNames(result), (std::vector<std::string>{"EMP", "PUB_CONFIG"}));
}

TEST(UnitCheckerLookupTest, BodiesAskForTheTextOfWhatTheyImplement) {
    TRecordingCatalog catalog;
    catalog.Add("APP", "PKG", "PACKAGE").Add("APP", "OBJ_T", "TYPE");
    CheckUnit(TUnitKind::PackageBody, "APP", "PKG", Lines("PACKAGE BODY pkg IS\nEND;"), catalog);
    CheckUnit(TUnitKind::TypeBody, "APP", "OBJ_T",
              Lines("TYPE BODY obj_t IS\n  MEMBER PROCEDURE m IS BEGIN NULL; END;\nEND;"), catalog);
    EXPECT_EQ(catalog.asked, (std::vector<std::string>{"APP.PKG", "PACKAGE APP.PKG", "APP.OBJ_T",
                                                       "TYPE APP.OBJ_T"}));
}

// Where the checker cannot know, it says nothing: a false error would make a
// good unit INVALID.
TEST(UnitCheckerLookupTest, LeavesWhatItCannotSeeAlone) {
    const TUnitCheckResult result =
        CheckUnit(TUnitKind::Procedure, "APP", "P", Lines(R"sql(PROCEDURE p IS
  n NUMBER;
BEGIN
  SELECT COUNT(*) INTO n FROM sys.obj$, v$session, all_objects, dba_users;
  SELECT COUNT(*) INTO n FROM remote_tab@remote_db;
  n := remote_fn@remote_db(1);
  n := utl_raw.length(NULL) + dbms_random.value + apex_util.get_session_state('X');
  ctxsys.ctx_ddl.sync_index('IDX');
END;)sql"),
                  Schema());
    EXPECT_TRUE(result.Errors.empty()) << Describe(result);
    EXPECT_TRUE(result.References.empty());
}

class TFailingCatalog : public TObjectLookup {
public:
    std::string ObjectType(const std::string&, const std::string&) const override {
        throw std::runtime_error("database is locked");
    }
};

TEST(UnitCheckerLookupTest, AFailingLookupBecomesAnErrorOfTheUnit) {
    const TUnitCheckResult result =
        CheckUnit(TUnitKind::Procedure, "APP", "P",
                  Lines("PROCEDURE p IS\nBEGIN\n  DELETE FROM emp;\nEND;"), TFailingCatalog());
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_EQ(result.Errors[0].Text, "PLS-00801: internal error [database is locked]");
}

// ------------------------------------------------------------------ any input at all

// What must hold for whatever text: errors in order, each inside the text or
// at 0/0, and a broken unit never without an error.
void ExpectSane(const TUnitCheckResult& result, std::size_t lineCount, const std::string& what) {
    for (std::size_t i = 0; i < result.Errors.size(); ++i) {
        const TUnitError& error = result.Errors[i];
        EXPECT_FALSE(error.Text.empty()) << what;
        EXPECT_TRUE((error.Line == 0 && error.Position == 0) ||
                    (error.Line >= 1 && static_cast<std::size_t>(error.Line) <= lineCount &&
                     error.Position >= 1))
            << what << ": " << error.Line << "/" << error.Position;
        if (i > 0) {
            const TUnitError& previous = result.Errors[i - 1];
            EXPECT_TRUE(previous.Line < error.Line ||
                        (previous.Line == error.Line && previous.Position <= error.Position))
                << what;
        }
    }
}

class CutUnitTest : public ::testing::TestWithParam<TUnitCase> {};

TEST_P(CutUnitTest, EveryCutIsReportedNotThrown) {
    const TUnitCase& unit = GetParam();
    const std::string source = unit.Source;
    const TTestCatalog catalog = Schema();
    // A unit that closes with END [name]; is incomplete without that END.
    std::smatch finalEnd;
    const bool closesWithEnd =
        std::regex_search(source, finalEnd, std::regex(R"((END|end)( "?\w+"?)?;$)"));
    const std::size_t lastEnd = closesWithEnd ? finalEnd.position(0) : 0;
    for (std::size_t cut = 0; cut < source.size(); cut += 5) {
        const std::vector<std::string> lines = Lines(source.substr(0, cut));
        const TUnitCheckResult result = CheckUnit(unit.Kind, "APP", unit.Name, lines, catalog);
        ExpectSane(result, std::max<std::size_t>(lines.size(), 1), unit.Title);
        if (closesWithEnd && cut <= lastEnd) {
            EXPECT_FALSE(result.Errors.empty()) << unit.Title << " cut at " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CutUnitTest, ::testing::ValuesIn(kValidUnits), CaseName);

TEST(GarbageTest, MangledUnitsAreReportedNotThrown) {
    std::mt19937 random(20240611);
    const TTestCatalog catalog = Schema();
    const std::string alphabet =
        std::string("();:=.,'\"%@<>|*-+/$&\n\t abcXYZ019") + '\0' + "\xC0\xFF\x98";
    for (const TUnitCase& unit : kValidUnits) {
        for (int round = 0; round < 40; ++round) {
            std::string source = unit.Source;
            for (int edit = 0; edit < 4 && !source.empty(); ++edit) {
                const std::size_t at = random() % source.size();
                const std::size_t length = 1 + random() % 12;
                switch (random() % 3) {
                    case 0:
                        source.erase(at, length);
                        break;
                    case 1:
                        source.insert(at, source.substr(random() % source.size(), length));
                        break;
                    default:
                        source.insert(at, 1, alphabet[random() % alphabet.size()]);
                        break;
                }
            }
            const std::vector<std::string> lines = Lines(source);
            ExpectSane(CheckUnit(unit.Kind, "APP", unit.Name, lines, catalog),
                       std::max<std::size_t>(lines.size(), 1), unit.Title);
        }
    }
}

TEST(GarbageTest, NestingBeyondReasonIsRefused) {
    auto repeat = [](const std::string& text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i) {
            result += text;
        }
        return result;
    };
    const std::string prefix = "PROCEDURE p IS\n  x NUMBER;\nBEGIN\n";
    const std::vector<std::string> sources = {
        prefix + "  x := " + repeat("(", 50000) + "1" + repeat(")", 50000) + ";\nEND;",
        prefix + "  x := 1" + repeat(" + 1", 50000) + ";\nEND;",
        prefix + "  x := " + repeat("- ", 50000) + "1;\nEND;",
        prefix + "  IF " + repeat("NOT ", 50000) + "TRUE THEN NULL; END IF;\nEND;",
        prefix + repeat("  IF TRUE THEN\n", 5000) + "NULL;\n" + repeat("END IF;\n", 5000) + "END;",
        prefix + repeat("BEGIN ", 5000) + "NULL; " + repeat("END; ", 5000) + "\nEND;",
        prefix + "  SELECT 1 INTO x FROM " + repeat("(SELECT 1 FROM ", 5000) + "dual" +
            repeat(")", 5000) + ";\nEND;",
        prefix + "  x := f" + repeat("(f", 50000) + repeat(")", 50000) + ";\nEND;",
        prefix + repeat("$IF TRUE $THEN ", 5000) + "NULL;" + repeat(" $END", 5000) + "\nEND;",
    };
    for (const std::string& source : sources) {
        const TUnitCheckResult result =
            CheckUnit(TUnitKind::Procedure, "APP", "P", Lines(source), Schema());
        ASSERT_EQ(result.Errors.size(), 1u) << source.substr(0, 80);
        EXPECT_EQ(result.Errors[0].Text.rfind("PLS-00123: program too large (", 0), 0u)
            << result.Errors[0].Text;
    }
}

}  // namespace
}  // namespace quillmark::sandbox::plsql
