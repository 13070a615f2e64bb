// The sandbox's PL/SQL interpreter: runs the tree the PL/SQL front end
// builds for anonymous blocks and stored units. Expressions are evaluated
// here where PL/SQL alone decides (variables, arithmetic, comparisons,
// BOOLEAN logic); SQL functions and embedded SQL go through the session's
// own SQL path, with PL/SQL variables bound as bind variables.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/sandbox/catalog/SandboxCatalog.h"
#include "oracle/sandbox/plsql/PlSqlUnit.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlCollection.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlValues.h"
#include "oracle/sandbox/state/TriggerRow.h"

namespace quillmark::sandbox {
class TSessionState;
class TSandboxResolver;
}  // namespace quillmark::sandbox

namespace quillmark::sandbox::plsql {

// Runs one statement of any kind as the session would (queries, DML, DDL,
// nested blocks).
using TSqlRunner =
    std::function<std::unique_ptr<TOracleCursor>(std::string_view, std::vector<TOracleVariable>&)>;

struct TVariable {
    TPlType Type;
    TOracleValue Value;
    bool Constant = false;
    // A record (a RECORD type, %ROWTYPE, the index of a cursor FOR loop):
    // its fields in order.
    std::vector<std::pair<std::string, TOracleValue>> Fields;
    // A collection: its elements.
    TPlCollection Collection;
    // An exception: what tells it from others and the number EXCEPTION_INIT gave it.
    bool IsException = false;
    std::string ExceptionKey;
    int ExceptionCode = 0;
};
using TVariablePtr = std::shared_ptr<TVariable>;

struct TPackageState;

// The names one block, subprogram or package declares.
struct TScope {
    TScope* Parent = nullptr;
    std::map<std::string, TVariablePtr> Variables;
    std::multimap<std::string, const TPlSqlSubprogram*> Subprograms;
    // RECORD types.
    std::map<std::string, const TPlSqlDeclaration*> RecordTypes;
    std::map<std::string, TPlCollectionTypePtr> CollectionTypes;
    // The package whose body declared the subprograms (for their frames).
    TPackageState* Package = nullptr;
};

// A package's state in one session: its variables, initialised on first use.
struct TPackageState {
    std::string Owner;
    std::string Name;
    // The sources the state was built from; a new version starts afresh.
    std::string Version;
    // The dictionary's generation when the version was last compared.
    uint64_t CheckedGeneration = 0;
    // The package's declarations and its body (none without one).
    std::shared_ptr<TPlSqlUnit> Head;
    std::shared_ptr<TPlSqlUnit> Body;
    // What the package declares for its users; what the body adds to it.
    TScope PublicScope;
    TScope BodyScope;
};

// What PL/SQL keeps for the whole session.
struct TPlSqlSessionState {
    int64_t Sid = -1;
    std::map<std::string, std::unique_ptr<TPackageState>> Packages;
    // Stored units as parsed, for as long as the dictionary does not change.
    struct TParsedUnit {
        uint64_t Generation = 0;
        std::shared_ptr<TPlSqlUnit> Unit;
        std::string Source;
    };
    std::map<int64_t, TParsedUnit> Units;
    // Collection types of the schema (CREATE TYPE ... AS TABLE OF / VARRAY),
    // by OWNER.NAME, for as long as the dictionary does not change.
    struct TSchemaCollection {
        uint64_t Generation = 0;
        // The type's text: the same text keeps the same type.
        std::string Source;
        TPlCollectionTypePtr Type;
    };
    std::map<std::string, TSchemaCollection> CollectionTypes;
};

// One running unit: its tokens, the name ORA-06512 gives it and the line it is at.
struct TFrame {
    const TPlSqlUnit* Unit = nullptr;
    std::string TraceName;
    int Line = 0;
    bool IsFunction = false;
    TPlType ResultType;
    TOracleValue Result;
    TPlCollection ResultCollection;
};

class TInterpreter {
public:
    TInterpreter(TSessionState& session, TSandboxResolver& resolver, TPlSqlSessionState& state,
                 TSqlRunner runSql, std::vector<TOracleVariable>& binds);

