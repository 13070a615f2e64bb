// The tree the parser builds: what the interpreter of PL/SQL will walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlParser.h"
#include "tests/plsql/TestCatalog.h"

namespace quillmark::sandbox::plsql {
namespace {

using testing::Lines;

TPlSqlUnit Block(const std::string& source) {
    std::vector<TPlSqlDiagnostic> diagnostics;
    TPlSqlUnit unit = ParsePlSqlBlock(Lines(source), diagnostics);
    EXPECT_TRUE(diagnostics.empty());
    return unit;
}

TPlSqlUnit Unit(TUnitKind kind, const std::string& source) {
    std::vector<TPlSqlDiagnostic> diagnostics;
    TPlSqlUnit unit = ParsePlSqlUnit(kind, Lines(source), diagnostics);
    EXPECT_TRUE(diagnostics.empty());
    return unit;
}

std::string Render(const TPlSqlExpr* expr);

std::string RenderArguments(const std::vector<TArgument>& arguments) {
    std::string text = "(";
    for (const TArgument& argument : arguments) {
        if (text.size() > 1) {
            text += ", ";
        }
        if (!argument.Name.empty()) {
            text += argument.Name + "=>";
        }
        if (argument.Choice) {
            text += Render(argument.Choice.get()) + "=>";
        }
        text += Render(argument.Value.get());
    }
    return text + ")";
}

std::string RenderParts(const std::vector<TNamePart>& parts) {
    std::string text;
    for (const TNamePart& part : parts) {
        switch (part.Kind) {
            case TNamePart::TKind::Identifier:
                text += (text.empty() ? "" : ".") + part.Name;
                break;
            case TNamePart::TKind::Call:
                text += RenderArguments(part.Arguments);
                break;
            case TNamePart::TKind::Attribute:
                text += "%" + part.Name;
                break;
            case TNamePart::TKind::DbLink:
                text += "@" + part.Name;
                break;
        }
    }
    return text;
}

// Operators as (op operands...), names and literals as written.
std::string Render(const TPlSqlExpr* expr) {
    if (expr == nullptr) {
        return "-";
    }
    std::string operands;
    for (const TExprPtr& operand : expr->Operands) {
        operands += " " + Render(operand.get());
    }
    const std::string negated = expr->Negated ? "NOT " : "";
    switch (expr->Kind) {
        case TExprKind::Number:
        case TExprKind::Keyword:
            return expr->Value;
        case TExprKind::String:
            return "'" + expr->Value + "'";
        case TExprKind::Null:
            return "NULL";
        case TExprKind::Boolean:
            return expr->Value;
        case TExprKind::TypedLiteral:
            return expr->Op + " '" + expr->Value + "'";
        case TExprKind::Name:
            return RenderParts(expr->Parts);
        case TExprKind::Bind:
            return ":" + expr->Value + (expr->Parts.empty() ? "" : "." + RenderParts(expr->Parts));
        case TExprKind::Inquiry:
            return "$$" + expr->Value;
        case TExprKind::Unary:
        case TExprKind::Binary:
        case TExprKind::Like:
        case TExprKind::Predicate:
            return "(" + negated + expr->Op + operands + ")";
        case TExprKind::IsNull:
            return "(IS " + negated + "NULL" + operands + ")";
        case TExprKind::Between:
            return "(" + negated + "BETWEEN" + operands + ")";
        case TExprKind::In:
            return "(" + negated + "IN" + operands + ")";
        case TExprKind::IsOfType:
            return "(IS OF" + operands + ")";
        case TExprKind::Case: {
            std::string text = "(CASE" + operands;
            for (const TCaseBranch& branch : expr->Branches) {
                text += " [" + Render(branch.When.get()) + " " + Render(branch.Then.get()) + "]";
            }
            return text + " " + Render(expr->Else.get()) + ")";
        }
        case TExprKind::New:
            return "(NEW " + expr->Type.Name.back().Name + RenderArguments(expr->Arguments) + ")" +
                   (expr->Parts.empty() ? "" : "." + RenderParts(expr->Parts));
        case TExprKind::Cast:
            return "(" + expr->Op + operands + " AS " + expr->Type.Name[0].Name + ")" +
                   (expr->Parts.empty() ? "" : "." + RenderParts(expr->Parts));
    }
    return "?";
}

struct TExpressionCase {
    const char* Source;
    const char* Tree;
};

const TExpressionCase kExpressions[] = {
    // Precedence: ** over unary minus over * / MOD over + - || over comparisons
    // over NOT over AND over OR.
    {"a + b * c ** 2 - -d", "(- (+ A (* B (** C 2))) (- D))"},
    {"-2 ** 2", "(- (** 2 2))"},
    {"a || b + c", "(+ (|| A B) C)"},
    {"a MOD 3 * b", "(* (MOD A 3) B)"},
    {"a OR b AND NOT c = d", "(OR A (AND B (NOT (= C D))))"},
    {"x BETWEEN 1 AND 2 AND y", "(AND (BETWEEN X 1 2) Y)"},
    {"x != 1 OR x ~= 2 OR x ^= 3", "(OR (OR (<> X 1) (<> X 2)) (<> X 3))"},
    {"x NOT IN (1, 2) AND y IN (3)", "(AND (NOT IN X 1 2) (IN Y 3))"},
    {"s NOT LIKE 'a%' ESCAPE '\\' OR t IS NOT NULL", "(OR (NOT LIKE S 'a%' '\\') (IS NOT NULL T))"},
    {"v IS EMPTY OR 3 MEMBER OF v OR v IS A SET",
     "(OR (OR (IS EMPTY V) (MEMBER OF 3 V)) (IS A SET V))"},
    {"v MULTISET UNION DISTINCT w", "(MULTISET UNION DISTINCT V W)"},
    // Names, calls, attributes.
    {"pkg.f(1, p_x => 2).field(3)", "PKG.F(1, P_X=>2).FIELD(3)"},
    {"c%ROWCOUNT + SQL%BULK_ROWCOUNT(i)", "(+ C%ROWCOUNT SQL%BULK_ROWCOUNT(I))"},
    {"t(1 => 'a', OTHERS => 'b')", "T(1=>'a', OTHERS=>'b')"},
    {"f@remote(1)", "F@REMOTE(1)"},
    {":new.sal * 2", "(* :NEW.SAL 2)"},
    {"\"Mixed\".\"x\"", "Mixed.x"},
    // Literals and special forms.
    {"DATE '2020-01-31' + INTERVAL '5' DAY", "(+ DATE '2020-01-31' INTERVAL DAY '5')"},
    {"INTERVAL '1-2' YEAR TO MONTH", "INTERVAL YEAR TO MONTH '1-2'"},
    {"$$PLSQL_LINE", "$$PLSQL_LINE"},
    {"CASE WHEN a > 1 THEN 'x' WHEN b THEN 'y' END", "(CASE [(> A 1) 'x'] [B 'y'] -)"},
    {"CASE k WHEN 1 THEN 2 ELSE 3 END", "(CASE K [1 2] 3)"},
    {"CAST(x AS NUMBER) + TREAT(o AS shape_t).area",
     "(+ (CAST X AS NUMBER) (TREAT O AS SHAPE_T).AREA)"},
    {"NEW point_t(1, 2)", "(NEW POINT_T(1, 2))"},
    {"NEW point_t(1, 2).distance(p)", "(NEW POINT_T(1, 2)).DISTANCE(P)"},
    {"EXTRACT(YEAR FROM d) + LENGTH(TRIM(LEADING '0' FROM s))",
     "(+ EXTRACT(YEAR, FROM=>D) LENGTH(TRIM(LEADING, '0', FROM=>S)))"},
    {"TRIM('0' FROM s) || TRIM(s)", "(|| TRIM('0', FROM=>S) TRIM(S))"},
    {"o IS OF (ONLY shape_t)", "(IS OF O)"},
};

class ExpressionTest : public ::testing::TestWithParam<TExpressionCase> {};

TEST_P(ExpressionTest, Tree) {
    const TPlSqlUnit unit = Block(std::string("BEGIN x := ") + GetParam().Source + "; END;");
    const TPlSqlStatement& assignment = *unit.Block->Statements.at(0);
    ASSERT_EQ(assignment.Kind, TStatementKind::Assignment);
    EXPECT_EQ(Render(assignment.Value.get()), GetParam().Tree) << GetParam().Source;
}

INSTANTIATE_TEST_SUITE_P(Expressions, ExpressionTest, ::testing::ValuesIn(kExpressions));

std::string TokenText(const TPlSqlUnit& unit, std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        text += (text.empty() ? "" : " ") + unit.Tokens[i].Text;
    }
    return text;
}

std::string Names(const std::vector<TSqlObjectRef>& objects) {
    std::string text;
    for (const TSqlObjectRef& object : objects) {
        std::string name;
        for (const TIdentifier& part : object.Name) {
            name += (name.empty() ? "" : ".") + part.Name;
        }
        text += (text.empty() ? "" : " ") + name + (object.Remote ? "@" : "");
    }
    return text;
}

TEST(ParserSqlTest, SelectIntoKeepsItsTargetsAndTables) {
    const TPlSqlUnit unit = Block(
        "BEGIN\n  SELECT e.ename, d.dname INTO v_name, r.dname FROM emp e, scott.dept d\n"
        "  WHERE e.deptno = d.deptno AND e.empno = p_id;\nEND;");
    const TSqlStatement& sql = *unit.Block->Statements.at(0)->Sql;
    EXPECT_EQ(sql.Kind, "SELECT");
    EXPECT_EQ(sql.Pos, (TSourcePos{2, 3}));
    EXPECT_EQ(TokenText(unit, sql.FirstToken, sql.EndToken),
              "SELECT e . ename , d . dname INTO v_name , r . dname FROM emp e , scott . dept d "
              "WHERE e . deptno = d . deptno AND e . empno = p_id");
    EXPECT_EQ(TokenText(unit, sql.IntoFirst, sql.IntoEnd), "INTO v_name , r . dname");
    ASSERT_EQ(sql.IntoTargets.size(), 2u);
    EXPECT_EQ(Render(sql.IntoTargets[1].get()), "R.DNAME");
    EXPECT_EQ(Names(sql.Tables), "EMP SCOTT.DEPT");
    EXPECT_FALSE(sql.BulkCollect);
}

TEST(ParserSqlTest, TablesWhereverStatementsNameThem) {
    struct TCase {
        const char* Statement;
        const char* Tables;
        const char* Sequences;
    };
    const TCase cases[] = {
        {"INSERT INTO t1 (a, b) SELECT x, s1.NEXTVAL FROM t2 JOIN t3 ON t2.id = t3.id", "T1 T2 T3",
         "S1"},
        {"INSERT ALL INTO t1 VALUES (1) INTO t2 (a) VALUES (2) SELECT * FROM dual", "T1 T2 DUAL",
         ""},
        {"UPDATE t1 x SET a = (SELECT MAX(b) FROM t2 WHERE t2.c = x.c) WHERE EXISTS (SELECT 1 "
         "FROM t3)",
         "T1 T2 T3", ""},
        {"DELETE t1 WHERE a IN (SELECT a FROM (SELECT a FROM t2) v, t3@far)", "T1 T2 T3@", ""},
        {"MERGE INTO t1 USING (SELECT * FROM t2) s ON (t1.id = s.id) WHEN MATCHED THEN UPDATE "
         "SET t1.v = s.v WHEN NOT MATCHED THEN INSERT (id) VALUES (s.id)",
         "T1 T2", ""},
        {"SELECT EXTRACT(YEAR FROM d), TRIM(x FROM y) INTO v FROM t1, TABLE(f(1)) c, "
         "(t2 LEFT JOIN t3 USING (k))",
         "T1 T2 T3", ""},
        {"WITH w AS (SELECT * FROM t1) SELECT COUNT(*) INTO n FROM w, s.t2 FOR UPDATE OF w.a",
         "T1 W S.T2", ""},
        {"LOCK TABLE t1, t2 IN SHARE MODE", "T1 T2", ""},
        {"SELECT CASE WHEN a = 1 THEN 'x' END INTO v FROM t1 ORDER BY 1", "T1", ""},
        {"COMMIT WORK", "", ""},
    };
    for (const TCase& c : cases) {
        const TPlSqlUnit unit = Block(std::string("BEGIN ") + c.Statement + "; END;");
        const TSqlStatement& sql = *unit.Block->Statements.at(0)->Sql;
        EXPECT_EQ(Names(sql.Tables), c.Tables) << c.Statement;
        EXPECT_EQ(Names(sql.Sequences), c.Sequences) << c.Statement;
    }
}

TEST(ParserSqlTest, NamesAQueryDefinesItself) {
    const TPlSqlUnit unit = Block(
        "BEGIN FOR r IN (WITH a AS (SELECT 1 x FROM dual), b AS (SELECT * FROM a) SELECT * "
        "FROM b) LOOP NULL; END LOOP; END;");
    const TPlSqlStatement& loop = *unit.Block->Statements.at(0);
    ASSERT_EQ(loop.Kind, TStatementKind::CursorFor);
    EXPECT_EQ(loop.Sql->QueryNames, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(unit.Tokens[loop.Sql->EndToken].Text, ")");
}

TEST(ParserStatementTest, Loops) {
    const TPlSqlUnit unit = Block(
        "BEGIN\n"
        "  FOR i IN REVERSE 1 .. n LOOP NULL; END LOOP;\n"
        "  FOR r IN c_emp(10) LOOP NULL; END LOOP;\n"
        "  <<outer>> FOR r IN (SELECT * FROM emp) LOOP EXIT outer WHEN r.sal > 1; END LOOP outer;\n"
        "  FORALL j IN INDICES OF v BETWEEN 2 AND 5 SAVE EXCEPTIONS DELETE FROM emp WHERE id = "
        "v(j);\n"
        "END;");
    const TStatementList& statements = unit.Block->Statements;
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0]->Kind, TStatementKind::NumericFor);
    EXPECT_TRUE(statements[0]->Reverse);
    EXPECT_EQ(Render(statements[0]->High.get()), "N");
    EXPECT_EQ(statements[1]->Kind, TStatementKind::CursorFor);
    EXPECT_EQ(Render(statements[1]->Target.get()), "C_EMP(10)");
    EXPECT_EQ(statements[2]->Kind, TStatementKind::CursorFor);
    EXPECT_EQ(statements[2]->Labels.at(0).Name, "OUTER");
    EXPECT_EQ(statements[2]->EndLabel.Name, "OUTER");
    EXPECT_EQ(statements[2]->Body.at(0)->Kind, TStatementKind::Exit);
    EXPECT_EQ(statements[2]->Body.at(0)->Name.Name, "OUTER");
    EXPECT_EQ(statements[3]->Kind, TStatementKind::Forall);
    EXPECT_EQ(statements[3]->ForallKind, "INDICES OF");
    EXPECT_TRUE(statements[3]->SaveExceptions);
    EXPECT_EQ(statements[3]->Body.at(0)->Sql->Kind, "DELETE");
}

