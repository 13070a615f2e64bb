/*
 * Runs parsed PL/SQL by walking its syntax tree: anonymous blocks, event triggers and row triggers
 * on tables. Each entry point pushes a TFrame onto frames_, runs the code in a root TScope, and on
 * a TPlSqlException adds an ORA-06512 trace line built from the line the frame last recorded, then
 * pops the frame. RunBlock opens a child scope, runs Declare over the declarations, runs the
 * statements and picks an exception handler. RunStatement records its line in the top frame and
 * returns a TFlow that loops and blocks pass outward. The methods share several members: cursors_
 * and openCursors_, keyed by variable address; the handling_ stack used by a bare RAISE;
 * exitLabel_ for labelled EXIT and CONTINUE; and depth_, which limits block nesting.
 */
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"

#include <cmath>

#include "oracle/sandbox/plsql/StandardNames.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// The built-in type a declaration names, or Any when PL/SQL would take it
// as is; nothing for types the interpreter does not have.
std::optional<TPlType> BuiltinType(const TTypeRef& type) {
    // The caller must pass a type with at least one name part; TypeOf only calls this for
    // single-part names with no attribute.
    const std::string& name = type.Name[0].Name;
    // Gives argument i as an integer, or the fallback when that argument is absent or written as
    // "*". Non-numeric text becomes 0 through atoi.
    auto argument = [&type](std::size_t i, int fallback) {
        return i < type.Arguments.size() && type.Arguments[i] != "*"
                   ? std::atoi(type.Arguments[i].c_str())
                   : fallback;
    };
    TPlType result;
    if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL" || name == "DEC" ||
        name == "FLOAT" || name == "REAL" || name == "DOUBLE PRECISION" ||
        name == "BINARY_DOUBLE" || name == "BINARY_FLOAT") {
        result.Kind = TPlTypeKind::Number;
        // Only the fixed-point names take precision and scale. NUMBER gives precision -1 and scale
        // -1, NUMBER(5) gives 5 and 0, NUMBER(5,2) gives 5 and 2, and NUMBER(*,2) gives -1 and 2.
        // FLOAT and the binary types keep TPlType's defaults.
        if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL" || name == "DEC") {
            result.Precision = argument(0, -1);
            result.Scale = argument(1, type.Arguments.empty() ? -1 : 0);
        }
    } else if (name == "INTEGER" || name == "INT" || name == "SMALLINT" || name == "PLS_INTEGER" ||
               name == "BINARY_INTEGER" || name == "NATURAL" || name == "NATURALN" ||
               name == "POSITIVE" || name == "POSITIVEN" || name == "SIMPLE_INTEGER" ||
               name == "SIGNTYPE") {
        result.Kind = TPlTypeKind::Integer;
    } else if (name == "VARCHAR2" || name == "VARCHAR" || name == "STRING" || name == "NVARCHAR2" ||
               name == "LONG") {
        result.Kind = TPlTypeKind::Varchar;
        // With no length given, LONG gets 32760 and the other names get 32767.
        result.Length = argument(0, name == "LONG" ? 32760 : 32767);
    } else if (name == "CHAR" || name == "NCHAR" || name == "CHARACTER") {
        result.Kind = TPlTypeKind::Char;
        result.Length = argument(0, 1);
    } else if (name == "DATE" || name.rfind("TIMESTAMP", 0) == 0) {
        result.Kind = TPlTypeKind::Date;
    } else if (name == "BOOLEAN") {
        result.Kind = TPlTypeKind::Boolean;
    } else if (name == "CLOB" || name == "NCLOB") {
        result.Kind = TPlTypeKind::Clob;
    } else if (name == "ROWID" || name == "UROWID" || name == "RAW") {
        // Row identifiers and RAW are held as text. Their length defaults to 4000.
        result.Kind = TPlTypeKind::Varchar;
        result.Length = argument(0, 4000);
    } else {
        // An unknown name is not an error here. TypeOf goes on to try collection types before it
        // gives up.
        return std::nullopt;
    }
    return result;
}

}  // namespace