    // Runs an anonymous block; raises TPlSqlException with its trace.
    void RunAnonymousBlock(const TPlSqlUnit& unit);
    // Calls a function as a SQL statement does: [owner.][package.]name with
    // the values of its arguments.
    TOracleValue CallFunction(const std::vector<std::string>& name,
                              const std::vector<TOracleValue>& arguments);
    // Runs the body of a trigger on the schema's or the database's events
    // (its WHEN condition first); raises TPlSqlException with its trace,
    // whose lines count from the body's DECLARE or BEGIN as Oracle's do.
    void RunEventTrigger(const TObjectRecord& trigger);
    // Runs the body of a trigger on a table or view for Row (its WHEN
    // condition first for a row trigger); the body reads and, when Row
    // allows, assigns :NEW, which Row then holds.
    void RunTableTrigger(const TObjectRecord& trigger, TTriggerRow& row);
    // Ends the savepoint of the block's work: kept, or rolled back to.
    void EndBlockWork(bool failed);

private:
    enum class TFlow { Next, Exit, Continue, Return };
    struct TCallee;
    // What an assignment target or a name in an expression stands for.
    struct TTarget {
        TVariable* Variable = nullptr;
        // A field of a record variable.
        std::string Field;
        // The subscript of an element of a collection variable.
        const TPlSqlExpr* Index = nullptr;
        TOracleVariable* Bind = nullptr;
        // :NEW.column or :OLD.column of the row a trigger fires for.
        TOracleValue* RowValue = nullptr;
        bool RowIsNew = false;
        std::size_t RowColumn = 0;
        bool Found() const { return Variable != nullptr || Bind != nullptr || RowValue != nullptr; }
    };

    // Blocks and statements (PlSqlInterpreter.cpp).
    TFlow RunBlock(const TPlSqlBlock& block, TScope& parent);
    TFlow RunStatements(const TStatementList& statements, TScope& scope);
    TFlow RunStatement(const TPlSqlStatement& statement, TScope& scope);
    TFlow RunLoop(const TPlSqlStatement& statement, TScope& scope,
                  const std::function<bool(TScope&)>& next);
    // Whether an EXIT or CONTINUE is meant for this loop (no label, or one of its own).
    bool LoopEnds(const TPlSqlStatement& statement);
    bool Handles(const TExceptionHandler& handler, const TPlSqlException& error, TScope& scope);
    // The exception variable [[schema.]package.]name stands for, or null.
    TVariable* ExceptionNamed(const std::vector<TIdentifier>& name, TScope& scope);
    void Declare(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope,
                 const std::string& keyPrefix);
    TPlType TypeOf(const TTypeRef& type, TScope& scope);
    // The RECORD type a declaration's type names, or null.
    const TPlSqlDeclaration* RecordType(const TTypeRef& type, TScope& scope);
    // The fields of table%ROWTYPE (the table's columns) or cursor%ROWTYPE.
    std::vector<std::pair<std::string, TOracleValue>> RowFields(const TTypeRef& type,
                                                                TScope& scope);
    void CheckBreak();

    // Collections (PlSqlCollectionOps.cpp).
    TPlCollectionTypePtr DeclareCollectionType(const TPlSqlDeclaration& declaration, TScope& scope);
    // The collection type a declaration's type names, or null.
    TPlCollectionTypePtr CollectionType(const TTypeRef& type, TScope& scope);
    TPlCollectionTypePtr CollectionTypeNamed(const std::vector<std::string>& name, TScope& scope);
    TPlCollectionTypePtr SchemaCollectionType(const std::string& owner, const std::string& name);
    // The collection variable a whole expression names (v, pkg.v), or null.
    TVariable* WholeCollection(const TPlSqlExpr& expr, TScope& scope);
    // The value of an expression that must be a collection of the type:
    // a variable of it, its constructor or NULL (PLS-00382 for others).
    TPlCollection EvalCollection(const TPlSqlExpr& expr, const TPlCollectionTypePtr& type,
                                 TScope& scope);
    void AssignCollection(const TPlSqlExpr& target, const TPlCollection& value, TScope& scope);
    // v.COUNT, v.NEXT(i), v.DELETE(i, j), ...: false when the name is no method call.
    bool TryCollectionMethod(const std::vector<std::string>& names,
                             const std::vector<TArgument>& arguments, TScope& scope,
                             TOracleValue* result, bool statement, TSourcePos pos);
    // DBMS_OUTPUT.GET_LINES(lines, numlines).
    void GetOutputLines(const TPlSqlExpr& lines, const TPlSqlExpr& count, TScope& scope);

    // Expressions (PlSqlExpressions.cpp).
    TOracleValue Eval(const TPlSqlExpr& expr, TScope& scope);
    TOracleValue EvalName(const TPlSqlExpr& expr, TScope& scope);
    TOracleValue EvalBinary(const TPlSqlExpr& expr, TScope& scope);
    TOracleValue EvalInSql(const TPlSqlExpr& expr, TScope& scope);
    std::string RenderSql(const TPlSqlExpr& expr, TScope& scope,
                          std::vector<TOracleVariable>& binds);
    std::string AddBind(std::vector<TOracleVariable>& binds, const TOracleValue& value);
    TVariable* FindVariable(const std::string& name, TScope& scope);
    TTarget ResolveTarget(const TPlSqlExpr& expr, TScope& scope);
    void Assign(const TPlSqlExpr& target, const TOracleValue& value, TScope& scope);
    TOracleVariable& BindNamed(const std::string& name);
    // :NEW.column or :OLD.column (Which: the name as written, without the
    // colon) while a row trigger runs; PLS-00049 for a name it lacks.
    TTarget TriggerRowTarget(const std::string& which, const std::string& column, TSourcePos pos);
    // INSERTING, UPDATING [(column)] and DELETING in a trigger's body; none
    // for other names or outside a trigger on a table.
    std::optional<TOracleValue> TriggerPredicate(const TPlSqlExpr& expr, TScope& scope);

