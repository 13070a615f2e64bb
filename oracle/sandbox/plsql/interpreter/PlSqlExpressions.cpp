// Expressions of the interpreter: evaluated here where PL/SQL alone decides,
// through a query of DUAL where Oracle's SQL functions do the work.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/AsciiText.h"
#include "oracle/sandbox/plsql/StandardNames.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/OracleTypes.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// A literal with no '.', exponent or d/f suffix that parses completely as int64 stays an integer,
// so "42" gives 42. Anything else takes the double path, including a digit string too long for
// int64.
TOracleValue NumberLiteral(const std::string& text) {
    if (text.find_first_of(".eEdDfF") == std::string::npos) {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) {
            return TOracleValue(value);
        }
    }
    double value = 0;
    std::string digits = text;
    // Trailing d/D/f/F suffix letters are stripped before conversion, so "1.5d" is read as "1.5".
    while (!digits.empty() && std::string("dDfF").find(digits.back()) != std::string::npos) {
        digits.pop_back();
    }
    TextToNumber(digits, value);
    return NormalNumber(value);
}

double Number(const TOracleValue& value) {
    return value.IsInteger() ? static_cast<double>(value.AsInteger()) : value.AsFloat();
}

// The value goes through the DATE conversion first, so strings and other types are accepted.
// Fractional seconds are set to 0.
TDateTime DateTimeOf(const TOracleValue& value) {
    const TOracleDate date = ConvertTo(TPlType{TPlTypeKind::Date}, value).AsDate();
    return TDateTime{date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second, 0};
}

TOracleValue DateValue(const TDateTime& value) {
    return TOracleValue(
        TOracleDate{value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second});
}

// All four spellings of inequality count as comparisons, and EvalBinary treats every one of them
// as "not equal".
bool IsComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "!=" || op == "~=" || op == "^=" || op == "<" ||
           op == ">" || op == "<=" || op == ">=";
}

// These expression kinds produce a boolean. EvalInSql wraps them in a CASE because the SELECT list
// needs a value, not a condition.
bool IsCondition(const TPlSqlExpr& expr) {
    switch (expr.Kind) {
        case TExprKind::IsNull:
        case TExprKind::Like:
        case TExprKind::Between:
        case TExprKind::In:
            return true;
        case TExprKind::Binary:
            return IsComparison(expr.Op) || expr.Op == "AND" || expr.Op == "OR";
        case TExprKind::Unary:
            return expr.Op == "NOT";
        default:
            return false;
    }
}

}  // namespace

// The search starts in the innermost scope and follows Parent outward, so the nearest declaration
// shadows outer ones. It returns nullptr when no scope declares the name.
TVariable* TInterpreter::FindVariable(const std::string& name, TScope& scope) {
    for (TScope* current = &scope; current != nullptr; current = current->Parent) {
        const auto found = current->Variables.find(name);
        if (found != current->Variables.end()) {
            return found->second.get();
        }
    }
    return nullptr;
}

// Binds are stored with a leading colon and an upper-case name, so "x" matches ":X". A name with
// no bind raises ORA-01008.
TOracleVariable& TInterpreter::BindNamed(const std::string& name) {
    const std::string key = ":" + ascii::Upper(name);
    for (TOracleVariable& variable : binds_) {
        if (variable.Name == key) {
            return variable;
        }
    }
    throw OraError(1008, "not all variables bound");
}