TInterpreter::TInterpreter(TSessionState& session, TSandboxResolver& resolver,
                           TPlSqlSessionState& state, TSqlRunner runSql,
                           std::vector<TOracleVariable>& binds)
    : session_(session),
      resolver_(resolver),
      state_(state),
      runSql_(std::move(runSql)),
      binds_(binds) {}

void TInterpreter::RunAnonymousBlock(const TPlSqlUnit& unit) {
    TFrame frame;
    frame.Unit = &unit;
    // frames_ keeps the address of this local frame, so the frame must be popped on every way out
    // of this method.
    frames_.push_back(&frame);
    TScope root;
    try {
        RunBlock(*unit.Block, root);
    } catch (TPlSqlException& error) {
        error.AddTrace("ORA-06512: at line " + std::to_string(frame.Line));
        frames_.pop_back();
        throw;
    }
    frames_.pop_back();
}

void TInterpreter::RunEventTrigger(const TObjectRecord& object) {
    // The unit is held by shared_ptr for the whole run, so the frame's Unit pointer and the
    // trigger reference stay valid while the trigger runs.
    const std::shared_ptr<TPlSqlUnit> unit = LoadUnit(object, TSourcePos{}, nullptr);
    const TTriggerDefinition& trigger = unit->Trigger;
    TFrame frame;
    frame.Unit = unit.get();
    frames_.push_back(&frame);
    TScope root;
    // Oracle counts a trigger's lines from its body.
    int firstLine = 1;
    if (trigger.Body) {
        firstLine = trigger.Body->Pos.Line;
    } else if (trigger.Call) {
        firstLine = trigger.Call->Pos.Line;
    }
    frame.Line = firstLine;
    try {
        // A nonempty token range means the trigger has a WHEN clause. It is checked before the
        // trigger's action runs.
        if (trigger.WhenFirst < trigger.WhenEnd) {
            TSqlStatement condition;
            condition.FirstToken = trigger.WhenFirst;
            condition.EndToken = trigger.WhenEnd;
            std::vector<TOracleVariable> binds;
            // SqlText turns the WHEN tokens into SQL text. Any PL/SQL values it refers to go into
            // the local binds.
            const std::string text = SqlText(condition, *unit, root, binds);
            // The CASE wrapper yields 1 only when the condition is true. A false or unknown
            // condition gives 0, so both of those skip the trigger.
            const auto cursor =
                RunText("SELECT CASE WHEN " + text + " THEN 1 ELSE 0 END FROM dual", binds);
            TOracleRow row;
            // This early return bypasses the pop at the end of the method, so the frame is popped
            // here first.
            if (!cursor->Fetch(row) || row.empty() || row[0].IsNull() || row[0].AsText() != "1") {
                frames_.pop_back();
                return;
            }
        }
        if (trigger.Call) {
            // A false result means the CALL target did not resolve to anything callable. It is
            // reported as PLS-00221 at the call's position.
            if (!TryCall(*trigger.Call, root, nullptr, true)) {
                const TSourcePos pos = trigger.Call->Pos;
                throw PlsError(pos, "PLS-00221: '" + trigger.Call->Parts.front().Name +
                                        "' is not a procedure or is undefined");
            }
        } else if (trigger.Body) {
            RunBlock(*trigger.Body, root);
        }
    } catch (TPlSqlException& error) {
        error.AddTrace("ORA-06512: at line " + std::to_string(frame.Line - firstLine + 1));
        frames_.pop_back();
        throw;
    } catch (...) {
        frames_.pop_back();
        throw;
    }
    frames_.pop_back();
}

