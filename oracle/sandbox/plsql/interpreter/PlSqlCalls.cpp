// Calls: subprograms of the block, stored procedures and functions, members
// of packages (with their state, initialised once per session), and the
// packages Oracle supplies. Parameters are IN (a value), OUT and IN OUT
// (copied back to the actual parameter when the call succeeds).
#include <utility>

#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/plsql/PlSqlParser.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

std::size_t RequiredParameters(const TPlSqlSubprogram& subprogram) {
    std::size_t required = 0;
    for (const TParameter& parameter : subprogram.Parameters) {
        if (!parameter.Default) {
            ++required;
        }
    }
    return required;
}

// The overload whose parameters the arguments fit.
const TPlSqlSubprogram* Choose(const std::vector<const TPlSqlSubprogram*>& candidates,
                               const std::vector<TArgument>& arguments, bool function) {
    for (const TPlSqlSubprogram* candidate : candidates) {
        if (candidate->IsFunction != function && function) {
            continue;
        }
        if (arguments.size() <= candidate->Parameters.size() &&
            arguments.size() >= RequiredParameters(*candidate)) {
            return candidate;
        }
    }
    return candidates.empty() ? nullptr : candidates.front();
}

}  // namespace

struct TInterpreter::TCallee {
    const TPlSqlSubprogram* Subprogram = nullptr;
    TScope* Lexical = nullptr;
    const TPlSqlUnit* Unit = nullptr;
    std::string TraceName;
    TSourcePos Pos;
};

std::optional<TObjectRecord> TInterpreter::FindUnit(const std::string& owner,
                                                    const std::string& name) {
    return resolver_.FindObject(owner, name, session_.Schema(), nullptr);
}

std::shared_ptr<TPlSqlUnit> TInterpreter::LoadUnit(const TObjectRecord& found, TSourcePos pos,
                                                   std::string* source) {
    TSandboxCatalog& catalog = session_.Catalog();
    TObjectRecord object = found;
    if (object.Status != "VALID") {
        // An invalid unit whose errors are gone compiles again on first use.
        session_.EnsureTransaction();
        TStoredCodeDdl(session_, resolver_, "").Compile(object);
        session_.CatalogChanged();
        object = catalog.ObjectById(object.Id).value_or(object);
        if (object.Status != "VALID") {
            throw PlsStatementError(
                pos, "PLS-00905: object " + object.Owner + "." + object.Name + " is invalid");
        }
    }
    TPlSqlSessionState::TParsedUnit& parsed = state_.Units[object.Id];
    if (parsed.Unit && parsed.Generation == session_.CatalogGeneration()) {
        if (source != nullptr) {
            *source += parsed.Source;
        }
        return parsed.Unit;
    }
    const std::vector<std::string> lines = catalog.Source(object.Id);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    if (source != nullptr) {
        *source += text;
    }
    TUnitKind kind = TUnitKind::Procedure;
    if (object.Type == "FUNCTION") {
        kind = TUnitKind::Function;
    } else if (object.Type == "PACKAGE") {
        kind = TUnitKind::Package;
    } else if (object.Type == "PACKAGE BODY") {
        kind = TUnitKind::PackageBody;
    } else if (object.Type == "TRIGGER") {
        kind = TUnitKind::Trigger;
    } else if (object.Type == "TYPE") {
        kind = TUnitKind::Type;
    }
    std::vector<TPlSqlDiagnostic> diagnostics;
    try {
        parsed.Unit = std::make_shared<TPlSqlUnit>(ParsePlSqlUnit(kind, lines, diagnostics));
        parsed.Generation = session_.CatalogGeneration();
        parsed.Source = std::move(text);
        return parsed.Unit;
    } catch (const TPlSqlSyntaxError&) {
        state_.Units.erase(object.Id);
        throw PlsStatementError(
            pos, "PLS-00905: object " + object.Owner + "." + object.Name + " is invalid");
    }
}

