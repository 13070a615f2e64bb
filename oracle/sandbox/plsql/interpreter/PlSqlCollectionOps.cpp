// Collections in the interpreter: the types blocks, packages and the schema
// declare, DBMS_OUTPUT's own two, constructors, whole-collection assignment
// and the methods (COUNT, FIRST, NEXT, EXISTS, DELETE, EXTEND, TRIM, ...).
#include <cmath>

#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// Used wherever a collection's type differs from the expected one; types are compared by pointer,
// so two separately declared types never match.
EOracleError WrongType(TSourcePos pos) {
    return PlsStatementError(pos, "PLS-00382: expression is of wrong type");
}

TPlType Text32767() {
    TPlType text;
    text.Kind = TPlTypeKind::Varchar;
    text.Length = 32767;
    return text;
}

// DBMS_OUTPUT.CHARARR: TABLE OF VARCHAR2(32767) INDEX BY BINARY_INTEGER.
const TPlCollectionTypePtr& CharArrType() {
    // Built once on first use, so every lookup returns the same pointer, and the pointer
    // comparisons in GetOutputLines and EvalCollection depend on that.
    static const TPlCollectionTypePtr type = [] {
        auto made = std::make_shared<TPlCollectionType>();
        made->Name = "DBMS_OUTPUT.CHARARR";
        made->Kind = TCollectionKind::AssociativeArray;
        made->Element = Text32767();
        return made;
    }();
    return type;
}

// DBMSOUTPUT_LINESARRAY: VARRAY(2147483647) OF VARCHAR2(32767).
const TPlCollectionTypePtr& LinesArrayType() {
    static const TPlCollectionTypePtr type = [] {
        auto made = std::make_shared<TPlCollectionType>();
        made->Name = "DBMSOUTPUT_LINESARRAY";
        made->Kind = TCollectionKind::Varray;
        made->Element = Text32767();
        made->Limit = 2147483647;
        return made;
    }();
    return type;
}