// The name is resolved in this order: trigger row or host bind, then local variable, then package
// variable. An empty target, with nothing set, means the expression is none of these, and the
// caller decides what to do with it.
TInterpreter::TTarget TInterpreter::ResolveTarget(const TPlSqlExpr& expr, TScope& scope) {
    TTarget target;
    if (expr.Kind == TExprKind::Bind) {
        // Inside a row trigger, :NEW.col and :OLD.col reach here as a Bind expression with one
        // identifier part.
        if (triggerRow_ != nullptr && expr.Parts.size() == 1 &&
            expr.Parts[0].Kind == TNamePart::TKind::Identifier) {
            return TriggerRowTarget(expr.Value, expr.Parts[0].Name, expr.Pos);
        }
        if (!expr.Parts.empty()) {
            throw Unsupported("a bind variable with a qualifier", expr.Pos);
        }
        target.Bind = &BindNamed(expr.Value);
        return target;
    }
    if (expr.Kind != TExprKind::Name || expr.Parts.empty()) {
        return target;
    }
    const std::vector<TNamePart>& parts = expr.Parts;
    auto identifier = [&parts](std::size_t i) {
        return i < parts.size() && parts[i].Kind == TNamePart::TKind::Identifier;
    };
    if (!identifier(0)) {
        return target;
    }
    // v(i): an element of a collection variable.
    auto element = [&target, &parts](TVariable* variable, std::size_t at) {
        if (variable->Type.Kind == TPlTypeKind::Collection && parts.size() == at + 1 &&
            parts[at].Kind == TNamePart::TKind::Call && parts[at].Arguments.size() == 1 &&
            parts[at].Arguments[0].Name.empty()) {
            target.Variable = variable;
            target.Index = parts[at].Arguments[0].Value.get();
        }
    };
    if (TVariable* variable = FindVariable(parts[0].Name, scope)) {
        // An exception name is never a value or an assignment target.
        if (variable->IsException) {
            return target;
        }
        if (parts.size() == 1) {
            target.Variable = variable;
        } else if (parts.size() == 2 && identifier(1) &&
                   variable->Type.Kind == TPlTypeKind::Record) {
            target.Variable = variable;
            target.Field = parts[1].Name;
        } else {
            element(variable, 1);
        }
        return target;
    }
    // pkg.variable or owner.pkg.variable
    std::size_t at = 0;
    std::string owner = session_.Schema();
    const bool call = parts.back().Kind == TNamePart::TKind::Call;
    const std::size_t names = parts.size() - (call ? 1 : 0);
    if (names == 3 && identifier(1) && identifier(2)) {
        owner = parts[0].Name;
        at = 1;
    }
    if (names == at + 2 && identifier(at + 1) &&
        !(call && TStandardNames::IsSuppliedPackage(parts[at].Name))) {
        if (TPackageState* package = Package(owner, parts[at].Name)) {
            const auto found = package->PublicScope.Variables.find(parts[at + 1].Name);
            // Only the package's public scope is searched, and exceptions declared there are
            // skipped.
            if (found != package->PublicScope.Variables.end() && !found->second->IsException) {
                if (!call) {
                    target.Variable = found->second.get();
                } else {
                    element(found->second.get(), at + 2);
                }
            }
        }
    }
    return target;
}

// The qualifier is upper-cased and compared with the trigger's NEW and OLD names, while the column
// must match exactly. Anything else raises PLS-00049.
TInterpreter::TTarget TInterpreter::TriggerRowTarget(const std::string& which,
                                                     const std::string& column, TSourcePos pos) {
    const std::string name = ascii::Upper(which);
    const bool isNew = name == newName_;
    const std::vector<std::string>& columns = triggerRow_->Columns;
    const auto found = std::find(columns.begin(), columns.end(), column);
    if ((!isNew && name != oldName_) || found == columns.end()) {
        throw PlsError(pos, "PLS-00049: bad bind variable '" + name + "." + column + "'");
    }
    TTarget target;
    target.RowColumn = static_cast<std::size_t>(found - columns.begin());
    target.RowIsNew = isNew;
    std::vector<TOracleValue>& values = isNew ? triggerRow_->New : triggerRow_->Old;
    // RowValue points into the New or Old vector at the column's index, so reads and writes go
    // straight to the trigger row.
    target.RowValue = &values[target.RowColumn];
    return target;
}