TPackageState* TInterpreter::Package(const std::string& owner, const std::string& name) {
    const auto head = FindUnit(owner == session_.Schema() ? std::string() : owner, name);
    if (!head || head->Type != "PACKAGE") {
        return nullptr;
    }
    const auto known = state_.Packages.find(head->Owner + "." + head->Name);
    if (known != state_.Packages.end() && known->second &&
        known->second->CheckedGeneration == session_.CatalogGeneration()) {
        return known->second.get();
    }
    const TSourcePos pos = frames_.empty() ? TSourcePos{} : TSourcePos{frames_.back()->Line, 1};
    std::string version;
    auto headUnit = LoadUnit(*head, pos, &version);
    std::shared_ptr<TPlSqlUnit> bodyUnit;
    if (const auto body = session_.Catalog().FindObject(head->Owner, head->Name, "PACKAGE BODY")) {
        version += '\x01';
        bodyUnit = LoadUnit(*body, pos, &version);
    }
    const std::string key = head->Owner + "." + head->Name;
    auto& slot = state_.Packages[key];
    if (slot && slot->Version == version) {
        slot->CheckedGeneration = session_.CatalogGeneration();
        return slot.get();
    }
    auto package = std::make_unique<TPackageState>();
    package->Owner = head->Owner;
    package->Name = head->Name;
    package->Version = version;
    package->CheckedGeneration = session_.CatalogGeneration();
    package->Head = headUnit;
    package->Body = bodyUnit;
    package->BodyScope.Parent = &package->PublicScope;
    package->PublicScope.Package = package.get();
    package->BodyScope.Package = package.get();
    TPackageState* result = package.get();
    // Visible while it initialises: its own subprograms may use it.
    slot = std::move(package);
    InitialisePackage(*result);
    return result;
}

void TInterpreter::InitialisePackage(TPackageState& package) {
    // The calls the initialisation makes are not the call that asked for the package.
    struct TRestore {
        bool& Flag;
        bool Saved;
        ~TRestore() { Flag = Saved; }
    } restore{wantCollection_, std::exchange(wantCollection_, false)};
    const std::string key = package.Owner + "." + package.Name;
    TFrame frame;
    frame.Unit = package.Head.get();
    frame.TraceName = "\"" + key + "\"";
    frames_.push_back(&frame);
    try {
        Declare(package.Head->Declarations, package.PublicScope, key);
        if (package.Body) {
            frame.Unit = package.Body.get();
            Declare(package.Body->Declarations, package.BodyScope, key);
            if (package.Body->Block) {
                RunBlock(*package.Body->Block, package.BodyScope);
            }
        }
    } catch (TPlSqlException& error) {
        error.AddTrace("ORA-06512: at " + frame.TraceName + ", line " + std::to_string(frame.Line));
        frames_.pop_back();
        state_.Packages.erase(key);
        throw;
    } catch (...) {
        frames_.pop_back();
        state_.Packages.erase(key);
        throw;
    }
    frames_.pop_back();
}