// A count argument (EXTEND(n), TRIM(n), numlines) as the PLS_INTEGER it is; NULL counts 0.
int64_t CountOf(const TOracleValue& value) {
    // A NULL count gives 0, and fractions round like subscripts, so 2.5 gives 3. Negative counts
    // pass through: EXTEND(-1) then does nothing, while TRIM(-1) fails in Trim.
    const TOracleValue number = ValueNumber(value);
    if (number.IsNull()) {
        return 0;
    }
    const double rounded =
        number.IsInteger() ? static_cast<double>(number.AsInteger()) : std::round(number.AsFloat());
    if (std::fabs(rounded) > 2147483647.0) {
        throw TPlSqlException::ValueError("");
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

// Each call builds a new type object, so two declarations with the same text are distinct types
// for assignment. Record and collection elements are rejected as unsupported. The kind is VARRAY
// when the declaration says so, an associative array when INDEX BY is present, and a nested table
// otherwise.
TPlCollectionTypePtr TInterpreter::DeclareCollectionType(const TPlSqlDeclaration& declaration,
                                                         TScope& scope) {
    const TSourcePos pos = declaration.Name.Pos;
    const TPlType element = TypeOf(declaration.Type, scope);
    if (element.Kind == TPlTypeKind::Record) {
        throw Unsupported("a collection of records", pos);
    }
    if (element.Kind == TPlTypeKind::Collection) {
        throw Unsupported("a collection of collections", pos);
    }
    auto type = std::make_shared<TPlCollectionType>();
    type->Name = declaration.Name.Name;
    type->Element = element;
    type->ElementNotNull = declaration.NotNull;
    if (declaration.CollectionKind == "VARRAY") {
        type->Kind = TCollectionKind::Varray;
        if (!declaration.Limit) {
            throw Unsupported("a VARRAY without a limit", pos);
        }
        // The limit is evaluated once, at declaration, and must be an integer from 1 to
        // 2147483647, so VARRAY(0) and VARRAY(2.5) both raise VALUE_ERROR.
        const TOracleValue limit = ValueNumber(Eval(*declaration.Limit, scope));
        if (limit.IsNull() || !limit.IsInteger() || limit.AsInteger() < 1 ||
            limit.AsInteger() > 2147483647) {
            throw TPlSqlException::ValueError("");
        }
        type->Limit = limit.AsInteger();
    } else if (!declaration.IndexBy.Empty()) {
        type->Kind = TCollectionKind::AssociativeArray;
        // VARCHAR2(n) and the integer types, also as v%TYPE.
        const TTypeRef& index = declaration.IndexBy;
        const TPlType key = TypeOf(index, scope);
        // A VARCHAR2(n) index gives text keys of at most n bytes, and an integer type gives
        // numeric keys. Any other index type is reported with its dotted name.
        if (key.Kind == TPlTypeKind::Varchar) {
            type->TextIndex = true;
            type->IndexLength = key.Length;
        } else if (key.Kind != TPlTypeKind::Integer) {
            std::string shown;
            for (const TIdentifier& part : index.Name) {
                shown += (shown.empty() ? "" : ".") + part.Name;
            }
            throw Unsupported("INDEX BY " + shown, index.Pos);
        }
    } else {
        type->Kind = TCollectionKind::NestedTable;
    }
    return type;
}

// A reference with an attribute or a REF type never names a collection type here, and nullptr
// tells the caller that the type is not a collection.
TPlCollectionTypePtr TInterpreter::CollectionType(const TTypeRef& type, TScope& scope) {
    if (!type.Attribute.empty() || type.IsRef) {
        return nullptr;
    }
    std::vector<std::string> name;
    for (const TIdentifier& part : type.Name) {
        name.push_back(part.Name);
    }
    return CollectionTypeNamed(name, scope);
}

TPlCollectionTypePtr TInterpreter::CollectionTypeNamed(const std::vector<std::string>& name,
                                                       TScope& scope) {
    // A nullptr result means that no collection type has this name.
    if (name.empty() || name.size() > 3) {
        return nullptr;
    }
    std::vector<std::string> unqualified = name;
    // Dropping a leading SYS lets SYS.DBMS_OUTPUT.CHARARR and SYS.DBMSOUTPUT_LINESARRAY match the
    // built-ins; the lookups below still use the name as written.
    if (unqualified.size() >= 2 && unqualified[0] == "SYS") {
        unqualified.erase(unqualified.begin());
    }
    if (unqualified == std::vector<std::string>{"DBMS_OUTPUT", "CHARARR"}) {
        return CharArrType();
    }
    if (unqualified == std::vector<std::string>{"DBMSOUTPUT_LINESARRAY"}) {
        return LinesArrayType();
    }
    if (name.size() == 1) {
        // One-part names are searched innermost scope first, then as a schema type in the current
        // schema, passed as an empty owner.
        for (TScope* current = &scope; current != nullptr; current = current->Parent) {
            const auto found = current->CollectionTypes.find(name[0]);
            if (found != current->CollectionTypes.end()) {
                return found->second;
            }
        }
        return SchemaCollectionType("", name[0]);
    }
    // package.type or owner.package.type; owner.type.
    const std::string owner = name.size() == 3 ? name[0] : session_.Schema();
    // The next-to-last part is the package in both the two-part and three-part forms. If that
    // package exists but has no such public type, the result is nullptr and no schema type is
    // tried.
    if (TPackageState* package = Package(owner, name[name.size() - 2])) {
        const auto found = package->PublicScope.CollectionTypes.find(name.back());
        return found != package->PublicScope.CollectionTypes.end() ? found->second : nullptr;
    }
    return name.size() == 2 ? SchemaCollectionType(name[0], name[1]) : nullptr;
}

// The result is cached in the session state under owner.name. It is returned directly while the
// catalog generation is unchanged; otherwise the source is reloaded and the type is rebuilt only
// if that text changed.
TPlCollectionTypePtr TInterpreter::SchemaCollectionType(const std::string& owner,
                                                        const std::string& name) {
    const auto object = FindUnit(owner, name);
    if (!object || object->Type != "TYPE") {
        return nullptr;
    }
    TPlSqlSessionState::TSchemaCollection& known =
        state_.CollectionTypes[object->Owner + "." + object->Name];
    if (known.Type && known.Generation == session_.CatalogGeneration()) {
        return known.Type;
    }
    std::string source;
    const std::shared_ptr<TPlSqlUnit> unit = LoadUnit(*object, TSourcePos{}, &source);
    // Keeping the same object when the source is unchanged keeps earlier variables of this type
    // assignable, since types are compared by pointer.
    if (known.Type && known.Source == source) {
        known.Generation = session_.CatalogGeneration();
        return known.Type;
    }
    const TObjectTypeDefinition& definition = unit->Type;
    // Only TABLE and VARRAY object types become collections; any other kind gives nullptr.
    if (definition.Kind != "TABLE" && definition.Kind != "VARRAY") {
        return nullptr;
    }
    // The element type is resolved as the type's own owner sees it.
    TPlSqlDeclaration declaration;
    declaration.Name = unit->Name;
    declaration.Name.Name = object->Owner + "." + object->Name;
    declaration.CollectionKind = definition.Kind;
    declaration.NotNull = definition.ElementNotNull;
    declaration.Type = definition.ElementType;
    // Only a numeric literal limit is accepted, and it is copied into a new expression that the
    // declaration owns.
    if (definition.Limit) {
        if (definition.Limit->Kind != TExprKind::Number) {
            throw Unsupported("this VARRAY limit", definition.Limit->Pos);
        }
        declaration.Limit = std::make_unique<TPlSqlExpr>();
        declaration.Limit->Kind = TExprKind::Number;
        declaration.Limit->Value = definition.Limit->Value;
        declaration.Limit->Pos = definition.Limit->Pos;
    }
    // A fresh root scope, so none of the caller's block-local names are visible while the element
    // type is resolved.
    TScope root;
    known.Type = DeclareCollectionType(declaration, root);
    known.Generation = session_.CatalogGeneration();
    known.Source = std::move(source);
    return known.Type;
}

// Returns a variable only when the expression names a collection variable as a whole, not one of
// its fields or an element v(i). Callers use nullptr to fall back to other forms.
TVariable* TInterpreter::WholeCollection(const TPlSqlExpr& expr, TScope& scope) {
    if (expr.Kind != TExprKind::Name) {
        return nullptr;
    }
    const TTarget target = ResolveTarget(expr, scope);
    if (target.Variable == nullptr || target.Variable->Type.Kind != TPlTypeKind::Collection ||
        !target.Field.empty() || target.Index != nullptr) {
        return nullptr;
    }
    return target.Variable;
}

TPlCollection TInterpreter::EvalCollection(const TPlSqlExpr& expr, const TPlCollectionTypePtr& type,
                                           TScope& scope) {
    // Cases are tried in order: NULL for a nested table or varray, then a whole variable, then a
    // constructor by type name, and last a function call. A MULTISET operator or any other
    // expression kind raises an error first.
    if (expr.Kind == TExprKind::Null && type->Kind != TCollectionKind::AssociativeArray) {
        return TPlCollection(type);
    }
    if (const TVariable* variable = WholeCollection(expr, scope)) {
        if (variable->Collection.Type() != type) {
            throw WrongType(expr.Pos);
        }
        // Returns a copy, so changes to the result never reach the source variable.
        return variable->Collection;
    }
    if (expr.Kind == TExprKind::Binary && expr.Op.rfind("MULTISET", 0) == 0) {
        throw Unsupported(expr.Op, expr.Pos);
    }
    if (expr.Kind != TExprKind::Name || expr.Parts.empty()) {
        throw WrongType(expr.Pos);
    }
    // A constructor: the type's name, then its elements in parentheses.
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < expr.Parts.size() && expr.Parts[at].Kind == TNamePart::TKind::Identifier) {
        names.push_back(expr.Parts[at].Name);
        ++at;
    }
    // True only when exactly one call part follows the identifiers, as in t(1, 2); a bare t counts
    // as a constructor with no elements.
    const bool call = at + 1 == expr.Parts.size() && expr.Parts[at].Kind == TNamePart::TKind::Call;
    if (!names.empty() && (at == expr.Parts.size() || call)) {
        if (const TPlCollectionTypePtr named = CollectionTypeNamed(names, scope)) {
            // Associative arrays have no constructor, so using one as a constructor is reported as
            // a missing function.
            if (named->Kind == TCollectionKind::AssociativeArray) {
                throw PlsStatementError(expr.Pos, "PLS-00222: no function with name '" +
                                                      names.back() + "' exists in this scope");
            }
            if (named != type) {
                throw WrongType(expr.Pos);
            }
            TPlCollection made(type);
            // A constructor gives an empty non-null value, unlike TPlCollection(type) alone.
            // Append enforces the varray limit, so t(1, 2, 3) of a VARRAY(2) fails at the third
            // element.
            made.MakeEmpty();
            if (call) {
                for (const TArgument& argument : expr.Parts[at].Arguments) {
                    if (!argument.Name.empty() || argument.Choice) {
                        throw Unsupported("a named element in a constructor", expr.Pos);
                    }
                    made.Append(Eval(*argument.Value, scope));
                }
            }
            return made;
        }
    }
    // A function that returns a collection.
    returnedCollection_.reset();
    wantCollection_ = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{wantCollection_};
    TOracleValue ignored;
    const bool called = TryCall(expr, scope, &ignored, false);
    if (!called || !returnedCollection_) {
        throw WrongType(expr.Pos);
    }
    TPlCollection result = std::move(*returnedCollection_);
    returnedCollection_.reset();
    if (result.Type() != type) {
        throw WrongType(expr.Pos);
    }
    return result;
}

// The target must be a whole, non-constant collection variable of the identical type, and it
// receives a full copy of the value.
void TInterpreter::AssignCollection(const TPlSqlExpr& expr, const TPlCollection& value,
                                    TScope& scope) {
    TVariable* variable = WholeCollection(expr, scope);
    if (variable == nullptr || variable->Collection.Type() != value.Type()) {
        throw WrongType(expr.Pos);
    }
    if (variable->Constant) {
        throw PlsStatementError(expr.Pos, "PLS-00363: expression '" + expr.Parts.back().Name +
                                              "' cannot be used as an assignment target");
    }
    variable->Collection = value;
}

// Returns false when the name does not denote a method of a collection variable, so the caller can
// try other readings. statement tells whether the call stands alone as a statement rather than in
// an expression.
bool TInterpreter::TryCollectionMethod(const std::vector<std::string>& names,
                                       const std::vector<TArgument>& arguments, TScope& scope,
                                       TOracleValue* result, bool statement, TSourcePos pos) {
    if (names.size() < 2 || names.size() > 4) {
        return false;
    }
    // v.method, package.v.method, owner.package.v.method.
    TVariable* variable = nullptr;
    // For three or four parts, a local variable named by the first part wins, and then variable
    // stays null and the result is false. Otherwise the part third from the end is read as a
    // package and the next as its public variable.
    if (names.size() == 2) {
        variable = FindVariable(names[0], scope);
    } else if (FindVariable(names[0], scope) == nullptr) {
        const std::string owner = names.size() == 4 ? names[0] : session_.Schema();
        if (TPackageState* package = Package(owner, names[names.size() - 3])) {
            const auto found = package->PublicScope.Variables.find(names[names.size() - 2]);
            if (found != package->PublicScope.Variables.end()) {
                variable = found->second.get();
            }
        }
    }
    if (variable == nullptr || variable->Type.Kind != TPlTypeKind::Collection) {
        return false;
    }
    TPlCollection& collection = variable->Collection;
    const TCollectionKind kind = collection.Type()->Kind;
    const std::string& method = names.back();
    auto wrongArguments = [&]() {
        return PlsStatementError(
            pos, "PLS-00306: wrong number or types of arguments in call to '" + method + "'");
    };
    // Named arguments are rejected for every method.
    for (const TArgument& argument : arguments) {
        if (!argument.Name.empty()) {
            throw wrongArguments();
        }
    }
    auto argument = [&](std::size_t i) { return Eval(*arguments[i].Value, scope); };
    auto count = [&](std::size_t i) { return CountOf(argument(i)); };
    // function is for methods valid only in expressions with exactly that many arguments.
    // procedure is for methods valid only as statements, with at most that many arguments, on a
    // non-constant variable, since they change it.
    auto function = [&](std::size_t most) {
        if (statement) {
            throw PlsStatementError(
                pos, "PLS-00221: '" + method + "' is not a procedure or is undefined");
        }
        if (arguments.size() != most) {
            throw wrongArguments();
        }
    };
    auto procedure = [&](std::size_t most) {
        if (!statement) {
            throw PlsStatementError(
                pos, "PLS-00222: no function with name '" + method + "' exists in this scope");
        }
        if (arguments.size() > most) {
            throw wrongArguments();
        }
        if (variable->Constant) {
            throw PlsStatementError(pos, "PLS-00363: expression '" + names[names.size() - 2] +
                                             "' cannot be used as an assignment target");
        }
    };
    TOracleValue ignored;
    // A call used as a statement passes no result, so values land in a discarded local.
    TOracleValue& out = result != nullptr ? *result : ignored;
    if (method == "COUNT") {
        function(0);
        out = TOracleValue(collection.Count());
    } else if (method == "FIRST") {
        function(0);
        out = collection.First();
    } else if (method == "LAST") {
        function(0);
        out = collection.Last();
    } else if (method == "LIMIT") {
        function(0);
        out = collection.Limit();
    } else if (method == "NEXT") {
        function(1);
        out = collection.Next(argument(0));
    } else if (method == "PRIOR") {
        function(1);
        out = collection.Prior(argument(0));
    } else if (method == "EXISTS") {
        function(1);
        out = BooleanValue(collection.Exists(argument(0)));
    } else if (method == "DELETE") {
        procedure(2);
        // Without arguments, every element is deleted; a varray allows only that form. One
        // argument deletes a single element, by passing low as both bounds, and two arguments
        // delete an inclusive range.
        if (arguments.empty()) {
            collection.DeleteAll();
        } else if (kind == TCollectionKind::Varray) {
            throw wrongArguments();
        } else {
            const TOracleValue low = argument(0);
            collection.Delete(low, arguments.size() == 2 ? argument(1) : low);
        }
    } else if (method == "EXTEND") {
        procedure(2);
        if (kind == TCollectionKind::AssociativeArray) {
            throw wrongArguments();
        }
        // EXTEND adds one NULL, EXTEND(n) adds n NULLs and EXTEND(n, i) adds n copies of element
        // i. Associative arrays reject EXTEND and TRIM.
        const int64_t added = arguments.empty() ? 1 : count(0);
        collection.Extend(added, arguments.size() == 2 ? std::optional(argument(1)) : std::nullopt);
    } else if (method == "TRIM") {
        procedure(1);
        if (kind == TCollectionKind::AssociativeArray) {
            throw wrongArguments();
        }
        collection.Trim(arguments.empty() ? 1 : count(0));
    } else {
        // An unknown method raises PLS-00302 instead of returning false, because the name did
        // resolve to a collection variable.
        throw PlsStatementError(pos, "PLS-00302: component '" + method + "' must be declared");
    }
    return true;
}

// The target must be a whole variable of one of the two DBMS_OUTPUT types, compared by pointer. Up
// to count lines are taken from the session output, stopping early when none remain; for example,
// a count of 5 with 3 lines waiting yields 3 elements and sets count to 3. A NULL count reads
// nothing.
void TInterpreter::GetOutputLines(const TPlSqlExpr& lines, const TPlSqlExpr& count, TScope& scope) {
    const TVariable* target = WholeCollection(lines, scope);
    if (target == nullptr || (target->Collection.Type() != CharArrType() &&
                              target->Collection.Type() != LinesArrayType())) {
        throw PlsStatementError(
            lines.Pos, "PLS-00306: wrong number or types of arguments in call to 'GET_LINES'");
    }
    const int64_t most = CountOf(Eval(count, scope));
    TPlCollection read(target->Collection.Type());
    read.MakeEmpty();
    int64_t got = 0;
    while (got < most) {
        const std::optional<std::string> line = session_.Output().GetLine();
        if (!line) {
            break;
        }
        // Keys start at 1 because read starts empty, and for LINESARRAY Append also enforces its
        // limit.
        read.Append(TOracleValue(*line));
        ++got;
    }
    // The collection is assigned as a whole before count is set to the number of lines read.
    AssignCollection(lines, read, scope);
    Assign(count, TOracleValue(got), scope);
}

}  // namespace quillmark::sandbox::plsql