TEST(ParserStatementTest, DynamicSqlAndCursors) {
    const TPlSqlUnit unit = Block(
        "BEGIN\n"
        "  EXECUTE IMMEDIATE 'x' BULK COLLECT INTO a, b USING IN 1, OUT c, IN OUT d;\n"
        "  OPEN cur FOR 'select' USING k;\n"
        "  FETCH cur BULK COLLECT INTO rows LIMIT 10;\n"
        "  CLOSE cur;\n"
        "END;");
    const TStatementList& statements = unit.Block->Statements;
    const TPlSqlStatement& execute = *statements.at(0);
    EXPECT_EQ(execute.Kind, TStatementKind::ExecuteImmediate);
    EXPECT_TRUE(execute.BulkCollect);
    EXPECT_EQ(execute.Into.size(), 2u);
    ASSERT_EQ(execute.Using.size(), 3u);
    EXPECT_EQ(execute.Using[1].Mode, TParameterMode::Out);
    EXPECT_EQ(execute.Using[2].Mode, TParameterMode::InOut);
    EXPECT_EQ(statements.at(1)->Kind, TStatementKind::OpenFor);
    EXPECT_EQ(statements.at(2)->Kind, TStatementKind::Fetch);
    EXPECT_EQ(Render(statements.at(2)->Limit.get()), "10");
    EXPECT_EQ(statements.at(3)->Kind, TStatementKind::Close);
}