// This applies only inside a trigger and only when the name is not a declared variable, so a local
// variable called INSERTING shadows the predicate. Other names return nullopt.
std::optional<TOracleValue> TInterpreter::TriggerPredicate(const TPlSqlExpr& expr, TScope& scope) {
    if (triggerRow_ == nullptr || expr.Kind != TExprKind::Name || expr.Parts.empty() ||
        expr.Parts[0].Kind != TNamePart::TKind::Identifier ||
        FindVariable(expr.Parts[0].Name, scope)) {
        return std::nullopt;
    }
    const std::string& name = expr.Parts[0].Name;
    const std::string& event = triggerRow_->Event;
    if (expr.Parts.size() == 1) {
        if (name == "INSERTING" || name == "UPDATING" || name == "DELETING") {
            return BooleanValue((name == "INSERTING" && event == "INSERT") ||
                                (name == "UPDATING" && event == "UPDATE") ||
                                (name == "DELETING" && event == "DELETE"));
        }
        return std::nullopt;
    }
    if (name != "UPDATING" || expr.Parts.size() != 2 ||
        expr.Parts[1].Kind != TNamePart::TKind::Call || expr.Parts[1].Arguments.size() != 1) {
        return std::nullopt;
    }
    // The column argument is evaluated before the event is checked. A NULL argument or a
    // non-UPDATE event gives FALSE. Otherwise UPDATING('col') is TRUE only if the upper-cased name
    // is one of the statement's SetColumns.
    const TOracleValue column = Eval(*expr.Parts[1].Arguments[0].Value, scope);
    if (event != "UPDATE" || column.IsNull()) {
        return BooleanValue(false);
    }
    const std::vector<std::string>& set = triggerRow_->SetColumns;
    return BooleanValue(std::find(set.begin(), set.end(), ascii::Upper(column.AsText())) !=
                        set.end());
}

void TInterpreter::Assign(const TPlSqlExpr& expr, const TOracleValue& value, TScope& scope) {
    const TTarget target = ResolveTarget(expr, scope);
    if (target.RowValue != nullptr) {
        // OLD values can never be assigned (ORA-04085), and NEW values only when the trigger
        // allows it (ORA-04084). Assigned records which NEW columns the body changed.
        if (!target.RowIsNew) {
            throw TPlSqlException::Oracle(4085,
                                          "cannot change the value of an OLD reference variable");
        }
        if (!triggerRow_->NewWritable) {
            throw TPlSqlException::Oracle(4084, "cannot change NEW values for this trigger type");
        }
        *target.RowValue = value;
        triggerRow_->Assigned[target.RowColumn] = true;
        return;
    }
    if (target.Bind != nullptr) {
        try {
            // A conversion failure into the bind's type is reported as ORA-06502.
            target.Bind->Value = ConvertForVariable(target.Bind->Type, value);
        } catch (const std::invalid_argument&) {
            throw TPlSqlException::ValueError("");
        }
        return;
    }
    if (target.Variable == nullptr) {
        throw PlsError(expr.Pos, "PLS-00363: expression cannot be used as an assignment target");
    }
    // A whole collection cannot be assigned here (PLS-00382). For an element, the index is
    // evaluated now and Set stores the value. The error names the part before the call, which is
    // the collection's name.
    if (target.Variable->Type.Kind == TPlTypeKind::Collection) {
        if (target.Index == nullptr) {
            throw PlsError(expr.Pos, "PLS-00382: expression is of wrong type");
        }
        if (target.Variable->Constant) {
            throw PlsError(expr.Pos, "PLS-00363: expression '" +
                                         expr.Parts[expr.Parts.size() - 2].Name +
                                         "' cannot be used as an assignment target");
        }
        target.Variable->Collection.Set(Eval(*target.Index, scope), value);
        return;
    }
    if (!target.Field.empty()) {
        // Fields are searched linearly by exact name, and an unknown field raises PLS-00302.
        for (auto& field : target.Variable->Fields) {
            if (field.first == target.Field) {
                field.second = value;
                return;
            }
        }
        throw PlsError(expr.Pos, "PLS-00302: component '" + target.Field + "' must be declared");
    }
    if (target.Variable->Constant) {
        throw PlsError(expr.Pos, "PLS-00363: expression '" + expr.Parts[0].Name +
                                     "' cannot be used as an assignment target");
    }
    // The value is converted to the variable's declared type before it is stored.
    target.Variable->Value = ConvertTo(target.Variable->Type, value);
}