void TInterpreter::RunTableTrigger(const TObjectRecord& object, TTriggerRow& row) {
    const std::shared_ptr<TPlSqlUnit> unit = LoadUnit(object, TSourcePos{}, nullptr);
    const TTriggerDefinition& trigger = unit->Trigger;
    // Compound triggers are refused before any state is changed, so no cleanup is needed.
    if (trigger.Compound) {
        throw Unsupported("compound triggers", trigger.Body ? trigger.Body->Pos : TSourcePos{});
    }
    TFrame frame;
    frame.Unit = unit.get();
    // The trace name is the owner and name in double quotes, for example "HR.T1".
    frame.TraceName = "\"" + object.Owner + "." + object.Name + "\"";
    frames_.push_back(&frame);
    // Expression evaluation reads the row's values through triggerRow_ for as long as the trigger
    // runs.
    triggerRow_ = &row;
    // A REFERENCING clause can rename the row correlation names. Without one, NEW and OLD are
    // used.
    newName_ = trigger.NewName.Empty() ? "NEW" : trigger.NewName.Name;
    oldName_ = trigger.OldName.Empty() ? "OLD" : trigger.OldName.Name;
    // The destructor restores the row state and pops the frame on every way out, including the
    // early return and thrown exceptions. That is why this method has no explicit pop.
    struct TRowReset {
        TInterpreter& Interpreter;
        ~TRowReset() {
            Interpreter.triggerRow_ = nullptr;
            Interpreter.rowNamesWithoutColon_ = false;
            Interpreter.frames_.pop_back();
        }
    } reset{*this};
    TScope root;
    // Oracle counts a trigger's lines from its body.
    int firstLine = 1;
    if (trigger.Body) {
        firstLine = trigger.Body->Pos.Line;
    } else if (trigger.Call) {
        firstLine = trigger.Call->Pos.Line;
    }
    frame.Line = firstLine;
    try {
        // The WHEN clause is evaluated only when the row has columns. For an empty row the action
        // runs without it.
        if (trigger.WhenFirst < trigger.WhenEnd && !row.Columns.empty()) {
            TSqlStatement condition;
            condition.FirstToken = trigger.WhenFirst;
            condition.EndToken = trigger.WhenEnd;
            std::vector<TOracleVariable> binds;
            // In a WHEN clause, NEW and OLD are written without a leading colon. The flag asks
            // SqlText to accept that form, and only while the condition is translated. If SqlText
            // throws, the reset guard clears the flag.
            rowNamesWithoutColon_ = true;
            const std::string text = SqlText(condition, *unit, root, binds);
            rowNamesWithoutColon_ = false;
            const auto cursor =
                RunText("SELECT CASE WHEN " + text + " THEN 1 ELSE 0 END FROM dual", binds);
            TOracleRow result;
            if (!cursor->Fetch(result) || result.empty() || result[0].IsNull() ||
                result[0].AsText() != "1") {
                return;
            }
        }
        if (trigger.Call) {
            if (!TryCall(*trigger.Call, root, nullptr, true)) {
                const TSourcePos pos = trigger.Call->Pos;
                throw PlsError(pos, "PLS-00221: '" + trigger.Call->Parts.front().Name +
                                        "' is not a procedure or is undefined");
            }
        } else if (trigger.Body) {
            RunBlock(*trigger.Body, root);
        }
    } catch (TPlSqlException& error) {
        error.AddTrace("ORA-06512: at " + frame.TraceName + ", line " +
                       std::to_string(frame.Line - firstLine + 1));
        throw;
    }
}

// RunLoop calls this on every iteration, so a break requested on the connection stops even an
// endless loop with CancelledError.
void TInterpreter::CheckBreak() {
    if (session_.Connection().BreakRequested()) {
        throw CancelledError();
    }
}

TPlType TInterpreter::TypeOf(const TTypeRef& type, TScope& scope) {
    // %TYPE on a single name that resolves to a variable copies that variable's type. Any other
    // %TYPE target yields a default TPlType.
    if (type.Attribute == "TYPE") {
        if (type.Name.size() == 1) {
            if (TVariable* variable = FindVariable(type.Name[0].Name, scope)) {
                return variable->Type;
            }
        }
        // A column's type: the value is taken as the column gives it.
        return TPlType{};
    }
    // %ROWTYPE and declared record types both become Record. Their fields are built separately by
    // RowFields.
    if (type.Attribute == "ROWTYPE" || RecordType(type, scope) != nullptr) {
        TPlType record;
        record.Kind = TPlTypeKind::Record;
        return record;
    }
    if (type.Name.size() == 1 && type.Attribute.empty()) {
        if (const auto builtin = BuiltinType(type)) {
            return *builtin;
        }
    }
    // Collection types are tried after built-in names, so a built-in name is never looked up as a
    // collection type.
    if (TPlCollectionTypePtr collection = CollectionType(type, scope)) {
        TPlType result;
        result.Kind = TPlTypeKind::Collection;
        result.Collection = std::move(collection);
        return result;
    }
    // The message shows the dotted name and any attribute, for example HR.EMP%FOO.
    std::string shown;
    for (const TIdentifier& part : type.Name) {
        shown += (shown.empty() ? "" : ".") + part.Name;
    }
    if (!type.Attribute.empty()) {
        shown += "%" + type.Attribute;
    }
    throw Unsupported("the data type " + shown, type.Pos);
}