bool TInterpreter::TryCall(const TPlSqlExpr& expr, TScope& scope, TOracleValue* result,
                           bool statement) {
    if (expr.Kind != TExprKind::Name || expr.Parts.empty()) {
        return false;
    }
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < expr.Parts.size() && expr.Parts[at].Kind == TNamePart::TKind::Identifier) {
        names.push_back(expr.Parts[at].Name);
        ++at;
    }
    static const std::vector<TArgument> kNoArguments;
    const std::vector<TArgument>* arguments = &kNoArguments;
    if (at < expr.Parts.size() && expr.Parts[at].Kind == TNamePart::TKind::Call) {
        arguments = &expr.Parts[at].Arguments;
        ++at;
    }
    if (names.empty() || at != expr.Parts.size()) {
        return false;
    }
    const TSourcePos pos = expr.Parts[0].Pos;
    TOracleValue ignored;
    TOracleValue& out = result != nullptr ? *result : ignored;
    auto call = [&](const TCallee& callee) {
        if (!statement && !callee.Subprogram->IsFunction) {
            throw PlsStatementError(pos, "PLS-00222: no function with name '" + names.back() +
                                             "' exists in this scope");
        }
        if (statement && callee.Subprogram->IsFunction) {
            throw PlsStatementError(
                pos, "PLS-00221: '" + names.back() + "' is not a procedure or is undefined");
        }
        out = Invoke(callee, *arguments, scope);
        return true;
    };

    // A subprogram the block or package declares.
    if (names.size() == 1) {
        for (TScope* current = &scope; current != nullptr; current = current->Parent) {
            const auto range = current->Subprograms.equal_range(names[0]);
            if (range.first == range.second) {
                continue;
            }
            std::vector<const TPlSqlSubprogram*> candidates;
            for (auto it = range.first; it != range.second; ++it) {
                candidates.push_back(it->second);
            }
            TCallee callee;
            callee.Subprogram = Choose(candidates, *arguments, !statement);
            callee.Lexical = current;
            callee.Unit = frames_.back()->Unit;
            callee.TraceName = frames_.back()->TraceName;
            TPackageState* package = current->Package;
            if (package != nullptr && package->Body) {
                callee.Unit = package->Body.get();
                callee.TraceName = "\"" + package->Owner + "." + package->Name + "\"";
            }
            callee.Pos = pos;
            return call(callee);
        }
        if (names[0] == "RAISE_APPLICATION_ERROR") {
            if (arguments->size() < 2) {
                throw PlsStatementError(pos,
                                        "PLS-00306: wrong number or types of arguments in call "
                                        "to 'RAISE_APPLICATION_ERROR'");
            }
            const TOracleValue code = ValueNumber(Eval(*(*arguments)[0].Value, scope));
            const std::string message = ValueText(Eval(*(*arguments)[1].Value, scope));
            const int64_t number = code.IsNull() ? 0 : -ValueNumber(code).AsInteger();
            if (number < 20000 || number > 20999) {
                throw TPlSqlException::Oracle(21000,
                                              "error number argument to "
                                              "raise_application_error of " +
                                                  ValueText(code) + " is out of range");
            }
            throw TPlSqlException::Oracle(static_cast<int>(number), message);
        }
    }
    if (CallSupplied(names, *arguments, scope, &out, pos)) {
        return true;
    }
    if (TryCollectionMethod(names, *arguments, scope, result, statement, pos)) {
        return true;
    }
    // A stored procedure or function: [owner.]name.
    if (names.size() <= 2) {
        const std::string owner = names.size() == 2 ? names[0] : std::string();
        const auto object = FindUnit(owner, names.back());
        if (object && (object->Type == "PROCEDURE" || object->Type == "FUNCTION")) {
            const auto unit = LoadUnit(*object, pos, nullptr);
            TScope root;
            TCallee callee;
            callee.Subprogram = unit->Subprogram.get();
            callee.Lexical = &root;
            callee.Unit = unit.get();
            callee.TraceName = "\"" + object->Owner + "." + object->Name + "\"";
            callee.Pos = pos;
            return call(callee);
        }
    }
    // A package member: [owner.]package.member.
    if (names.size() == 2 || names.size() == 3) {
        const std::string owner = names.size() == 3 ? names[0] : session_.Schema();
        TPackageState* package = Package(owner, names[names.size() - 2]);
        if (package == nullptr) {
            return false;
        }
        const std::string& member = names.back();
        std::vector<const TPlSqlSubprogram*> candidates;
        if (package->Body) {
            const auto range = package->BodyScope.Subprograms.equal_range(member);
            for (auto it = range.first; it != range.second; ++it) {
                candidates.push_back(it->second);
            }
        }
        if (candidates.empty()) {
            const bool declared =
                std::any_of(package->Head->Declarations.begin(), package->Head->Declarations.end(),
                            [&member](const TPlSqlDeclaration& declaration) {
                                return declaration.Kind == TDeclarationKind::Subprogram &&
                                       declaration.Name.Name == member;
                            });
            if (!declared) {
                throw PlsStatementError(expr.Parts[names.size() - 1].Pos,
                                        "PLS-00302: component '" + member + "' must be declared");
            }
            throw TPlSqlException::Oracle(
                6508, "PL/SQL: could not find program unit being called: \"" + package->Owner +
                          "." + package->Name + "\"");
        }
        TCallee callee;
        callee.Subprogram = Choose(candidates, *arguments, !statement);
        callee.Lexical = &package->BodyScope;
        callee.Unit = package->Body.get();
        callee.TraceName = "\"" + package->Owner + "." + package->Name + "\"";
        callee.Pos = pos;
        return call(callee);
    }
    return false;
}