TOracleValue TInterpreter::Eval(const TPlSqlExpr& expr, TScope& scope) {
    switch (expr.Kind) {
        case TExprKind::Number:
            return NumberLiteral(expr.Value);
        case TExprKind::String:
            // An empty string literal is NULL, as in Oracle.
            return expr.Value.empty() ? TOracleValue() : TOracleValue(expr.Value);
        case TExprKind::Null:
            return {};
        case TExprKind::Boolean:
            return BooleanValue(expr.Value == "TRUE");
        case TExprKind::Name:
        case TExprKind::Bind:
            return EvalName(expr, scope);
        case TExprKind::Inquiry:
            if (expr.Value == "PLSQL_LINE") {
                return TOracleValue(expr.Pos.Line);
            }
            return {};
        case TExprKind::Unary: {
            const TOracleValue operand = Eval(*expr.Operands[0], scope);
            if (expr.Op == "NOT") {
                // NOT NULL stays NULL. Otherwise the operand's truth value is inverted.
                return operand.IsNull() ? operand : BooleanValue(!IsTrue(operand));
            }
            // Unary + and - first convert the operand to a number. A NULL passes through
            // unchanged, and an integer is negated as int64.
            const TOracleValue number = ValueNumber(operand);
            if (expr.Op == "-" && !number.IsNull()) {
                return number.IsInteger() ? TOracleValue(-number.AsInteger())
                                          : TOracleValue(-number.AsFloat());
            }
            return number;
        }
        case TExprKind::Binary:
            return EvalBinary(expr, scope);
        case TExprKind::IsNull:
            // On a whole collection, IS NULL tests the collection's own null state, not an
            // element's value.
            if (const TVariable* collection = WholeCollection(*expr.Operands[0], scope)) {
                return BooleanValue(collection->Collection.IsNull() != expr.Negated);
            }
            return BooleanValue(Eval(*expr.Operands[0], scope).IsNull() != expr.Negated);
        case TExprKind::Between: {
            const TOracleValue value = Eval(*expr.Operands[0], scope);
            // This is three-valued logic. The result is definitely outside if either bound
            // comparison says so, even when the other is unknown: 5 BETWEEN NULL AND 3 is FALSE.
            // Otherwise any unknown comparison gives NULL.
            const auto low = CompareValues(value, Eval(*expr.Operands[1], scope));
            const auto high = CompareValues(value, Eval(*expr.Operands[2], scope));
            if ((low && *low < 0) || (high && *high > 0)) {
                return BooleanValue(expr.Negated);
            }
            if (!low || !high) {
                return {};
            }
            return BooleanValue(!expr.Negated);
        }
        // A match returns at once and skips the remaining items. Without a match, any NULL
        // comparison makes the result NULL, so 1 IN (2, NULL) is NULL and 1 NOT IN (2, NULL) is
        // NULL too.
        case TExprKind::In: {
            const TOracleValue value = Eval(*expr.Operands[0], scope);
            bool unknown = false;
            for (std::size_t i = 1; i < expr.Operands.size(); ++i) {
                const auto order = CompareValues(value, Eval(*expr.Operands[i], scope));
                if (order && *order == 0) {
                    return BooleanValue(!expr.Negated);
                }
                unknown = unknown || !order;
            }
            return unknown ? TOracleValue() : BooleanValue(expr.Negated);
        }
        // With no selector the CASE is searched and each WHEN is tested for TRUE. With a selector
        // each WHEN is compared, and an unknown comparison (nullopt) never equals 0, so it never
        // matches. WHENs after the first match are not evaluated.
        case TExprKind::Case: {
            TOracleValue selector;
            if (!expr.Operands.empty()) {
                selector = Eval(*expr.Operands[0], scope);
            }
            for (const TCaseBranch& branch : expr.Branches) {
                const TOracleValue when = Eval(*branch.When, scope);
                const bool match =
                    expr.Operands.empty() ? IsTrue(when) : CompareValues(selector, when) == 0;
                if (match) {
                    return Eval(*branch.Then, scope);
                }
            }
            return expr.Else ? Eval(*expr.Else, scope) : TOracleValue();
        }
        case TExprKind::TypedLiteral:
        case TExprKind::Like:
        case TExprKind::Cast:
            return EvalInSql(expr, scope);
        case TExprKind::Predicate:
            throw Unsupported(expr.Op, expr.Pos);
        case TExprKind::Keyword:
        case TExprKind::IsOfType:
        case TExprKind::New:
            break;
    }
    throw Unsupported("this kind of expression", expr.Pos);
}

