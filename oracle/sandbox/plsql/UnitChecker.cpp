#include "oracle/sandbox/plsql/UnitChecker.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "oracle/sandbox/plsql/PlSqlParser.h"
#include "oracle/sandbox/plsql/StandardNames.h"

namespace quillmark::sandbox::plsql {

namespace {

bool Before(TSourcePos a, TSourcePos b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

// The names one part of the unit declares, and the part around it.
class TScope {
public:
    explicit TScope(const TScope* parent = nullptr) : parent_(parent) {}

    void Add(const std::string& name) { names_.insert(name); }
    // Names may come from a source the checker cannot see (a package body
    // whose package text it was not given): unknown names are no error here.
    void SetOpaque() { opaque_ = true; }

    bool Has(const std::string& name) const {
        for (const TScope* scope = this; scope != nullptr; scope = scope->parent_) {
            if (scope->names_.count(name) > 0) {
                return true;
            }
        }
        return false;
    }
    bool Opaque() const {
        for (const TScope* scope = this; scope != nullptr; scope = scope->parent_) {
            if (scope->opaque_) {
                return true;
            }
        }
        return false;
    }

private:
    const TScope* parent_;
    std::unordered_set<std::string> names_;
    bool opaque_ = false;
};

// The first fault of one statement or declaration, in the order of the text.
struct TProblem {
    bool Found = false;
    TSourcePos Pos;
    std::string Text;

    void Set(TSourcePos pos, std::string text) {
        if (!Found || Before(pos, Pos)) {
            Found = true;
            Pos = pos;
            Text = std::move(text);
        }
    }
};

std::string NotDeclared(const std::vector<std::string>& names) {
    std::string shown = names[0];
    if (names.size() >= 2) {
        shown += "." + names[1];
    }
    return "PLS-00201: identifier '" + shown + "' must be declared";
}

std::size_t ExplicitParameterCount(const TPlSqlSubprogram& subprogram) {
    return static_cast<std::size_t>(
        std::count_if(subprogram.Parameters.begin(), subprogram.Parameters.end(),
                      [](const TParameter& parameter) { return parameter.Name.Name != "SELF"; }));
}

// Does the declaration define the subprogram that Declared declares?
bool Defines(const TPlSqlDeclaration& definition, const TPlSqlSubprogram& declared) {
    if (definition.Kind != TDeclarationKind::Subprogram || !definition.Subprogram) {
        return false;
    }
    const TPlSqlSubprogram& candidate = *definition.Subprogram;
    return (candidate.Body || candidate.External) && candidate.Name.Name == declared.Name.Name &&
           candidate.IsFunction == declared.IsFunction &&
           ExplicitParameterCount(candidate) == ExplicitParameterCount(declared);
}

class TChecker {
public:
    TChecker(TUnitKind kind, const std::string& owner, const std::string& name,
             const TObjectLookup& lookup, bool anonymousBlock = false)
        : kind_(kind),
          owner_(owner),
          name_(name),
          lookup_(lookup),
          anonymousBlock_(anonymousBlock) {}

    TUnitCheckResult Run(const std::vector<std::string>& sourceLines);

private:
    void Check(const TPlSqlUnit& unit);
    void CheckPackageBody(const TPlSqlUnit& unit, TScope& root);
    void CheckObjectType(const TPlSqlUnit& unit, TScope& root);
    void CheckTypeBody(const TPlSqlUnit& unit, TScope& root);
    void CheckTrigger(const TPlSqlUnit& unit, TScope& root);
    // The package or type a body implements, parsed; false when it has errors
    // of its own (then reported) or its text is not to be had (then Scope is opaque).
    bool LoadImplemented(const TPlSqlUnit& unit, const char* type, TPlSqlUnit& implemented,
                         TScope& scope);
    bool ImplementedExists(const TPlSqlUnit& unit, const char* type, const char* bodyType);

    void DeclareNames(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope);
    void CheckDeclarations(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope,
                           bool inPackage);
    void CheckSubprogram(const TPlSqlSubprogram& subprogram, const TScope& scope, bool standalone);
    void CheckBlock(const TPlSqlBlock& block, const TScope& parent);
    void CheckStatements(const TStatementList& statements, const TScope& parent);
    void CheckStatement(const TPlSqlStatement& statement, const TScope& scope);
    void CheckSql(const TSqlStatement& sql, const TScope& scope);
    void CheckExpr(const TPlSqlExpr* expr, const TScope& scope, TProblem& problem);
    void CheckArguments(const std::vector<TArgument>& arguments, const TScope& scope,
                        TProblem& problem);
    void CheckType(const TTypeRef& type, const TScope& scope, TProblem& problem);
    void CheckName(const std::vector<std::string>& names, TSourcePos pos, const TScope& scope,
                   TProblem& problem);
    // Whether the leading names of a chain mean something here; a schema
    // object that answers becomes a reference.
    bool Resolve(const std::vector<std::string>& names, const TScope& scope);
    // A table, view or sequence of an SQL statement: [schema.]name.
    bool ResolveObject(const std::vector<TIdentifier>& name, const TScope& scope);

    std::string ObjectType(const std::string& owner, const std::string& name);
    void AddReference(const std::string& owner, const std::string& name);
    void AddError(TSourcePos pos, const std::string& text) {
        errors_.push_back({pos.Line, pos.Column, text});
    }
    void Report(TSourcePos statementPos, const char* ignored, const TProblem& problem) {
        if (problem.Found) {
            AddError(statementPos, ignored);
            AddError(problem.Pos, problem.Text);
        }
    }

    TUnitKind kind_;
    std::string owner_;
    std::string name_;
    const TObjectLookup& lookup_;
    std::map<std::pair<std::string, std::string>, std::string> objectTypes_;
    std::vector<TUnitError> errors_;
    std::vector<TUnitReference> references_;
    bool anonymousBlock_;
};

TUnitCheckResult TChecker::Run(const std::vector<std::string>& sourceLines) {
    try {
        std::vector<TPlSqlDiagnostic> diagnostics;
        TPlSqlUnit unit;
        try {
            unit = anonymousBlock_ ? ParsePlSqlBlock(sourceLines, diagnostics)
                                   : ParsePlSqlUnit(kind_, sourceLines, diagnostics);
        } catch (const TPlSqlSyntaxError& error) {
            for (const TPlSqlDiagnostic& diagnostic : diagnostics) {
                AddError(diagnostic.Pos, diagnostic.Text);
            }
            AddError(error.Pos(), error.what());
        }
        if (errors_.empty()) {
            for (const TPlSqlDiagnostic& diagnostic : diagnostics) {
                AddError(diagnostic.Pos, diagnostic.Text);
            }
            if (diagnostics.empty()) {
                Check(unit);
            }
        }
    } catch (const std::exception& error) {
        errors_.clear();
        references_.clear();
        AddError({}, std::string("PLS-00801: internal error [") + error.what() + "]");
    }
    std::stable_sort(errors_.begin(), errors_.end(), [](const TUnitError& a, const TUnitError& b) {
        return a.Line < b.Line || (a.Line == b.Line && a.Position < b.Position);
    });
    return {std::move(errors_), std::move(references_)};
}

std::string TChecker::ObjectType(const std::string& owner, const std::string& name) {
    const auto key = std::make_pair(owner, name);
    const auto found = objectTypes_.find(key);
    if (found != objectTypes_.end()) {
        return found->second;
    }
    std::string type = lookup_.ObjectType(owner, name);
    objectTypes_.emplace(key, type);
    return type;
}

void TChecker::AddReference(const std::string& owner, const std::string& name) {
    const TUnitReference reference{owner, name};
    if (std::find(references_.begin(), references_.end(), reference) == references_.end()) {
        references_.push_back(reference);
    }
}

bool TChecker::Resolve(const std::vector<std::string>& names, const TScope& scope) {
    const std::string& first = names[0];
    if (scope.Has(first) || TStandardNames::IsStandard(first)) {
        return true;
    }
    if (!ObjectType(owner_, first).empty() || !ObjectType("PUBLIC", first).empty()) {
        AddReference("", first);
        return true;
    }
    if (names.size() >= 2 && !ObjectType(first, names[1]).empty()) {
        AddReference(first, names[1]);
        return true;
    }
    return TStandardNames::IsStandardFamily(first) || TStandardNames::IsSuppliedPackage(first) ||
           TStandardNames::IsDictionaryObject(first) ||
           (names.size() >= 2 && TStandardNames::IsSystemSchema(first));
}

bool TChecker::ResolveObject(const std::vector<TIdentifier>& name, const TScope& scope) {
    if (name.size() == 1) {
        const std::string& object = name[0].Name;
        if (!ObjectType(owner_, object).empty() || !ObjectType("PUBLIC", object).empty()) {
            AddReference("", object);
            return true;
        }
        return scope.Has(object) || TStandardNames::IsDictionaryObject(object);
    }
    if (name.size() == 2) {
        if (!ObjectType(name[0].Name, name[1].Name).empty()) {
            AddReference(name[0].Name, name[1].Name);
            return true;
        }
        return TStandardNames::IsSystemSchema(name[0].Name) ||
               TStandardNames::IsDictionaryObject(name[1].Name);
    }
    return true;
}

void TChecker::CheckName(const std::vector<std::string>& names, TSourcePos pos, const TScope& scope,
                         TProblem& problem) {
    if (!names.empty() && !Resolve(names, scope) && !scope.Opaque()) {
        problem.Set(pos, NotDeclared(names));
    }
}

void TChecker::CheckType(const TTypeRef& type, const TScope& scope, TProblem& problem) {
    if (type.Empty()) {
        return;
    }
    std::vector<std::string> names;
    for (const TIdentifier& part : type.Name) {
        names.push_back(part.Name);
    }
    if (names.size() == 1 && type.Attribute.empty() && TStandardNames::IsBuiltinType(names[0])) {
        return;
    }
    CheckName(names, type.Pos, scope, problem);
}

void TChecker::CheckArguments(const std::vector<TArgument>& arguments, const TScope& scope,
                              TProblem& problem) {
    for (const TArgument& argument : arguments) {
        CheckExpr(argument.Choice.get(), scope, problem);
        CheckExpr(argument.Value.get(), scope, problem);
    }
}

void TChecker::CheckExpr(const TPlSqlExpr* expr, const TScope& scope, TProblem& problem) {
    if (expr == nullptr) {
        return;
    }
    if (expr->Kind == TExprKind::Name && !expr->Parts.empty() &&
        expr->Parts[0].Kind == TNamePart::TKind::Identifier) {
        std::vector<std::string> names;
        bool remote = false;
        for (const TNamePart& part : expr->Parts) {
            remote = remote || part.Kind == TNamePart::TKind::DbLink;
        }
        for (const TNamePart& part : expr->Parts) {
            if (part.Kind != TNamePart::TKind::Identifier) {
                break;
            }
            names.push_back(part.Name);
        }
        if (!remote) {
            CheckName(names, expr->Parts[0].Pos, scope, problem);
        }
    }
    if (expr->Kind == TExprKind::New) {
        std::vector<std::string> names;
        for (const TIdentifier& part : expr->Type.Name) {
            names.push_back(part.Name);
        }
        CheckName(names, expr->Type.Pos, scope, problem);
    } else if (expr->Kind == TExprKind::Cast) {
        CheckType(expr->Type, scope, problem);
    }
    for (const TTypeRef& type : expr->Types) {
        CheckType(type, scope, problem);
    }
    for (const TNamePart& part : expr->Parts) {
        CheckArguments(part.Arguments, scope, problem);
    }
    for (const TExprPtr& operand : expr->Operands) {
        CheckExpr(operand.get(), scope, problem);
    }
    for (const TCaseBranch& branch : expr->Branches) {
        CheckExpr(branch.When.get(), scope, problem);
        CheckExpr(branch.Then.get(), scope, problem);
    }
    CheckExpr(expr->Else.get(), scope, problem);
    CheckArguments(expr->Arguments, scope, problem);
}

void TChecker::DeclareNames(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope) {
    for (const TPlSqlDeclaration& declaration : declarations) {
        if (declaration.Kind != TDeclarationKind::Pragma) {
            scope.Add(declaration.Name.Name);
        }
    }
}

void TChecker::CheckDeclarations(const std::vector<TPlSqlDeclaration>& declarations, TScope& scope,
                                 bool inPackage) {
    DeclareNames(declarations, scope);
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        const TPlSqlDeclaration& declaration = declarations[i];
        const std::string& name = declaration.Name.Name;
        TProblem problem;
        switch (declaration.Kind) {
            case TDeclarationKind::Variable:
            case TDeclarationKind::Constant:
                CheckType(declaration.Type, scope, problem);
                CheckExpr(declaration.Default.get(), scope, problem);
                if (!declaration.Default && declaration.Kind == TDeclarationKind::Constant) {
                    AddError(declaration.Name.Pos, "PLS-00322: declaration of a constant '" + name +
                                                       "' must contain an initialization "
                                                       "assignment");
                } else if (!declaration.Default && declaration.NotNull) {
                    AddError(declaration.Name.Pos,
                             "PLS-00218: a variable declared NOT NULL must have an "
                             "initialization assignment");
                }
                break;
            case TDeclarationKind::RecordType:
                for (const TField& field : declaration.Fields) {
                    CheckType(field.Type, scope, problem);
                    CheckExpr(field.Default.get(), scope, problem);
                }
                break;
            case TDeclarationKind::CollectionType:
                CheckType(declaration.Type, scope, problem);
                CheckType(declaration.IndexBy, scope, problem);
                CheckExpr(declaration.Limit.get(), scope, problem);
                break;
            case TDeclarationKind::RefCursorType:
                CheckType(declaration.Type, scope, problem);
                break;
            case TDeclarationKind::Subtype:
                CheckType(declaration.Type, scope, problem);
                CheckExpr(declaration.RangeLow.get(), scope, problem);
                CheckExpr(declaration.RangeHigh.get(), scope, problem);
                break;
            case TDeclarationKind::Cursor: {
                TScope cursorScope(&scope);
                for (const TParameter& parameter : declaration.Parameters) {
                    cursorScope.Add(parameter.Name.Name);
                    CheckType(parameter.Type, scope, problem);
                    CheckExpr(parameter.Default.get(), scope, problem);
                }
                CheckType(declaration.Type, scope, problem);
                if (declaration.Query) {
                    CheckSql(*declaration.Query, cursorScope);
                }
                break;
            }
            case TDeclarationKind::Subprogram:
                CheckSubprogram(*declaration.Subprogram, scope, false);
                break;
            case TDeclarationKind::Exception:
            case TDeclarationKind::Pragma:
                break;
        }
        Report(declaration.Name.Pos, "PL/SQL: Item ignored", problem);
        // A forward declaration needs its body further down.
        if (!inPackage && declaration.Kind == TDeclarationKind::Subprogram &&
            !declaration.Subprogram->Body && !declaration.Subprogram->External) {
            const bool defined =
                std::any_of(declarations.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            declarations.end(), [&declaration](const TPlSqlDeclaration& later) {
                                return Defines(later, *declaration.Subprogram);
                            });
            if (!defined) {
                AddError(declaration.Name.Pos,
                         "PLS-00328: A subprogram body must be defined for the forward "
                         "declaration of " +
                             name + ".");
            }
        }
    }
}

void TChecker::CheckSubprogram(const TPlSqlSubprogram& subprogram, const TScope& scope,
                               bool standalone) {
    TScope parameters(&scope);
    TProblem problem;
    for (const TParameter& parameter : subprogram.Parameters) {
        parameters.Add(parameter.Name.Name);
        CheckType(parameter.Type, scope, problem);
        CheckExpr(parameter.Default.get(), scope, problem);
    }
    CheckType(subprogram.ReturnType, scope, problem);
    if (problem.Found) {
        if (standalone) {
            AddError({}, "PL/SQL: Compilation unit analysis terminated");
            AddError(problem.Pos, problem.Text);
            return;
        }
        Report(subprogram.Pos, "PL/SQL: Declaration ignored", problem);
    }
    if (subprogram.Body) {
        CheckBlock(*subprogram.Body, parameters);
    }
}

void TChecker::CheckBlock(const TPlSqlBlock& block, const TScope& parent) {
    TScope scope(&parent);
    CheckDeclarations(block.Declarations, scope, false);
    CheckStatements(block.Statements, scope);
    for (const TExceptionHandler& handler : block.Handlers) {
        for (const std::vector<TIdentifier>& exception : handler.Exceptions) {
            std::vector<std::string> names;
            for (const TIdentifier& part : exception) {
                names.push_back(part.Name);
            }
            TProblem problem;
            if (!(names.size() == 1 && names[0] == "OTHERS")) {
                CheckName(names, exception[0].Pos, scope, problem);
            }
            if (problem.Found) {
                AddError(problem.Pos, problem.Text);
            }
        }
        CheckStatements(handler.Statements, scope);
    }
}

void TChecker::CheckStatements(const TStatementList& statements, const TScope& parent) {
    TScope scope(&parent);
    for (const TStatementPtr& statement : statements) {
        for (const TIdentifier& label : statement->Labels) {
            scope.Add(label.Name);
        }
    }
    for (const TStatementPtr& statement : statements) {
        CheckStatement(*statement, scope);
    }
}

void TChecker::CheckStatement(const TPlSqlStatement& s, const TScope& scope) {
    TProblem problem;
    auto check = [&](const TExprPtr& expr) { CheckExpr(expr.get(), scope, problem); };
    switch (s.Kind) {
        case TStatementKind::Assignment:
        case TStatementKind::Call:
        case TStatementKind::Exit:
        case TStatementKind::Continue:
        case TStatementKind::Return:
        case TStatementKind::PipeRow:
        case TStatementKind::While:
        case TStatementKind::Close:
            check(s.Target);
            check(s.Value);
            break;
        case TStatementKind::If:
        case TStatementKind::Case:
            check(s.Selector);
            for (const TConditionalBranch& branch : s.Branches) {
                check(branch.Condition);
            }
            break;
        case TStatementKind::NumericFor:
            check(s.Low);
            check(s.High);
            break;
        case TStatementKind::CursorFor:
            check(s.Target);
            if (s.Sql) {
                CheckSql(*s.Sql, scope);
            }
            break;
        case TStatementKind::Raise:
            if (!s.ExceptionName.empty()) {
                std::vector<std::string> names;
                for (const TIdentifier& part : s.ExceptionName) {
                    names.push_back(part.Name);
                }
                CheckName(names, s.ExceptionName[0].Pos, scope, problem);
            }
            break;
        case TStatementKind::Block:
            CheckBlock(*s.Block, scope);
            break;
        case TStatementKind::Sql:
            CheckSql(*s.Sql, scope);
            break;
        case TStatementKind::ExecuteImmediate:
        case TStatementKind::Open:
        case TStatementKind::OpenFor:
        case TStatementKind::Fetch:
            check(s.Target);
            check(s.Value);
            for (const TExprPtr& target : s.Into) {
                check(target);
            }
            for (const TUsingArgument& argument : s.Using) {
                check(argument.Value);
            }
            for (const TExprPtr& target : s.Returning) {
                check(target);
            }
            check(s.Limit);
            if (s.Sql) {
                CheckSql(*s.Sql, scope);
            }
            break;
        case TStatementKind::Forall:
            check(s.Low);
            check(s.High);
            check(s.Value);
            break;
        case TStatementKind::Loop:
        case TStatementKind::Null:
        case TStatementKind::Goto:
        case TStatementKind::Pragma:
            break;
    }
    Report(s.Pos, "PL/SQL: Statement ignored", problem);
    // The statements inside.
    for (const TConditionalBranch& branch : s.Branches) {
        CheckStatements(branch.Statements, scope);
    }
    CheckStatements(s.Else, scope);
    if (!s.Body.empty()) {
        TScope loop(&scope);
        if (!s.Index.Empty()) {
            loop.Add(s.Index.Name);
        }
        for (const TIdentifier& label : s.Labels) {
            loop.Add(label.Name);
        }
        if (s.Kind == TStatementKind::Forall) {
            CheckStatement(*s.Body[0], loop);
        } else {
            CheckStatements(s.Body, loop);
        }
    }
}

void TChecker::CheckSql(const TSqlStatement& sql, const TScope& scope) {
    TProblem problem;
    auto ownName = [&sql](const std::string& name) {
        return std::find(sql.QueryNames.begin(), sql.QueryNames.end(), name) !=
               sql.QueryNames.end();
    };
    for (const TSqlObjectRef& table : sql.Tables) {
        if (table.Remote || (table.Name.size() == 1 && ownName(table.Name[0].Name))) {
            continue;
        }
        if (!ResolveObject(table.Name, scope)) {
            problem.Set(table.Name[0].Pos, "PL/SQL: ORA-00942: table or view does not exist");
        }
    }
    for (const TSqlObjectRef& sequence : sql.Sequences) {
        if (sequence.Remote || scope.Has(sequence.Name[0].Name)) {
            continue;
        }
        if (!ResolveObject(sequence.Name, scope)) {
            problem.Set(sequence.Name[0].Pos, "PL/SQL: ORA-02289: sequence does not exist");
        }
    }
    for (const TSqlNameUse& use : sql.Names) {
        if (!use.Call && use.Parts.size() < 2) {
            continue;
        }
        const std::string& first = use.Parts[0].Name;
        if (scope.Has(first) || ownName(first) || TStandardNames::IsStandard(first)) {
            continue;
        }
        if (!ObjectType(owner_, first).empty() || !ObjectType("PUBLIC", first).empty()) {
            AddReference("", first);
        } else if (use.Parts.size() >= 2 && !ObjectType(first, use.Parts[1].Name).empty()) {
            AddReference(first, use.Parts[1].Name);
        }
    }
    for (const TExprPtr& target : sql.IntoTargets) {
        CheckExpr(target.get(), scope, problem);
    }
    Report(sql.Pos, "PL/SQL: SQL Statement ignored", problem);
}

bool TChecker::ImplementedExists(const TPlSqlUnit& unit, const char* type, const char* bodyType) {
    const std::string found = ObjectType(owner_, name_);
    if (found == type || found == bodyType) {
        AddReference("", name_);
        return true;
    }
    AddError({}, "PL/SQL: Compilation unit analysis terminated");
    AddError(unit.Name.Pos, "PLS-00304: cannot compile body of '" + name_ + "' without its header");
    return false;
}

bool TChecker::LoadImplemented(const TPlSqlUnit& unit, const char* type, TPlSqlUnit& implemented,
                               TScope& scope) {
    const std::vector<std::string> lines = lookup_.Source(owner_, name_, type);
    if (lines.empty()) {
        scope.SetOpaque();
        return false;
    }
    std::vector<TPlSqlDiagnostic> diagnostics;
    bool valid = true;
    try {
        implemented = ParsePlSqlUnit(
            std::string(type) == "TYPE" ? TUnitKind::Type : TUnitKind::Package, lines, diagnostics);
    } catch (const TPlSqlSyntaxError&) {
        valid = false;
    }
    if (!valid || !diagnostics.empty()) {
        AddError({}, "PL/SQL: Compilation unit analysis terminated");
        AddError(unit.Name.Pos, "PLS-00905: object " + owner_ + "." + name_ + " is invalid");
        return false;
    }
    return true;
}

void TChecker::Check(const TPlSqlUnit& unit) {
    TScope root;
    root.Add(name_);
    root.Add(unit.Name.Name);
    if (unit.AnonymousBlock) {
        CheckBlock(*unit.Block, root);
        return;
    }
    switch (unit.Kind) {
        case TUnitKind::Procedure:
        case TUnitKind::Function:
            CheckSubprogram(*unit.Subprogram, root, true);
            break;
        case TUnitKind::Package: {
            TScope scope(&root);
            CheckDeclarations(unit.Declarations, scope, true);
            break;
        }
        case TUnitKind::PackageBody:
            CheckPackageBody(unit, root);
            break;
        case TUnitKind::Trigger:
            CheckTrigger(unit, root);
            break;
        case TUnitKind::Type:
            CheckObjectType(unit, root);
            break;
        case TUnitKind::TypeBody:
            CheckTypeBody(unit, root);
            break;
        case TUnitKind::Library:
            break;
    }
}

void TChecker::CheckPackageBody(const TPlSqlUnit& unit, TScope& root) {
    if (!ImplementedExists(unit, "PACKAGE", "PACKAGE BODY")) {
        return;
    }
    TScope packageScope(&root);
    TPlSqlUnit implemented;
    const bool haveImplemented = LoadImplemented(unit, "PACKAGE", implemented, packageScope);
    if (!haveImplemented && !packageScope.Opaque()) {
        return;
    }
    if (haveImplemented) {
        DeclareNames(implemented.Declarations, packageScope);
    }
    TScope bodyScope(&packageScope);
    CheckDeclarations(unit.Declarations, bodyScope, false);
    if (unit.Block) {
        CheckBlock(*unit.Block, bodyScope);
    }
    if (!haveImplemented) {
        return;
    }
    for (const TPlSqlDeclaration& declared : implemented.Declarations) {
        bool defined = true;
        if (declared.Kind == TDeclarationKind::Subprogram && !declared.Subprogram->External) {
            defined = std::any_of(unit.Declarations.begin(), unit.Declarations.end(),
                                  [&declared](const TPlSqlDeclaration& definition) {
                                      return Defines(definition, *declared.Subprogram);
                                  });
        } else if (declared.Kind == TDeclarationKind::Cursor && !declared.Query) {
            defined = std::any_of(unit.Declarations.begin(), unit.Declarations.end(),
                                  [&declared](const TPlSqlDeclaration& definition) {
                                      return definition.Kind == TDeclarationKind::Cursor &&
                                             definition.Query &&
                                             definition.Name.Name == declared.Name.Name;
                                  });
        }
        if (!defined) {
            AddError(declared.Name.Pos, "PLS-00323: subprogram or cursor '" + declared.Name.Name +
                                            "' is declared in a package header and must "
                                            "be defined in the package body");
        }
    }
}

void TChecker::CheckObjectType(const TPlSqlUnit& unit, TScope& root) {
    const TObjectTypeDefinition& type = unit.Type;
    TProblem problem;
    if (!type.Supertype.empty()) {
        std::vector<std::string> names;
        for (const TIdentifier& part : type.Supertype) {
            names.push_back(part.Name);
        }
        CheckName(names, type.Supertype[0].Pos, root, problem);
    }
    for (const TField& attribute : type.Attributes) {
        CheckType(attribute.Type, root, problem);
    }
    for (const TPlSqlDeclaration& method : type.Methods) {
        if (method.Subprogram) {
            for (const TParameter& parameter : method.Subprogram->Parameters) {
                CheckType(parameter.Type, root, problem);
            }
            CheckType(method.Subprogram->ReturnType, root, problem);
        }
    }
    CheckType(type.ElementType, root, problem);
    CheckExpr(type.Limit.get(), root, problem);
    if (problem.Found) {
        AddError({}, "PL/SQL: Compilation unit analysis terminated");
        AddError(problem.Pos, problem.Text);
    }
}

void TChecker::CheckTypeBody(const TPlSqlUnit& unit, TScope& root) {
    if (!ImplementedExists(unit, "TYPE", "TYPE BODY")) {
        return;
    }
    TScope typeScope(&root);
    TPlSqlUnit implemented;
    const bool haveImplemented = LoadImplemented(unit, "TYPE", implemented, typeScope);
    if (!haveImplemented && !typeScope.Opaque()) {
        return;
    }
    if (haveImplemented) {
        for (const TField& attribute : implemented.Type.Attributes) {
            typeScope.Add(attribute.Name.Name);
        }
        DeclareNames(implemented.Type.Methods, typeScope);
        if (!implemented.Type.Supertype.empty()) {
            // Attributes and methods come from the supertype as well.
            typeScope.SetOpaque();
        }
    }
    for (const TPlSqlDeclaration& method : unit.Declarations) {
        CheckSubprogram(*method.Subprogram, typeScope, false);
    }
    if (!haveImplemented) {
        return;
    }
    for (const TPlSqlDeclaration& declared : implemented.Type.Methods) {
        if (declared.Kind != TDeclarationKind::Subprogram || declared.Subprogram->External) {
            continue;
        }
        const bool defined = std::any_of(unit.Declarations.begin(), unit.Declarations.end(),
                                         [&declared](const TPlSqlDeclaration& definition) {
                                             return Defines(definition, *declared.Subprogram);
                                         });
        if (!defined) {
            AddError(declared.Name.Pos, "PLS-00539: subprogram '" + declared.Name.Name +
                                            "' is declared in an object type header and "
                                            "must be defined in the object type body");
        }
    }
    for (const TPlSqlDeclaration& definition : unit.Declarations) {
        const bool declared =
            std::any_of(implemented.Type.Methods.begin(), implemented.Type.Methods.end(),
                        [&definition](const TPlSqlDeclaration& candidate) {
                            return candidate.Kind == TDeclarationKind::Subprogram &&
                                   Defines(definition, *candidate.Subprogram);
                        });
        if (!declared) {
            AddError(definition.Name.Pos, "PLS-00538: subprogram or cursor '" +
                                              definition.Name.Name +
                                              "' is not declared in an object type "
                                              "header");
        }
    }
}

void TChecker::CheckTrigger(const TPlSqlUnit& unit, TScope& root) {
    const TTriggerDefinition& trigger = unit.Trigger;
    if ((trigger.Target == "TABLE" || trigger.Target == "NESTED TABLE") &&
        !ResolveObject(trigger.Table, root)) {
        // Oracle refuses to create the trigger at all.
        AddError(trigger.Table[0].Pos, "ORA-00942: table or view does not exist");
        return;
    }
    if (trigger.Call) {
        TProblem problem;
        CheckExpr(trigger.Call.get(), root, problem);
        if (problem.Found) {
            AddError(problem.Pos, problem.Text);
        }
        return;
    }
    if (trigger.Compound) {
        TScope scope(&root);
        CheckDeclarations(trigger.CompoundDeclarations, scope, false);
        for (const TTimingPoint& point : trigger.TimingPoints) {
            CheckBlock(*point.Body, scope);
        }
        return;
    }
    if (trigger.Body) {
        CheckBlock(*trigger.Body, root);
    }
}

}  // namespace

}  // namespace quillmark::sandbox::plsql

namespace quillmark::sandbox {

TUnitCheckResult CheckUnit(TUnitKind kind, const std::string& owner, const std::string& name,
                           const std::vector<std::string>& sourceLines,
                           const TObjectLookup& lookup) {
    plsql::TChecker checker(kind, owner, name, lookup);
    return checker.Run(sourceLines);
}

TUnitCheckResult CheckAnonymousBlock(const std::string& owner,
                                     const std::vector<std::string>& sourceLines,
                                     const TObjectLookup& lookup) {
    plsql::TChecker checker(TUnitKind::Procedure, owner, "", lookup, true);
    return checker.Run(sourceLines);
}

}  // namespace quillmark::sandbox