TEST(ParserUnitTest, SubprogramHeading) {
    const TPlSqlUnit unit = Unit(
        TUnitKind::Function,
        "FUNCTION app.f(a IN NUMBER, b OUT VARCHAR2, c IN OUT NOCOPY emp%ROWTYPE, d DATE DEFAULT "
        "SYSDATE)\n  RETURN VARCHAR2 DETERMINISTIC RESULT_CACHE IS\nBEGIN RETURN NULL; END f;");
    EXPECT_EQ(unit.Owner.Name, "APP");
    EXPECT_EQ(unit.Name.Name, "F");
    const TPlSqlSubprogram& function = *unit.Subprogram;
    EXPECT_TRUE(function.IsFunction);
    ASSERT_EQ(function.Parameters.size(), 4u);
    EXPECT_EQ(function.Parameters[0].Mode, TParameterMode::In);
    EXPECT_EQ(function.Parameters[1].Mode, TParameterMode::Out);
    EXPECT_EQ(function.Parameters[2].Mode, TParameterMode::InOut);
    EXPECT_TRUE(function.Parameters[2].NoCopy);
    EXPECT_EQ(function.Parameters[2].Type.Attribute, "ROWTYPE");
    EXPECT_EQ(Render(function.Parameters[3].Default.get()), "SYSDATE");
    EXPECT_EQ(function.ReturnType.Name.at(0).Name, "VARCHAR2");
    EXPECT_EQ(function.Options, (std::vector<std::string>{"DETERMINISTIC", "RESULT_CACHE"}));
    EXPECT_EQ(function.Body->EndName.Name, "F");
}