    // Embedded and dynamic SQL (PlSqlSql.cpp).
    std::string SqlText(const TSqlStatement& sql, const TPlSqlUnit& unit, TScope& scope,
                        std::vector<TOracleVariable>& binds);
    void RunSql(const TSqlStatement& sql, TScope& scope);
    // A collection named in an embedded statement at tokens[At]: v(i) with a
    // simple subscript and v.COUNT/FIRST/LAST/LIMIT become values (At moves
    // past them); other uses are refused.
    TOracleValue CollectionInSql(const TVariable& variable, const std::vector<TPlSqlToken>& tokens,
                                 std::size_t& at, std::size_t end, TScope& scope);
    void RunCursorFor(const TPlSqlStatement& statement, TScope& scope, TFlow& flow);
    // OPEN, FETCH and CLOSE of a declared cursor.
    void RunCursorStatement(const TPlSqlStatement& statement, TScope& scope);
    // The declared cursor a name stands for, or null.
    TVariable* DeclaredCursor(const TPlSqlExpr* target, TScope& scope);
    // The cursor's query with its parameters (Target's arguments) bound.
    std::string CursorQuery(TVariable& cursor, const TPlSqlExpr& target, TScope& scope,
                            std::vector<TOracleVariable>& binds);
    void RunExecuteImmediate(const TPlSqlStatement& statement, TScope& scope);
    std::unique_ptr<TOracleCursor> RunText(std::string_view text,
                                           std::vector<TOracleVariable>& binds);
    void IntoTargets(const std::vector<TExprPtr>& targets, TOracleCursor& cursor, TScope& scope);
    // A fetched row into a record: field by field in order (a cursor's
    // record without fields yet takes the query's columns).
    void FillRecord(TVariable& record, const TOracleRow& row,
                    const std::vector<TColumnInfo>& columns);

    // Calls (PlSqlCalls.cpp).
    bool TryCall(const TPlSqlExpr& expr, TScope& scope, TOracleValue* result, bool statement);
    TOracleValue Invoke(const TCallee& callee, const std::vector<TArgument>& arguments,
                        TScope& caller);
    TPackageState* Package(const std::string& owner, const std::string& name);
    void InitialisePackage(TPackageState& package);
    // A stored unit, parsed; an invalid one is compiled again first, and
    // stays an error (PLS-00905 at Pos) when it still has errors. Source
    // receives the unit's text.
    std::shared_ptr<TPlSqlUnit> LoadUnit(const TObjectRecord& object, TSourcePos pos,
                                         std::string* source);
    std::optional<TObjectRecord> FindUnit(const std::string& owner, const std::string& name);

    // Packages Oracle supplies (PlSqlSupplied.cpp).
    bool CallSupplied(const std::vector<std::string>& names, const std::vector<TArgument>& args,
                      TScope& scope, TOracleValue* result, TSourcePos pos);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    TPlSqlSessionState& state_;
    TSqlRunner runSql_;
    std::vector<TOracleVariable>& binds_;
    std::vector<TFrame*> frames_;
    std::string exitLabel_;
    // The last SQL statement's rows (SQL%ROWCOUNT), -1 before any.
    int64_t rowCount_ = -1;
    // The exceptions being handled, innermost last (SQLCODE, SQLERRM, RAISE;).
    std::vector<const TPlSqlException*> handling_;
    int depth_ = 0;
    int nextKey_ = 0;
    // The declarations of the cursors the running blocks declare.
    struct TCursor {
        const TPlSqlDeclaration* Declaration = nullptr;
        const TPlSqlUnit* Unit = nullptr;
    };
    std::map<const TVariable*, TCursor> cursors_;
    // The declared cursors that are open: their rows and what FETCH has seen.
    struct TOpenCursor {
        std::unique_ptr<TOracleCursor> Rows;
        int64_t Count = 0;
        bool Fetched = false;
        bool Found = false;
    };
    std::map<const TVariable*, TOpenCursor> openCursors_;
    // A call that should give a collection (EvalCollection), and the
    // collection the function called returned.
    bool wantCollection_ = false;
    std::optional<TPlCollection> returnedCollection_;
    // The savepoint that undoes the block's work when it fails is set.
    bool blockSavepoint_ = false;
    // The row of the trigger on a table being run, and the names its NEW and
    // OLD go by; WHEN conditions name them without a colon.
    TTriggerRow* triggerRow_ = nullptr;
    std::string newName_ = "NEW";
    std::string oldName_ = "OLD";
    bool rowNamesWithoutColon_ = false;
};

}  // namespace quillmark::sandbox::plsql
