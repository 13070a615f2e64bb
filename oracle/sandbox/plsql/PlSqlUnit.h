// The parsed form of PL/SQL: a stored unit or an anonymous block as a tree of
// declarations, statements and expressions. Embedded SQL statements stay token
// ranges of the unit, with what the parser learnt about them (the tables they
// name, their INTO targets), so that whoever runs them can hand them on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "oracle/sandbox/plsql/PlSqlToken.h"
#include "oracle/sandbox/plsql/UnitChecker.h"

namespace quillmark::sandbox::plsql {

// A name as the unit writes it: upper-cased unless it was quoted.
struct TIdentifier {
    std::string Name;
    TSourcePos Pos;
    bool Quoted = false;
    bool Empty() const { return Name.empty(); }
};

struct TPlSqlExpr;
struct TPlSqlStatement;
struct TPlSqlBlock;
struct TPlSqlSubprogram;
using TExprPtr = std::unique_ptr<TPlSqlExpr>;
using TStatementPtr = std::unique_ptr<TPlSqlStatement>;
using TStatementList = std::vector<TStatementPtr>;

// One argument of a call: positional, named (Name => Value) or, in a
// qualified expression, indexed (Choice => Value).
struct TArgument {
    std::string Name;
    TExprPtr Choice;
    TExprPtr Value;
};

// A link of a name chain such as pkg.tab(i).field, c%ROWCOUNT, f@link.
struct TNamePart {
    enum class TKind { Identifier, Call, Attribute, DbLink };
    TKind Kind = TKind::Identifier;
    // Identifier: the name; Attribute: ROWCOUNT, FOUND, ...; DbLink: the link name.
    std::string Name;
    TSourcePos Pos;
    std::vector<TArgument> Arguments;
};

// A data type as declarations and parameters write it.
struct TTypeRef {
    // The type's name: one part for a built-in type (multi-word names such as
    // "TIMESTAMP WITH TIME ZONE" or "LONG RAW" joined by single spaces),
    // several for emp.sal%TYPE or scott.t_obj.
    std::vector<TIdentifier> Name;
    // "TYPE", "ROWTYPE" or empty.
    std::string Attribute;
    // Length, precision and scale as written ("30", "10", "2", "*").
    std::vector<std::string> Arguments;
    // "CHAR" or "BYTE" after a length, else empty.
    std::string LengthSemantics;
    // REF object_type.
    bool IsRef = false;
    TSourcePos Pos;
    bool Empty() const { return Name.empty(); }
};

enum class TExprKind {
    Number,  // Value as written
    String,  // Value is the content
    Null,
    Boolean,       // Value "TRUE" or "FALSE"
    TypedLiteral,  // Op is the type ("DATE", "TIMESTAMP", "INTERVAL DAY TO SECOND"), Value the text
    Name,          // Parts: identifiers, calls, attributes
    Bind,          // Value is the bind variable's name, Parts what follows it (:new.col)
    Inquiry,       // $$name; Value is the name
    Keyword,       // a bare keyword argument (EXTRACT(YEAR FROM d)); Value is the word
    Unary,         // Op "-", "+", "NOT"; Operands[0]
    Binary,        // Op "+", "-", "*", "/", "**", "||", "MOD", "REM", "=", "<>", "<", ">",
                   // "<=", ">=", "AND", "OR", "MULTISET UNION", ...; Operands[0], Operands[1]
    IsNull,        // Operands[0]; Negated
    Like,          // Op LIKE/LIKE2/LIKE4/LIKEC; Operands: value, pattern[, escape]; Negated
    Between,       // Operands: value, low, high; Negated
    In,            // Operands[0] the value, the rest the list; Negated
    Predicate,     // Op "MEMBER OF", "SUBMULTISET OF", "IS A SET", "IS EMPTY"; Negated
    IsOfType,      // Operands[0]; Types; Negated
    Case,          // Operands[0] the selector (simple CASE) or none; Branches; Else
    New,           // NEW Type(Arguments), then Parts (.method(...))
    Cast,          // Op "CAST" or "TREAT": Operands[0] AS Type, then Parts (.attribute)
};

struct TCaseBranch {
    TExprPtr When;
    TExprPtr Then;
};

struct TPlSqlExpr {
    TExprKind Kind = TExprKind::Null;
    TSourcePos Pos;
    // Levels of the tree from here down (1 for a leaf); the parser bounds it,
    // so that walking the tree recursively is safe.
    int Height = 1;
    std::string Op;
    std::string Value;
    bool Negated = false;
    std::vector<TNamePart> Parts;
    std::vector<TExprPtr> Operands;
    std::vector<TCaseBranch> Branches;
    TExprPtr Else;
    TTypeRef Type;
    std::vector<TTypeRef> Types;
    std::vector<TArgument> Arguments;
};

// A table, view or sequence an embedded SQL statement names: [schema.]name[@link].
struct TSqlObjectRef {
    std::vector<TIdentifier> Name;
    bool Remote = false;
};

// Any other name chain in an embedded SQL statement that a PL/SQL or schema
// name may stand behind: f(x), pkg.f(x), rec.field, v.
struct TSqlNameUse {
    std::vector<TIdentifier> Parts;
    bool Call = false;
};

// An embedded SQL statement: the unit's tokens [FirstToken, EndToken), the
// closing ";" excluded.
struct TSqlStatement {
    // SELECT (also for WITH), INSERT, UPDATE, DELETE, MERGE, COMMIT, ROLLBACK,
    // SAVEPOINT, LOCK, SET.
    std::string Kind;
    TSourcePos Pos;
    std::size_t FirstToken = 0;
    std::size_t EndToken = 0;
    // The tokens of the INTO clause of SELECT ... INTO or RETURNING ... INTO,
    // from the INTO (or BULK) keyword to its last target; equal when none.
    std::size_t IntoFirst = 0;
    std::size_t IntoEnd = 0;
    bool BulkCollect = false;
    std::vector<TExprPtr> IntoTargets;
    std::vector<TSqlObjectRef> Tables;
    std::vector<TSqlObjectRef> Sequences;
    std::vector<TSqlNameUse> Names;
    // Names the statement defines itself (WITH name AS (...)).
    std::vector<std::string> QueryNames;
};

enum class TParameterMode { In, Out, InOut };

struct TParameter {
    TIdentifier Name;
    TParameterMode Mode = TParameterMode::In;
    bool NoCopy = false;
    TTypeRef Type;
    TExprPtr Default;
};

// A field of a record type or an attribute of an object type.
struct TField {
    TIdentifier Name;
    TTypeRef Type;
    bool NotNull = false;
    TExprPtr Default;
};

enum class TDeclarationKind {
    Variable,
    Constant,
    Exception,
    RecordType,
    CollectionType,  // TABLE OF / VARRAY
    RefCursorType,
    Subtype,
    Cursor,
    Pragma,
    Subprogram,
};

struct TPlSqlDeclaration {
    TDeclarationKind Kind = TDeclarationKind::Variable;
    TIdentifier Name;
    // Variable, constant, subtype: the type; collection: the element type;
    // cursor and ref cursor: the RETURN type (may be empty).
    TTypeRef Type;
    bool NotNull = false;
    TExprPtr Default;
    std::vector<TField> Fields;
    // Collection: "TABLE" or "VARRAY"; IndexBy for associative arrays; Limit for VARRAY.
    std::string CollectionKind;
    TTypeRef IndexBy;
    TExprPtr Limit;
    TExprPtr RangeLow;
    TExprPtr RangeHigh;
    // Cursor: its parameters and query (none for a declaration without IS).
    std::vector<TParameter> Parameters;
    std::unique_ptr<TSqlStatement> Query;
    // Pragma: Name holds the pragma's name, these its arguments.
    std::vector<TArgument> PragmaArguments;
    std::unique_ptr<TPlSqlSubprogram> Subprogram;
};

struct TExceptionHandler {
    TSourcePos Pos;
    // Each exception name as a chain (pkg.my_error); OTHERS is the one-part name "OTHERS".
    std::vector<std::vector<TIdentifier>> Exceptions;
    TStatementList Statements;
};

struct TPlSqlBlock {
    // DECLARE, or the start of the declarations of a subprogram; BEGIN.
    TSourcePos Pos;
    TSourcePos BeginPos;
    std::vector<TPlSqlDeclaration> Declarations;
    TStatementList Statements;
    std::vector<TExceptionHandler> Handlers;
    TIdentifier EndName;
};

struct TPlSqlSubprogram {
    bool IsFunction = false;
    // PROCEDURE or FUNCTION keyword (or MEMBER, STATIC, ... before it).
    TSourcePos Pos;
    TIdentifier Name;
    std::vector<TParameter> Parameters;
    TTypeRef ReturnType;
    // RETURN SELF AS RESULT (object type constructors).
    bool ReturnsSelf = false;
    // DETERMINISTIC, PIPELINED, PARALLEL_ENABLE, RESULT_CACHE, AUTHID CURRENT_USER, ...
    std::vector<std::string> Options;
    // Object type methods: MEMBER, STATIC, CONSTRUCTOR, MAP MEMBER, ORDER MEMBER.
    std::string MethodKind;
    // An external routine (LANGUAGE C / JAVA, EXTERNAL) instead of a body.
    bool External = false;
    // None for a declaration only (in a package, a forward declaration).
    std::unique_ptr<TPlSqlBlock> Body;
};

enum class TStatementKind {
    Null,
    Assignment,        // Target := Value
    Call,              // Target
    If,                // Branches, Else
    Case,              // Selector, Branches, Else
    Loop,              // Body
    While,             // Value, Body
    NumericFor,        // Index IN [REVERSE] Low .. High, Body
    CursorFor,         // Index IN Target (a cursor, with arguments) or Sql (a query), Body
    Exit,              // Name (label), Value (WHEN condition)
    Continue,          // as Exit
    Return,            // Value
    Raise,             // ExceptionName (empty: re-raise)
    Goto,              // Name
    Block,             // Block
    Sql,               // Sql
    ExecuteImmediate,  // Value, Into, BulkCollect, Using, Returning
    Open,              // Target (cursor with arguments)
    OpenFor,           // Target, Sql or Value, Using
    Fetch,             // Target, Into, BulkCollect, Limit
    Close,             // Target
    Forall,   // Index, ForallKind, Low/High or Value (the collection), SaveExceptions, Body[0]
    PipeRow,  // Value
    Pragma,   // Name
};

struct TConditionalBranch {
    TExprPtr Condition;
    TStatementList Statements;
};

struct TUsingArgument {
    TParameterMode Mode = TParameterMode::In;
    TExprPtr Value;
};

struct TPlSqlStatement {
    TStatementKind Kind = TStatementKind::Null;
    TSourcePos Pos;
    std::vector<TIdentifier> Labels;
    TExprPtr Target;
    TExprPtr Value;
    TExprPtr Selector;
    std::vector<TConditionalBranch> Branches;
    bool HasElse = false;
    TStatementList Else;
    TStatementList Body;
    TIdentifier Index;
    bool Reverse = false;
    TExprPtr Low;
    TExprPtr High;
    // FORALL: "RANGE", "INDICES OF" or "VALUES OF".
    std::string ForallKind;
    bool SaveExceptions = false;
    std::unique_ptr<TSqlStatement> Sql;
    std::unique_ptr<TPlSqlBlock> Block;
    std::vector<TExprPtr> Into;
    bool BulkCollect = false;
    TExprPtr Limit;
    std::vector<TUsingArgument> Using;
    std::vector<TExprPtr> Returning;
    TIdentifier Name;
    std::vector<TIdentifier> ExceptionName;
    TIdentifier EndLabel;
};

struct TTriggerEvent {
    // INSERT, UPDATE, DELETE, or a database/DDL event (LOGON, CREATE, DDL, ...).
    std::string Event;
    std::vector<TIdentifier> Columns;
};

// A timing-point section of a compound trigger.
struct TTimingPoint {
    // "BEFORE STATEMENT", "BEFORE EACH ROW", "AFTER EACH ROW", "AFTER STATEMENT",
    // "INSTEAD OF EACH ROW".
    std::string Timing;
    TSourcePos Pos;
    std::unique_ptr<TPlSqlBlock> Body;
};

struct TTriggerDefinition {
    // BEFORE, AFTER, INSTEAD OF, FOR (compound).
    std::string Timing;
    std::vector<TTriggerEvent> Events;
    // "TABLE" (a table or view, Table holds its name), "SCHEMA", "DATABASE",
    // "NESTED TABLE" (Table is the view, NestedColumn the column).
    std::string Target;
    std::vector<TIdentifier> Table;
    TIdentifier NestedColumn;
    TIdentifier NewName;
    TIdentifier OldName;
    TIdentifier ParentName;
    bool ForEachRow = false;
    bool Enabled = true;
    // The triggers FOLLOWS names, each [schema.]name.
    std::vector<std::vector<TIdentifier>> Follows;
    // The WHEN condition's tokens, inside its parentheses; equal when none.
    std::size_t WhenFirst = 0;
    std::size_t WhenEnd = 0;
    // The body: a PL/SQL block, a CALL of a routine, or a compound trigger.
    std::unique_ptr<TPlSqlBlock> Body;
    TExprPtr Call;
    bool Compound = false;
    std::vector<TPlSqlDeclaration> CompoundDeclarations;
    std::vector<TTimingPoint> TimingPoints;
};

struct TObjectTypeDefinition {
    // "OBJECT", "TABLE", "VARRAY", "INCOMPLETE" (TYPE t;), "OPAQUE".
    std::string Kind;
    std::vector<TIdentifier> Supertype;
    std::vector<TField> Attributes;
    // Methods (Subprogram) and pragmas.
    std::vector<TPlSqlDeclaration> Methods;
    TTypeRef ElementType;
    bool ElementNotNull = false;
    TExprPtr Limit;
    bool Final = true;
    bool Instantiable = true;
};

struct TPlSqlUnit {
    TUnitKind Kind = TUnitKind::Procedure;
    bool AnonymousBlock = false;
    std::vector<TPlSqlToken> Tokens;
    // [Owner.]Name after the unit kind word.
    TIdentifier Owner;
    TIdentifier Name;
    // Procedure, function.
    std::unique_ptr<TPlSqlSubprogram> Subprogram;
    // Package, package body, type body (its methods): the declarations.
    std::vector<TPlSqlDeclaration> Declarations;
    // Package body: BEGIN ... (none without one). Anonymous block: the block.
    std::unique_ptr<TPlSqlBlock> Block;
    // AUTHID CURRENT_USER and the other options of a package or type.
    std::vector<std::string> Options;
    TTriggerDefinition Trigger;
    TObjectTypeDefinition Type;
    std::string LibraryPath;
};

}  // namespace quillmark::sandbox::plsql