TOracleValue TInterpreter::EvalBinary(const TPlSqlExpr& expr, TScope& scope) {
    const std::string& op = expr.Op;
    // Every operator beginning with MULTISET is rejected.
    if (op.rfind("MULTISET", 0) == 0) {
        throw Unsupported(op, expr.Pos);
    }
    if (IsComparison(op) && (WholeCollection(*expr.Operands[0], scope) != nullptr ||
                             WholeCollection(*expr.Operands[1], scope) != nullptr)) {
        throw Unsupported("a comparison of collections", expr.Pos);
    }
    if (op == "AND" || op == "OR") {
        const TOracleValue left = Eval(*expr.Operands[0], scope);
        // Short circuit: AND stops on a definite FALSE and OR stops on TRUE, while a NULL left
        // side never decides. NULL AND FALSE gives FALSE, NULL AND TRUE gives NULL, and TRUE OR x
        // never evaluates x.
        const bool decisive = op == "AND" ? (!left.IsNull() && !IsTrue(left)) : IsTrue(left);
        if (decisive) {
            return left;
        }
        const TOracleValue right = Eval(*expr.Operands[1], scope);
        if (op == "AND") {
            if (!right.IsNull() && !IsTrue(right)) {
                return right;
            }
            return left.IsNull() || right.IsNull() ? TOracleValue() : BooleanValue(true);
        }
        if (IsTrue(right)) {
            return right;
        }
        return left.IsNull() || right.IsNull() ? TOracleValue() : BooleanValue(false);
    }
    const TOracleValue left = Eval(*expr.Operands[0], scope);
    const TOracleValue right = Eval(*expr.Operands[1], scope);
    // If CompareValues cannot order the values, as with a NULL, every comparison gives NULL.
    if (IsComparison(op)) {
        const auto order = CompareValues(left, right);
        if (!order) {
            return {};
        }
        if (op == "=") {
            return BooleanValue(*order == 0);
        }
        if (op == "<") {
            return BooleanValue(*order < 0);
        }
        if (op == ">") {
            return BooleanValue(*order > 0);
        }
        if (op == "<=") {
            return BooleanValue(*order <= 0);
        }
        if (op == ">=") {
            return BooleanValue(*order >= 0);
        }
        return BooleanValue(*order != 0);
    }
    if (op == "||") {
        // An empty concatenation becomes NULL, keeping Oracle's rule that the empty string is
        // NULL.
        const std::string text = ValueText(left) + ValueText(right);
        return text.empty() ? TOracleValue() : TOracleValue(text);
    }
    // Arithmetic with a NULL operand gives NULL before any conversion or date handling.
    if (left.IsNull() || right.IsNull()) {
        if (op == "+" || op == "-" || op == "*" || op == "/" || op == "**" || op == "MOD" ||
            op == "REM") {
            return {};
        }
    }
    // Dates go through day numbers. Date minus date is the difference in days and may be
    // fractional. Date plus or minus a number moves by that many days, so adding 0.5 moves twelve
    // hours.
    if ((op == "+" || op == "-") && (left.IsDate() || right.IsDate())) {
        if (op == "-" && left.IsDate() && right.IsDate()) {
            return NormalNumber(DateToDayNumber(DateTimeOf(left)) -
                                DateToDayNumber(DateTimeOf(right)));
        }
        const TOracleValue date = left.IsDate() ? left : right;
        const TOracleValue days = ValueNumber(left.IsDate() ? right : left);
        const double sign = op == "-" ? -1 : 1;
        return DateValue(DayNumberToDate(DateToDayNumber(DateTimeOf(date)) + sign * Number(days)));
    }
    if (op == "+" || op == "-" || op == "*" || op == "/" || op == "**" || op == "MOD" ||
        op == "REM") {
        const TOracleValue a = ValueNumber(left);
        const TOracleValue b = ValueNumber(right);
        // Two integers take an exact int64 path for +, -, *, MOD and REM. If +, - or * overflow,
        // the operation is redone in double.
        if (a.IsInteger() && b.IsInteger() && op != "/" && op != "**") {
            int64_t result = 0;
            const int64_t x = a.AsInteger();
            const int64_t y = b.AsInteger();
            bool overflow = false;
            if (op == "+") {
                overflow = __builtin_add_overflow(x, y, &result);
            } else if (op == "-") {
                overflow = __builtin_sub_overflow(x, y, &result);
            } else if (op == "*") {
                overflow = __builtin_mul_overflow(x, y, &result);
            } else {
                // MOD and REM by 0 return x. Division by -1 returns 0 directly, which avoids the
                // one overflowing case, INT64_MIN % -1. C++ % takes the sign of x, so -7 MOD 3
                // gives -1.
                result = y == 0 ? x : (y == -1 ? 0 : x % y);
            }
            if (!overflow) {
                return TOracleValue(result);
            }
        }
        const double x = Number(a);
        const double y = Number(b);
        if (op == "+") {
            return NormalNumber(x + y);
        }
        if (op == "-") {
            return NormalNumber(x - y);
        }
        if (op == "*") {
            return NormalNumber(x * y);
        }
        if (op == "**") {
            return NormalNumber(std::pow(x, y));
        }
        if (op == "/") {
            // Only "/" raises ZERO_DIVIDE on a zero divisor; MOD and REM by zero return x.
            if (y == 0) {
                throw PredefinedException(1476);
            }
            return NormalNumber(x / y);
        }
        return y == 0 ? NormalNumber(x) : NormalNumber(std::fmod(x, y));
    }
    // Operators not handled above are passed to SQL.
    return EvalInSql(expr, scope);
}