const TPlSqlDeclaration* TInterpreter::RecordType(const TTypeRef& type, TScope& scope) {
    if (type.Name.size() != 1 || !type.Attribute.empty()) {
        return nullptr;
    }
    // The search runs from the innermost scope outward, so an inner declaration hides an outer one
    // with the same name.
    for (TScope* current = &scope; current != nullptr; current = current->Parent) {
        const auto found = current->RecordTypes.find(type.Name[0].Name);
        if (found != current->RecordTypes.end()) {
            return found->second;
        }
    }
    return nullptr;
}

std::vector<std::pair<std::string, TOracleValue>> TInterpreter::RowFields(const TTypeRef& type,
                                                                          TScope& scope) {
    std::vector<std::pair<std::string, TOracleValue>> fields;
    // Checks run in a fixed order: a declared record type first, then a cursor, then a table or
    // view. Anything else is unsupported.
    if (const TPlSqlDeclaration* record = RecordType(type, scope)) {
        for (const TField& field : record->Fields) {
            TOracleValue value;
            if (field.Default) {
                // Each field default is evaluated now, in the declaring scope, and converted to
                // the field's type. A field without a default stays null.
                value = ConvertTo(TypeOf(field.Type, scope), Eval(*field.Default, scope));
            }
            fields.emplace_back(field.Name.Name, value);
        }
        return fields;
    }
    if (type.Name.size() == 1) {
        // cursor%ROWTYPE: the fields come with the first row fetched into it.
        TVariable* cursor = FindVariable(type.Name[0].Name, scope);
        // cursors_ is keyed by the cursor variable's address, so the lookup uses the variable
        // found in scope.
        if (cursor != nullptr && cursors_.count(cursor) > 0) {
            return fields;
        }
    }
    if (type.Name.size() <= 2) {
        // A one-part name has no owner. An empty owner is passed along with the session's schema
        // for resolution.
        const std::string owner = type.Name.size() == 2 ? type.Name[0].Name : std::string();
        const auto object =
            resolver_.FindObject(owner, type.Name.back().Name, session_.Schema(), nullptr);
        if (object && object->Type == "TABLE") {
            // Table fields follow the catalog's column order, and each starts null.
            for (const TColumnDefinition& column : session_.Catalog().Columns(object->Id)) {
                fields.emplace_back(column.Name, TOracleValue());
            }
            return fields;
        }
        if (object && object->Type == "VIEW") {
            for (const std::string& column : session_.Catalog().ViewColumnNames(object->Id)) {
                fields.emplace_back(column, TOracleValue());
            }
            return fields;
        }
    }
    throw Unsupported("this %ROWTYPE", type.Pos);
}