TOracleValue TInterpreter::Invoke(const TCallee& callee, const std::vector<TArgument>& arguments,
                                  TScope& caller) {
    const TPlSqlSubprogram& subprogram = *callee.Subprogram;
    const std::string& name = subprogram.Name.Name;
    auto wrongArguments = [&]() {
        return PlsStatementError(
            callee.Pos, "PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    };
    if (frames_.size() > 100) {
        throw TPlSqlException::Oracle(6500, "PL/SQL: storage error");
    }
    std::size_t positional = 0;
    while (positional < arguments.size() && arguments[positional].Name.empty()) {
        ++positional;
    }
    if (arguments.size() > subprogram.Parameters.size()) {
        throw wrongArguments();
    }
    for (std::size_t k = positional; k < arguments.size(); ++k) {
        const bool known = std::any_of(
            subprogram.Parameters.begin(), subprogram.Parameters.end(),
            [&](const TParameter& parameter) { return parameter.Name.Name == arguments[k].Name; });
        if (!known || !arguments[k].Name.size()) {
            throw wrongArguments();
        }
    }
    TScope parameters;
    parameters.Parent = callee.Lexical;
    struct TOut {
        TVariablePtr Variable;
        const TPlSqlExpr* Actual;
    };
    std::vector<TOut> outs;
    // Whether the caller takes a collection the function returns.
    const bool wantCollection = std::exchange(wantCollection_, false);
    for (std::size_t i = 0; i < subprogram.Parameters.size(); ++i) {
        const TParameter& parameter = subprogram.Parameters[i];
        const TPlSqlExpr* actual = nullptr;
        if (i < positional) {
            actual = arguments[i].Value.get();
        } else {
            for (std::size_t k = positional; k < arguments.size(); ++k) {
                if (arguments[k].Name == parameter.Name.Name) {
                    actual = arguments[k].Value.get();
                }
            }
        }
        auto variable = std::make_shared<TVariable>();
        variable->Type = TypeOf(parameter.Type, *callee.Lexical);
        // A parameter's type has no length: the actual parameter's value decides.
        if (variable->Type.Kind == TPlTypeKind::Char) {
            variable->Type.Kind = TPlTypeKind::Varchar;
        }
        variable->Type.Length = 0;
        variable->Type.Precision = -1;
        variable->Type.Scale = -1;
        if (variable->Type.Kind == TPlTypeKind::Collection) {
            const TPlCollectionTypePtr& type = variable->Type.Collection;
            variable->Collection = TPlCollection(type);
            if (parameter.Mode != TParameterMode::Out && actual != nullptr) {
                variable->Collection = EvalCollection(*actual, type, caller);
            } else if (parameter.Mode == TParameterMode::In && parameter.Default) {
                variable->Collection = EvalCollection(*parameter.Default, type, parameters);
            } else if (actual == nullptr) {
                throw wrongArguments();
            } else {
                // OUT: the actual parameter must be a variable of the type.
                const TVariable* target = WholeCollection(*actual, caller);
                if (target == nullptr || target->Collection.Type() != type) {
                    throw PlsStatementError(actual->Pos, "PLS-00382: expression is of wrong type");
                }
            }
            variable->Constant = parameter.Mode == TParameterMode::In;
            if (parameter.Mode != TParameterMode::In) {
                outs.push_back(TOut{variable, actual});
            }
        } else if (parameter.Mode == TParameterMode::In) {
            if (actual != nullptr) {
                variable->Value = ConvertTo(variable->Type, Eval(*actual, caller));
            } else if (parameter.Default) {
                variable->Value = ConvertTo(variable->Type, Eval(*parameter.Default, parameters));
            } else {
                throw wrongArguments();
            }
            variable->Constant = true;
        } else {
            if (actual == nullptr) {
                throw wrongArguments();
            }
            if (parameter.Mode == TParameterMode::InOut) {
                variable->Value = ConvertTo(variable->Type, Eval(*actual, caller));
            }
            outs.push_back(TOut{variable, actual});
        }
        parameters.Variables[parameter.Name.Name] = variable;
    }
    TFrame frame;
    frame.Unit = callee.Unit;
    frame.TraceName = callee.TraceName;
    frame.IsFunction = subprogram.IsFunction;
    if (subprogram.IsFunction) {
        frame.ResultType = TypeOf(subprogram.ReturnType, *callee.Lexical);
        frame.ResultType.Length = 0;
        if (frame.ResultType.Kind == TPlTypeKind::Collection && !wantCollection) {
            throw PlsStatementError(callee.Pos, "PLS-00382: expression is of wrong type");
        }
    }
    frames_.push_back(&frame);
    TFlow flow = TFlow::Next;
    try {
        flow = RunBlock(*subprogram.Body, parameters);
    } catch (TPlSqlException& error) {
        error.AddTrace("ORA-06512: at " +
                       (frame.TraceName.empty() ? std::string() : frame.TraceName + ", ") +
                       "line " + std::to_string(frame.Line));
        frames_.pop_back();
        throw;
    } catch (...) {
        frames_.pop_back();
        throw;
    }
    frames_.pop_back();
    if (subprogram.IsFunction && flow != TFlow::Return) {
        TPlSqlException error =
            TPlSqlException::Oracle(6503, "PL/SQL: Function returned without value");
        error.AddTrace("ORA-06512: at " +
                       (frame.TraceName.empty() ? std::string() : frame.TraceName + ", ") +
                       "line " + std::to_string(frame.Line));
        throw error;
    }
    for (const TOut& out : outs) {
        if (out.Variable->Type.Kind == TPlTypeKind::Collection) {
            AssignCollection(*out.Actual, out.Variable->Collection, caller);
        } else {
            Assign(*out.Actual, out.Variable->Value, caller);
        }
    }
    if (frame.ResultType.Kind == TPlTypeKind::Collection) {
        returnedCollection_ = std::move(frame.ResultCollection);
    }
    return frame.Result;
}

TOracleValue TInterpreter::CallFunction(const std::vector<std::string>& name,
                                        const std::vector<TOracleValue>& arguments) {
    // The call as a block would write it, each argument a variable.
    TFrame frame;
    frames_.push_back(&frame);
    TScope scope;
    TPlSqlExpr call;
    call.Kind = TExprKind::Name;
    call.Pos = TSourcePos{1, 1};
    for (const std::string& part : name) {
        TNamePart identifier;
        identifier.Name = part;
        identifier.Pos = call.Pos;
        call.Parts.push_back(std::move(identifier));
    }
    TNamePart parenthesis;
    parenthesis.Kind = TNamePart::TKind::Call;
    parenthesis.Pos = call.Pos;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string variable = "QM$ARGUMENT" + std::to_string(i + 1);
        scope.Variables[variable] = std::make_shared<TVariable>();
        scope.Variables[variable]->Value = arguments[i];
        TArgument argument;
        argument.Value = std::make_unique<TPlSqlExpr>();
        argument.Value->Kind = TExprKind::Name;
        TNamePart reference;
        reference.Name = variable;
        argument.Value->Parts.push_back(std::move(reference));
        parenthesis.Arguments.push_back(std::move(argument));
    }
    call.Parts.push_back(std::move(parenthesis));
    TOracleValue result;
    try {
        if (!TryCall(call, scope, &result, false)) {
            throw OraError(904, QuotedName(name.back()) + ": invalid identifier");
        }
    } catch (...) {
        frames_.pop_back();
        throw;
    }
    frames_.pop_back();
    return result;
}

}  // namespace quillmark::sandbox::plsql