// The lookup order is: host bind, trigger row, trigger predicate, variable, explicit cursor
// attribute, SQL%attribute, then SQLCODE, DDL event attributes and SQLERRM. Whatever is still
// unresolved is tried as a call and finally passed to SQL.
TOracleValue TInterpreter::EvalName(const TPlSqlExpr& expr, TScope& scope) {
    const TTarget target = ResolveTarget(expr, scope);
    if (target.Bind != nullptr) {
        return target.Bind->Value;
    }
    if (target.RowValue != nullptr) {
        return *target.RowValue;
    }
    if (const auto predicate = TriggerPredicate(expr, scope)) {
        return *predicate;
    }
    if (target.Variable != nullptr) {
        if (target.Index != nullptr) {
            return target.Variable->Collection.Get(Eval(*target.Index, scope));
        }
        if (target.Field.empty()) {
            // Reading a whole record as a single value is unsupported, and a whole collection
            // raises PLS-00382.
            if (target.Variable->Type.Kind == TPlTypeKind::Record) {
                throw Unsupported("a record as a value", expr.Pos);
            }
            if (target.Variable->Type.Kind == TPlTypeKind::Collection) {
                throw PlsError(expr.Pos, "PLS-00382: expression is of wrong type");
            }
            return target.Variable->Value;
        }
        for (const auto& field : target.Variable->Fields) {
            if (field.first == target.Field) {
                return field.second;
            }
        }
        throw PlsError(expr.Parts[1].Pos,
                       "PLS-00302: component '" + target.Field + "' must be declared");
    }
    const std::vector<TNamePart>& parts = expr.Parts;
    if (parts.size() == 2 && parts[1].Kind == TNamePart::TKind::Attribute) {
        // %ISOPEN never raises, and a cursor counts as open only with a live row source. Other
        // attributes on a closed cursor raise INVALID_CURSOR, and %FOUND and %NOTFOUND are NULL
        // before the first fetch.
        if (TVariable* cursor = DeclaredCursor(&expr, scope)) {
            const auto open = openCursors_.find(cursor);
            const bool isOpen = open != openCursors_.end() && open->second.Rows;
            const std::string& attribute = parts[1].Name;
            if (attribute == "ISOPEN") {
                return BooleanValue(isOpen);
            }
            if (!isOpen) {
                throw PredefinedException(1001);
            }
            if (attribute == "ROWCOUNT") {
                return TOracleValue(open->second.Count);
            }
            if (!open->second.Fetched) {
                return {};
            }
            return BooleanValue((attribute == "FOUND") == open->second.Found);
        }
    }
    // A negative rowCount_ means no SQL statement has run yet, so %ROWCOUNT, %FOUND and %NOTFOUND
    // are NULL. With rowCount_ 0, %FOUND is FALSE and %NOTFOUND is TRUE, and %ISOPEN is always
    // FALSE.
    if (parts.size() == 2 && parts[0].Name == "SQL" &&
        parts[1].Kind == TNamePart::TKind::Attribute) {
        const std::string& attribute = parts[1].Name;
        if (attribute == "ROWCOUNT") {
            return rowCount_ < 0 ? TOracleValue() : TOracleValue(rowCount_);
        }
        if (attribute == "ISOPEN") {
            return BooleanValue(false);
        }
        if (rowCount_ < 0) {
            return {};
        }
        return BooleanValue((attribute == "FOUND") == (rowCount_ > 0));
    }
    if (parts.size() == 1 && parts[0].Kind == TNamePart::TKind::Identifier) {
        if (parts[0].Name == "SQLCODE") {
            // handling_.back() is the innermost exception being handled. Outside any handler
            // SQLCODE is 0 and SQLERRM is the fixed success text.
            return TOracleValue(handling_.empty() ? 0 : handling_.back()->SqlCode());
        }
        if (const auto attribute = DdlEventAttribute(session_.DdlEvent(), parts[0].Name)) {
            return *attribute;
        }
        if (parts[0].Name == "SQLERRM") {
            return TOracleValue(handling_.empty() ? std::string("ORA-0000: normal, successful "
                                                                "completion")
                                                  : handling_.back()->SqlErrm());
        }
    }
    TOracleValue result;
    // A name still unresolved here is tried as a subprogram call. If that fails, the whole
    // expression is evaluated by SQL.
    if (TryCall(expr, scope, &result, false)) {
        return result;
    }
    return EvalInSql(expr, scope);
}