void TInterpreter::Declare(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope,
                           const std::string& keyPrefix) {
    // Declarations are handled in source order, so a declaration can use only names declared
    // before it.
    for (const TPlSqlDeclaration& declaration : declarations) {
        const std::string& name = declaration.Name.Name;
        if (!frames_.empty()) {
            // Recording the line here makes an error raised while declaring point at the
            // declaration.
            frames_.back()->Line = declaration.Name.Pos.Line;
        }
        switch (declaration.Kind) {
            case TDeclarationKind::Variable:
            case TDeclarationKind::Constant: {
                auto variable = std::make_shared<TVariable>();
                variable->Type = TypeOf(declaration.Type, scope);
                if (variable->Type.Kind == TPlTypeKind::Record) {
                    // Record variables get their field list now. An initial value for a whole
                    // record is rejected.
                    variable->Fields = RowFields(declaration.Type, scope);
                    if (declaration.Default) {
                        throw Unsupported("a record's initial value", declaration.Name.Pos);
                    }
                }
                if (variable->Type.Kind == TPlTypeKind::Collection) {
                    // A collection variable starts as an empty collection of its type. A default
                    // replaces it.
                    variable->Collection = TPlCollection(variable->Type.Collection);
                    if (declaration.Default) {
                        variable->Collection =
                            EvalCollection(*declaration.Default, variable->Type.Collection, scope);
                    }
                } else if (declaration.Default) {
                    // A scalar default is converted to the declared type. Without one, Value keeps
                    // its default-constructed state.
                    variable->Value = ConvertTo(variable->Type, Eval(*declaration.Default, scope));
                }
                variable->Constant = declaration.Kind == TDeclarationKind::Constant;
                // Assigning by name replaces any earlier entry with the same name in this scope.
                scope.Variables[name] = variable;
                break;
            }
            case TDeclarationKind::Exception: {
                auto variable = std::make_shared<TVariable>();
                variable->IsException = true;
                // Without a prefix, the key gets a running counter, so exceptions with the same
                // name in different blocks stay distinct, as in E#3 and E#7. With a prefix the key
                // is prefix.name.
                variable->ExceptionKey = keyPrefix.empty() ? name + "#" + std::to_string(++nextKey_)
                                                           : keyPrefix + "." + name;
                scope.Variables[name] = variable;
                break;
            }
            case TDeclarationKind::Pragma:
                if (name == "EXCEPTION_INIT" && declaration.PragmaArguments.size() == 2) {
                    const TPlSqlExpr* exception = declaration.PragmaArguments[0].Value.get();
                    TVariable* variable = exception != nullptr && exception->Kind == TExprKind::Name
                                              ? FindVariable(exception->Parts[0].Name, scope)
                                              : nullptr;
                    if (variable != nullptr && variable->IsException) {
                        const TOracleValue code =
                            ValueNumber(Eval(*declaration.PragmaArguments[1].Value, scope));
                        variable->ExceptionCode = static_cast<int>(-code.AsInteger());
                    }
                } else if (name == "AUTONOMOUS_TRANSACTION") {
                    throw Unsupported("PRAGMA AUTONOMOUS_TRANSACTION", declaration.Name.Pos);
                }
                break;
            case TDeclarationKind::Subprogram:
                // Only subprograms with a body are registered. A declaration without a body and
                // not external adds nothing here.
                if (declaration.Subprogram->Body) {
                    scope.Subprograms.emplace(name, declaration.Subprogram.get());
                } else if (declaration.Subprogram->External) {
                    throw Unsupported("an external routine", declaration.Name.Pos);
                }
                break;
            case TDeclarationKind::Cursor:
                if (declaration.Query) {
                    auto variable = std::make_shared<TVariable>();
                    variable->Type.Kind = TPlTypeKind::Record;
                    variable->Constant = true;
                    scope.Variables[name] = variable;
                    // The cursor remembers its declaration and the unit of the current frame. This
                    // needs at least one frame on frames_.
                    cursors_[variable.get()] = TCursor{&declaration, frames_.back()->Unit};
                }
                break;
            case TDeclarationKind::RecordType:
                for (const TField& field : declaration.Fields) {
                    // Each field's type is resolved here, so an unknown field type fails at the
                    // declaration.
                    if (TypeOf(field.Type, scope).Kind == TPlTypeKind::Collection) {
                        throw Unsupported("a collection in a record", field.Name.Pos);
                    }
                }
                // The scope keeps a pointer into the declaration list, so that list must outlive
                // the scope.
                scope.RecordTypes[name] = &declaration;
                break;
            case TDeclarationKind::CollectionType:
                scope.CollectionTypes[name] = DeclareCollectionType(declaration, scope);
                break;
            case TDeclarationKind::RefCursorType:
                throw Unsupported("a REF CURSOR type", declaration.Name.Pos);
            case TDeclarationKind::Subtype:
                throw Unsupported("SUBTYPE", declaration.Name.Pos);
        }
    }
}