TEST(ParserUnitTest, DataTypes) {
    const TPlSqlUnit unit = Unit(TUnitKind::Package,
                                 "PACKAGE p IS\n"
                                 "  a VARCHAR2(30 CHAR);\n"
                                 "  b NUMBER(*, 2);\n"
                                 "  c TIMESTAMP(3) WITH LOCAL TIME ZONE;\n"
                                 "  d INTERVAL DAY(2) TO SECOND(6);\n"
                                 "  e scott.emp.sal%TYPE;\n"
                                 "  f REF obj_t;\n"
                                 "END;");
    const auto& d = unit.Declarations;
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0].Type.Arguments, (std::vector<std::string>{"30"}));
    EXPECT_EQ(d[0].Type.LengthSemantics, "CHAR");
    EXPECT_EQ(d[1].Type.Arguments, (std::vector<std::string>{"*", "2"}));
    EXPECT_EQ(d[2].Type.Name.at(0).Name, "TIMESTAMP WITH LOCAL TIME ZONE");
    EXPECT_EQ(d[2].Type.Arguments, (std::vector<std::string>{"3"}));
    EXPECT_EQ(d[3].Type.Name.at(0).Name, "INTERVAL DAY TO SECOND");
    EXPECT_EQ(d[4].Type.Name.size(), 3u);
    EXPECT_EQ(d[4].Type.Attribute, "TYPE");
    EXPECT_TRUE(d[5].Type.IsRef);
}