// Binds are named by position, :B1, :B2 and so on. The type is integer or date when the value is
// one, and string for everything else, floats included.
std::string TInterpreter::AddBind(std::vector<TOracleVariable>& binds, const TOracleValue& value) {
    TOracleVariable bind;
    bind.Name = ":B" + std::to_string(binds.size() + 1);
    bind.Type = value.IsInteger() ? vtInteger : (value.IsDate() ? vtDate : vtString);
    bind.Value = value;
    binds.push_back(bind);
    return bind.Name;
}

// The expression is run as SELECT ... FROM dual. A condition c becomes CASE WHEN c THEN 1 WHEN NOT
// (c) THEN 0 END, so an unknown condition yields NULL. The bind names in the repeated text refer
// to the same binds, and a query with no row gives NULL.
TOracleValue TInterpreter::EvalInSql(const TPlSqlExpr& expr, TScope& scope) {
    std::vector<TOracleVariable> binds;
    std::string text = RenderSql(expr, scope, binds);
    if (IsCondition(expr)) {
        text = "CASE WHEN " + text + " THEN 1 WHEN NOT (" + text + ") THEN 0 END";
    }
    const auto cursor = RunText("SELECT " + text + " FROM dual", binds);
    TOracleRow row;
    if (!cursor->Fetch(row) || row.empty()) {
        return {};
    }
    return row[0];
}