TInterpreter::TFlow TInterpreter::RunBlock(const TPlSqlBlock& block, TScope& parent) {
    // More than 200 nested blocks raise ORA-06500. The counter is undone before the throw because
    // the guard does not exist yet.
    if (++depth_ > 200) {
        --depth_;
        throw TPlSqlException::Oracle(6500, "PL/SQL: storage error");
    }
    struct TDepth {
        int& Depth;
        ~TDepth() { --Depth; }
    } depthGuard{depth_};
    TScope scope;
    scope.Parent = &parent;
    // The block's cursors are closed and forgotten when it ends.
    struct TForget {
        std::function<void()> Work;
        ~TForget() { Work(); }
    } forget{[this, &scope] {
        for (const auto& variable : scope.Variables) {
            cursors_.erase(variable.second.get());
            openCursors_.erase(variable.second.get());
        }
    }};
    // Declare runs outside the try, so an error raised in a declaration is not caught by this
    // block's own handlers.
    Declare(block.Declarations, scope, "");
    try {
        return RunStatements(block.Statements, scope);
    } catch (TPlSqlException& error) {
        // Handlers are tried in order, and the first that matches runs. If none match, the error
        // is rethrown to the enclosing block.
        for (const TExceptionHandler& handler : block.Handlers) {
            if (!Handles(handler, error, scope)) {
                continue;
            }
            // The error is copied into a local that lives while the handler runs. A bare RAISE
            // inside the handler rethrows it from the top of handling_, and the guard pops it
            // afterwards.
            const TPlSqlException handled = error;
            handling_.push_back(&handled);
            struct THandling {
                std::vector<const TPlSqlException*>& Stack;
                ~THandling() { Stack.pop_back(); }
            } handlingGuard{handling_};
            return RunStatements(handler.Statements, scope);
        }
        throw;
    }
}

TVariable* TInterpreter::ExceptionNamed(const std::vector<TIdentifier>& name, TScope& scope) {
    if (name.size() == 1) {
        return FindVariable(name[0].Name, scope);
    }
    // A two-part name is package.exception in the session's schema. A three-part name is
    // schema.package.exception. Other lengths match nothing.
    if (name.size() != 2 && name.size() != 3) {
        return nullptr;
    }
    // package.exception or schema.package.exception
    const bool qualified = name.size() == 3;
    TPackageState* package =
        Package(qualified ? name[0].Name : session_.Schema(), name[qualified ? 1 : 0].Name);
    if (package == nullptr) {
        return nullptr;
    }
    // Only the package's public scope is searched.
    const auto found = package->PublicScope.Variables.find(name.back().Name);
    return found == package->PublicScope.Variables.end() ? nullptr : found->second.get();
}

bool TInterpreter::Handles(const TExceptionHandler& handler, const TPlSqlException& error,
                           TScope& scope) {
    for (const std::vector<TIdentifier>& name : handler.Exceptions) {
        // OTHERS matches any error.
        if (name.size() == 1 && name[0].Name == "OTHERS") {
            return true;
        }
        TVariable* variable = ExceptionNamed(name, scope);
        if (variable != nullptr && variable->IsException) {
            if (error.Key() == variable->ExceptionKey ||
                (variable->ExceptionCode != 0 && error.Code() == variable->ExceptionCode)) {
                return true;
            }
            // A name that resolves to a declared exception is never tried as a predefined name, so
            // a local declaration hides the predefined exception.
            continue;
        }
        const int code = PredefinedExceptionCode(name.back().Name);
        // Predefined names match only errors without a user key, so a user exception that carries
        // the same code is not caught here.
        if (code != 0 && error.Key().empty() && error.Code() == code) {
            return true;
        }
    }
    return false;
}

TInterpreter::TFlow TInterpreter::RunStatements(const TStatementList& statements, TScope& scope) {
    for (const TStatementPtr& statement : statements) {
        // Execution stops at the first flow other than Next, so EXIT, CONTINUE and RETURN reach
        // the enclosing loop or block.
        const TFlow flow = RunStatement(*statement, scope);
        if (flow != TFlow::Next) {
            return flow;
        }
    }
    return TFlow::Next;
}

bool TInterpreter::LoopEnds(const TPlSqlStatement& statement) {
    // An unlabelled EXIT or CONTINUE ends the innermost loop. A labelled one ends only the loop
    // that carries the label, and clears exitLabel_. For EXIT outer inside an inner loop, the
    // inner loop returns false and passes Exit on, and the outer loop then matches.
    if (exitLabel_.empty()) {
        return true;
    }
    for (const TIdentifier& label : statement.Labels) {
        if (label.Name == exitLabel_) {
            exitLabel_.clear();
            return true;
        }
    }
    return false;
}