TEST(ParserUnitTest, TriggerHeading) {
    const TPlSqlUnit unit =
        Unit(TUnitKind::Trigger,
             "TRIGGER t AFTER INSERT OR UPDATE OF a, b ON s.tab REFERENCING NEW AS n FOR EACH ROW "
             "WHEN (n.a > 0) BEGIN NULL; END;");
    const TTriggerDefinition& trigger = unit.Trigger;
    EXPECT_EQ(trigger.Timing, "AFTER");
    ASSERT_EQ(trigger.Events.size(), 2u);
    EXPECT_EQ(trigger.Events[1].Event, "UPDATE");
    EXPECT_EQ(trigger.Events[1].Columns.size(), 2u);
    EXPECT_EQ(trigger.Target, "TABLE");
    EXPECT_EQ(trigger.Table.at(1).Name, "TAB");
    EXPECT_EQ(trigger.NewName.Name, "N");
    EXPECT_TRUE(trigger.ForEachRow);
    EXPECT_EQ(TokenText(unit, trigger.WhenFirst, trigger.WhenEnd), "n . a > 0");
    ASSERT_TRUE(trigger.Body);
}

TEST(ParserUnitTest, ConditionalCompilationHappensFirst) {
    const TPlSqlUnit unit =
        Block("BEGIN $IF $$flag $THEN broken( $ELSE x := 1; $END $IF TRUE $THEN y := 2; $END END;");
    ASSERT_EQ(unit.Block->Statements.size(), 2u);
    EXPECT_EQ(Render(unit.Block->Statements[1]->Target.get()), "Y");
}

TEST(ParserUnitTest, AnonymousBlockEndsAtItsEnd) {
    std::vector<TPlSqlDiagnostic> diagnostics;
    EXPECT_NO_THROW(ParsePlSqlBlock(Lines("DECLARE n NUMBER; BEGIN n := 1; END;"), diagnostics));
    EXPECT_THROW(ParsePlSqlBlock(Lines("BEGIN NULL; END; BEGIN NULL; END;"), diagnostics),
                 TPlSqlSyntaxError);
    EXPECT_THROW(ParsePlSqlBlock(Lines("NULL;"), diagnostics), TPlSqlSyntaxError);
}

}  // namespace
}  // namespace quillmark::sandbox::plsql