// Literals are written inline, and values only PL/SQL knows are evaluated now and passed as :Bn
// binds appended to binds.
std::string TInterpreter::RenderSql(const TPlSqlExpr& expr, TScope& scope,
                                    std::vector<TOracleVariable>& binds) {
    auto render = [&](const TExprPtr& operand) { return RenderSql(*operand, scope, binds); };
    switch (expr.Kind) {
        case TExprKind::Number:
            return expr.Value;
        case TExprKind::String:
            return QuoteLiteral(expr.Value);
        case TExprKind::Null:
            return "NULL";
        case TExprKind::Boolean:
        case TExprKind::Inquiry:
        case TExprKind::Bind:
            // SQL cannot take a PL/SQL boolean, an inquiry directive or a host bind inline, so
            // each is evaluated here and bound.
            return AddBind(binds, Eval(expr, scope));
        case TExprKind::TypedLiteral:
            return expr.Op + " " + QuoteLiteral(expr.Value);
        case TExprKind::Keyword:
            return expr.Value;
        case TExprKind::Name: {
            const TTarget target = ResolveTarget(expr, scope);
            const std::vector<TNamePart>& parts = expr.Parts;
            // SQL%attributes, SQLCODE, SQLERRM and DDL event attributes exist only in PL/SQL, so
            // they are evaluated here rather than sent to SQL.
            const bool special =
                (parts.size() == 2 && parts[0].Name == "SQL") ||
                (parts.size() == 1 && (parts[0].Name == "SQLCODE" || parts[0].Name == "SQLERRM" ||
                                       DdlEventAttribute(nullptr, parts[0].Name)));
            TOracleValue value;
            if (target.Found() || special) {
                return AddBind(binds, EvalName(expr, scope));
            }
            if (TryCall(expr, scope, &value, false)) {
                return AddBind(binds, value);
            }
            // Any other name is written out for SQL to resolve as a function or column. Named
            // arguments are kept and each argument is rendered recursively, so NVL(v, 0) with a
            // local v becomes NVL(:B1, 0).
            std::string text;
            for (const TNamePart& part : parts) {
                switch (part.Kind) {
                    case TNamePart::TKind::Identifier:
                        text += (text.empty() ? "" : ".") + part.Name;
                        break;
                    case TNamePart::TKind::Call: {
                        text += "(";
                        bool first = true;
                        for (const TArgument& argument : part.Arguments) {
                            text += first ? "" : ", ";
                            first = false;
                            if (!argument.Name.empty()) {
                                text += argument.Name + " => ";
                            }
                            text += render(argument.Value);
                        }
                        text += ")";
                        break;
                    }
                    case TNamePart::TKind::Attribute:
                    case TNamePart::TKind::DbLink:
                        throw Unsupported("this reference", part.Pos);
                }
            }
            return text;
        }
        case TExprKind::Unary:
            return "(" + expr.Op + " " + render(expr.Operands[0]) + ")";
        case TExprKind::Binary:
            // Each operation is fully parenthesised, so the SQL text keeps the tree's grouping
            // whatever SQL's precedence is.
            if (IsComparison(expr.Op) || expr.Op == "AND" || expr.Op == "OR" || expr.Op == "||" ||
                expr.Op == "+" || expr.Op == "-" || expr.Op == "*" || expr.Op == "/") {
                return "(" + render(expr.Operands[0]) + " " + expr.Op + " " +
                       render(expr.Operands[1]) + ")";
            }
            // MOD and ** become SQL function calls. REM and other operators are unsupported here.
            if (expr.Op == "MOD" || expr.Op == "**") {
                return (expr.Op == "MOD" ? "MOD(" : "POWER(") + render(expr.Operands[0]) + ", " +
                       render(expr.Operands[1]) + ")";
            }
            break;
        case TExprKind::IsNull:
            return "(" + render(expr.Operands[0]) + (expr.Negated ? " IS NOT NULL)" : " IS NULL)");
        case TExprKind::Like: {
            std::string text = "(" + render(expr.Operands[0]) + (expr.Negated ? " NOT " : " ") +
                               expr.Op + " " + render(expr.Operands[1]);
            if (expr.Operands.size() > 2) {
                text += " ESCAPE " + render(expr.Operands[2]);
            }
            return text + ")";
        }
        case TExprKind::Between:
            return "(" + render(expr.Operands[0]) + (expr.Negated ? " NOT" : "") + " BETWEEN " +
                   render(expr.Operands[1]) + " AND " + render(expr.Operands[2]) + ")";
        case TExprKind::In: {
            std::string text =
                "(" + render(expr.Operands[0]) + (expr.Negated ? " NOT" : "") + " IN (";
            for (std::size_t i = 1; i < expr.Operands.size(); ++i) {
                text += (i > 1 ? ", " : "") + render(expr.Operands[i]);
            }
            return text + "))";
        }
        case TExprKind::Case: {
            std::string text = "CASE";
            if (!expr.Operands.empty()) {
                text += " " + render(expr.Operands[0]);
            }
            for (const TCaseBranch& branch : expr.Branches) {
                text += " WHEN " + render(branch.When) + " THEN " + render(branch.Then);
            }
            if (expr.Else) {
                text += " ELSE " + render(expr.Else);
            }
            return text + " END";
        }
        case TExprKind::Cast:
            // Only CAST(x AS type) is rendered. The type is written as its dotted name with its
            // size arguments, for example NUMBER(10,2), and other cast forms are unsupported.
            if (expr.Op == "CAST" && expr.Parts.empty()) {
                std::string type;
                for (const TIdentifier& part : expr.Type.Name) {
                    type += (type.empty() ? "" : ".") + part.Name;
                }
                if (!expr.Type.Arguments.empty()) {
                    type += "(";
                    for (std::size_t i = 0; i < expr.Type.Arguments.size(); ++i) {
                        type += (i > 0 ? "," : "") + expr.Type.Arguments[i];
                    }
                    type += ")";
                }
                return "CAST(" + render(expr.Operands[0]) + " AS " + type + ")";
            }
            break;
        case TExprKind::Predicate:
        case TExprKind::IsOfType:
        case TExprKind::New:
            break;
    }
    throw Unsupported("this kind of expression", expr.Pos);
}

}  // namespace quillmark::sandbox::plsql