TInterpreter::TFlow TInterpreter::RunLoop(const TPlSqlStatement& statement, TScope& scope,
                                          const std::function<bool(TScope&)>& next) {
    while (true) {
        CheckBreak();
        // next runs before every iteration, including the first. Its false result is the only
        // normal way the loop ends.
        if (!next(scope)) {
            return TFlow::Next;
        }
        const TFlow flow = RunStatements(statement.Body, scope);
        if (flow == TFlow::Exit) {
            return LoopEnds(statement) ? TFlow::Next : TFlow::Exit;
        }
        if (flow == TFlow::Continue) {
            // A CONTINUE labelled for an outer loop ends this loop and is passed outward.
            if (!LoopEnds(statement)) {
                return TFlow::Continue;
            }
            continue;
        }
        if (flow == TFlow::Return) {
            return flow;
        }
    }
}

TInterpreter::TFlow TInterpreter::RunStatement(const TPlSqlStatement& s, TScope& scope) {
    // The line is recorded first, so errors and trace lines raised by this statement point at it.
    frames_.back()->Line = s.Pos.Line;
    switch (s.Kind) {
        case TStatementKind::Null:
        case TStatementKind::Pragma:
            return TFlow::Next;
        case TStatementKind::Assignment:
            // An assignment to a whole collection is evaluated as a collection of the target's
            // type. Everything else goes through Eval and Assign.
            if (const TVariable* collection = WholeCollection(*s.Target, scope)) {
                const TPlCollectionTypePtr type = collection->Collection.Type();
                AssignCollection(*s.Target, EvalCollection(*s.Value, type, scope), scope);
            } else {
                Assign(*s.Target, Eval(*s.Value, scope), scope);
            }
            return TFlow::Next;
        case TStatementKind::Call:
            if (!TryCall(*s.Target, scope, nullptr, true)) {
                const std::string name =
                    s.Target->Parts.empty() ? std::string() : s.Target->Parts[0].Name;
                throw PlsError(s.Pos,
                               "PLS-00221: '" + name + "' is not a procedure or is undefined");
            }
            return TFlow::Next;
        case TStatementKind::If:
            for (const TConditionalBranch& branch : s.Branches) {
                // A null condition is not true, so it falls through to the next branch. An absent
                // ELSE is an empty list and runs nothing.
                if (IsTrue(Eval(*branch.Condition, scope))) {
                    return RunStatements(branch.Statements, scope);
                }
            }
            return RunStatements(s.Else, scope);
        case TStatementKind::Case: {
            TOracleValue selector;
            if (s.Selector) {
                selector = Eval(*s.Selector, scope);
            }
            for (const TConditionalBranch& branch : s.Branches) {
                const TOracleValue value = Eval(*branch.Condition, scope);
                // A simple CASE compares the selector once against each WHEN value. A searched
                // CASE tests each condition.
                const bool match = s.Selector ? CompareValues(selector, value) == 0 : IsTrue(value);
                if (match) {
                    return RunStatements(branch.Statements, scope);
                }
            }
            if (!s.HasElse) {
                // When no branch matches and there is no ELSE, predefined exception 6592 is
                // raised.
                throw PredefinedException(6592);
            }
            return RunStatements(s.Else, scope);
        }
        case TStatementKind::Loop:
            return RunLoop(s, scope, [](TScope&) { return true; });
        case TStatementKind::While:
            return RunLoop(s, scope, [&](TScope& inner) { return IsTrue(Eval(*s.Value, inner)); });
        case TStatementKind::NumericFor: {
            // Both bounds are evaluated once, before the loop, and rounded to the nearest integer:
            // 1.5 gives 2 and 2.4 gives 2.
            const TOracleValue low = ValueNumber(Eval(*s.Low, scope));
            const TOracleValue high = ValueNumber(Eval(*s.High, scope));
            if (low.IsNull() || high.IsNull()) {
                throw TPlSqlException::ValueError("FOR loop index is null");
            }
            const auto from = static_cast<int64_t>(std::llround(low.AsFloat()));
            const auto to = static_cast<int64_t>(std::llround(high.AsFloat()));
            TScope loop;
            loop.Parent = &scope;
            auto index = std::make_shared<TVariable>();
            index->Type.Kind = TPlTypeKind::Integer;
            index->Constant = true;
            // The index lives in its own scope and is constant, so the body can read it but not
            // assign it.
            loop.Variables[s.Index.Name] = index;
            // For 1..3 the index takes 1, 2 and 3, and 4 stops the loop. With REVERSE it takes 3,
            // 2 and 1, and 0 stops it. When the low bound exceeds the high bound, the body never
            // runs.
            int64_t current = s.Reverse ? to : from;
            bool first = true;
            return RunLoop(s, loop, [&](TScope&) {
                if (!first) {
                    current += s.Reverse ? -1 : 1;
                }
                first = false;
                if (s.Reverse ? current < from : current > to) {
                    return false;
                }
                index->Value = TOracleValue(current);
                return true;
            });
        }
        case TStatementKind::CursorFor: {
            TFlow flow = TFlow::Next;
            RunCursorFor(s, scope, flow);
            return flow;
        }
        case TStatementKind::Exit:
        case TStatementKind::Continue:
            // With a WHEN condition that is not true, the statement does nothing.
            if (s.Value && !IsTrue(Eval(*s.Value, scope))) {
                return TFlow::Next;
            }
            // The label is empty for an unlabelled EXIT or CONTINUE. LoopEnds reads it to choose
            // which loop ends.
            exitLabel_ = s.Name.Name;
            return s.Kind == TStatementKind::Exit ? TFlow::Exit : TFlow::Continue;
        case TStatementKind::Return: {
            TFrame& frame = *frames_.back();
            // The value is kept in the top frame, converted to the declared result type, for the
            // caller to read. A RETURN without a value only ends the unit.
            if (s.Value && frame.ResultType.Kind == TPlTypeKind::Collection) {
                frame.ResultCollection =
                    EvalCollection(*s.Value, frame.ResultType.Collection, scope);
            } else if (s.Value) {
                frame.Result = ConvertTo(frame.ResultType, Eval(*s.Value, scope));
            }
            return TFlow::Return;
        }
        case TStatementKind::Raise: {
            if (s.ExceptionName.empty()) {
                // A bare RAISE rethrows the error held by the innermost running handler.
                if (handling_.empty()) {
                    throw Unsupported("RAISE without an exception outside a handler", s.Pos);
                }
                throw *handling_.back();
            }
            TVariable* variable = ExceptionNamed(s.ExceptionName, scope);
            if (variable != nullptr && variable->IsException) {
                // A declared exception carries its key and its EXCEPTION_INIT code, so handlers
                // can match either one.
                throw TPlSqlException::User(variable->ExceptionKey, variable->ExceptionCode);
            }
            const int code = PredefinedExceptionCode(s.ExceptionName.back().Name);
            if (code != 0) {
                throw PredefinedException(code);
            }
            throw Unsupported("RAISE of " + s.ExceptionName.back().Name, s.Pos);
        }
        case TStatementKind::Block:
            return RunBlock(*s.Block, scope);
        case TStatementKind::Sql:
            RunSql(*s.Sql, scope);
            return TFlow::Next;
        case TStatementKind::ExecuteImmediate:
            RunExecuteImmediate(s, scope);
            return TFlow::Next;
        case TStatementKind::Goto:
            throw Unsupported("GOTO", s.Pos);
        case TStatementKind::Open:
        case TStatementKind::Fetch:
        case TStatementKind::Close:
            RunCursorStatement(s, scope);
            return TFlow::Next;
        case TStatementKind::OpenFor:
            throw Unsupported("OPEN ... FOR", s.Pos);
        case TStatementKind::Forall:
            throw Unsupported("FORALL", s.Pos);
        case TStatementKind::PipeRow:
            throw Unsupported("PIPE ROW", s.Pos);
    }
    // This is reached only for a statement kind that the switch does not list.
    return TFlow::Next;
}

}  // namespace quillmark::sandbox::plsql
