#include "oracle/sandbox/StoredCodeDdl.h"

#include <algorithm>
#include <cstdlib>

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"
#include "oracle/sandbox/TokenStream.h"
#include "oracle/sandbox/plsql/UnitChecker.h"

namespace quillmark::sandbox {

namespace {

TUnitKind KindOf(const std::string& type) {
    if (type == "PROCEDURE") {
        return TUnitKind::Procedure;
    }
    if (type == "FUNCTION") {
        return TUnitKind::Function;
    }
    if (type == "PACKAGE") {
        return TUnitKind::Package;
    }
    if (type == "PACKAGE BODY") {
        return TUnitKind::PackageBody;
    }
    if (type == "TRIGGER") {
        return TUnitKind::Trigger;
    }
    if (type == "TYPE") {
        return TUnitKind::Type;
    }
    if (type == "TYPE BODY") {
        return TUnitKind::TypeBody;
    }
    return TUnitKind::Library;
}

// The dictionary as the checker sees it.
class TCatalogLookup : public TObjectLookup {
public:
    explicit TCatalogLookup(TSandboxCatalog& catalog) : catalog_(catalog) {}

    std::string ObjectType(const std::string& owner, const std::string& name) const override {
        const auto object = catalog_.FindObject(owner, name, nsObject);
        return object ? object->Type : std::string();
    }

    std::vector<std::string> Source(const std::string& owner, const std::string& name,
                                    const std::string& type) const override {
        const auto object = catalog_.FindObject(owner, name, type);
        return object ? catalog_.Source(object->Id) : std::vector<std::string>();
    }

private:
    TSandboxCatalog& catalog_;
};

std::string TypeWordsAt(TTokenStream& tokens) {
    std::string type = tokens.Next().Name();
    if ((type == "PACKAGE" || type == "TYPE") && tokens.IsWord("BODY")) {
        tokens.Next();
        type += " BODY";
    }
    return type;
}

}  // namespace

std::vector<std::string> SourceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (end == std::string_view::npos) {
            lines.push_back(std::move(line));
            return lines;
        }
        lines.push_back(line + "\n");
        start = end + 1;
    }
}

TStoredCodeDdl::TChecked TStoredCodeDdl::Check(const std::string& owner, const std::string& name,
                                               const std::string& type,
                                               const std::vector<std::string>& lines,
                                               int64_t unitId) {
    TCatalogLookup lookup(session_.Catalog());
    const TUnitCheckResult result = CheckUnit(KindOf(type), owner, name, lines, lookup);
    TChecked checked;
    for (const TUnitError& error : result.Errors) {
        if (error.Text.rfind("ORA-", 0) == 0) {
            // An error of the statement itself: the object is not created.
            throw EOracleError(error.Text, std::atoi(error.Text.c_str() + 4));
        }
        checked.Errors.push_back(TUnitErrorRecord{error.Line, error.Position, error.Text});
        checked.HasErrors = checked.HasErrors || error.Text.rfind("PLW-", 0) != 0;
    }
    std::vector<int64_t> ids;
    auto add = [&](int64_t id) {
        if (id != unitId && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    for (const TUnitReference& reference : result.References) {
        std::vector<TReferencedObject> via;
        const auto object = resolver_.FindObject(reference.Owner, reference.Name, owner, &via);
        for (const TReferencedObject& synonym : via) {
            add(synonym.ObjectId);
        }
        if (object) {
            add(object->Id);
        }
    }
    // A package body depends on its package, a type body on its type.
    if (type == "PACKAGE BODY" || type == "TYPE BODY") {
        const std::string clause = type == "PACKAGE BODY" ? "PACKAGE" : "TYPE";
        if (const auto object = session_.Catalog().FindObject(owner, name, clause)) {
            add(object->Id);
        }
    }
    for (int64_t id : ids) {
        checked.Dependencies.push_back(TDependencyRecord{id, true, {}});
    }
    return checked;
}

int TStoredCodeDdl::Create(const std::vector<TToken>& allTokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    TTokenStream tokens(allTokens);
    tokens.Expect("CREATE");
    bool orReplace = false;
    if (tokens.Accept("OR")) {
        tokens.Expect("REPLACE");
        orReplace = true;
    }
    while (tokens.Accept("EDITIONABLE") || tokens.Accept("NONEDITIONABLE") ||
           tokens.Accept("EDITIONING")) {
    }
    const TToken& typeToken = tokens.Peek();
    const std::string type = TypeWordsAt(tokens);
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    if (name.size() > 2) {
        throw OraError(933, ParseErrorText(933), name[2].Pos.Line, name[2].Pos.Column);
    }
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const std::string objectName = name.back().Name;
    if (!catalog.FindUser(owner)) {
        throw OraError(1918, "user '" + owner + "' does not exist", name[0].Pos.Line,
                       name[0].Pos.Column);
    }
    // The stored source runs from the type word to the end, trailing blanks removed.
    std::string_view source =
        std::string_view(text_).substr(static_cast<std::size_t>(typeToken.Offset));
    while (!source.empty() && ascii::IsBlank(source.back())) {
        source.remove_suffix(1);
    }
    const std::vector<std::string> lines = SourceLines(source);

    // A trigger names its table, which must exist, or the schema or the
    // database whose events it fires for.
    std::string triggerTable;
    std::string triggerOwner;
    std::string triggerType;
    std::string triggerEvent;
    std::string baseObjectType = "TABLE";
    std::string whenClause;
    bool triggerDisabled = false;
    if (type == "TRIGGER") {
        std::string timing;
        if (tokens.Accept("BEFORE")) {
            timing = "BEFORE";
        } else if (tokens.Accept("AFTER")) {
            timing = "AFTER";
        } else if (tokens.Accept("INSTEAD")) {
            tokens.Expect("OF");
            timing = "INSTEAD OF";
        } else if (tokens.IsWord("FOR")) {
            throw NotSupportedAt("compound triggers", tokens.Peek());
        }
        // The events as written: a DDL event may be more than one word.
        std::string events;
        bool eventStarts = true;
        while (!tokens.AtEnd() && !tokens.IsWord("ON")) {
            const TToken& word = tokens.Next();
            if (word.Is("INSERT") || word.Is("UPDATE") || word.Is("DELETE")) {
                triggerEvent += (triggerEvent.empty() ? "" : " OR ") + word.Name();
            }
            if (word.Is("OR")) {
                eventStarts = true;
            } else if (word.IsName()) {
                events += (events.empty() ? "" : (eventStarts ? " OR " : " ")) + word.Name();
                eventStarts = false;
            }
        }
        const TToken& on = tokens.Peek();
        tokens.Expect("ON", 969);
        if (tokens.IsWord("DATABASE") || tokens.IsWord("SCHEMA") ||
            (tokens.IsSymbol(".", 1) && tokens.IsWord("SCHEMA", 2))) {
            if (timing == "INSTEAD OF") {
                throw NotSupportedAt("INSTEAD OF triggers on events", on);
            }
            if (tokens.Accept("DATABASE")) {
                baseObjectType = "DATABASE";
                triggerOwner = "SYS";
            } else {
                baseObjectType = "SCHEMA";
                triggerOwner = owner;
                if (!tokens.IsWord("SCHEMA")) {
                    const TIdent schema = tokens.ExpectIdentifier();
                    if (!catalog.FindUser(schema.Name)) {
                        throw OraError(1918, "user '" + schema.Name + "' does not exist",
                                       schema.Pos.Line, schema.Pos.Column);
                    }
                    triggerOwner = schema.Name;
                    tokens.ExpectSymbol(".");
                }
                tokens.Expect("SCHEMA");
            }
            triggerEvent = events;
            triggerType = timing + " EVENT";
        } else {
            const std::vector<TIdent> table = tokens.ExpectQualifiedName(903);
            triggerOwner = table.size() > 1 ? table[0].Name : session_.Schema();
            triggerTable = table.back().Name;
            const auto target = catalog.FindObject(triggerOwner, triggerTable, nsObject);
            if (!target || (target->Type != "TABLE" && target->Type != "VIEW")) {
                throw OraError(942, "table or view does not exist", table[0].Pos.Line,
                               table[0].Pos.Column);
            }
        }
        bool eachRow = false;
        while (!tokens.AtEnd() && !tokens.IsWord("BEGIN") && !tokens.IsWord("DECLARE") &&
               !tokens.IsWord("CALL")) {
            if (tokens.IsWord("EACH") && tokens.IsWord("ROW", 1)) {
                eachRow = true;
            }
            if (tokens.IsWord("DISABLE")) {
                triggerDisabled = true;
            }
            if (tokens.Accept("WHEN")) {
                const int first = tokens.Index();
                int depth = 0;
                do {
                    if (tokens.IsSymbol("(")) {
                        ++depth;
                    } else if (tokens.IsSymbol(")")) {
                        --depth;
                    }
                    tokens.Next();
                } while (depth > 0 && !tokens.AtEnd());
                const TToken& from = tokens.Tokens()[static_cast<std::size_t>(first)];
                const TToken& to = tokens.Previous();
                whenClause = std::string(std::string_view(text_).substr(
                    static_cast<std::size_t>(from.Offset),
                    static_cast<std::size_t>(to.Offset + to.Length - from.Offset)));
                continue;
            }
            tokens.Next();
        }
        if (baseObjectType == "TABLE") {
            triggerType =
                timing == "INSTEAD OF" ? timing : timing + (eachRow ? " EACH ROW" : " STATEMENT");
        }
    }

    const auto existing = catalog.FindObject(owner, objectName, NamespaceOf(type));
    if (existing && (existing->Type != type || !orReplace)) {
        throw OraError(955, "name is already used by an existing object", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    const TChecked checked = Check(owner, objectName, type, lines, existing ? existing->Id : 0);
    const std::string status = checked.HasErrors ? "INVALID" : "VALID";
    int64_t id = 0;
    if (existing) {
        id = existing->Id;
        const bool unchanged =
            catalog.Source(id) == lines && existing->Status == "VALID" && !checked.HasErrors;
        if (!unchanged) {
            catalog.InvalidateDependants(id, std::nullopt);
        }
        catalog.TouchObject(id, status);
    } else {
        id = catalog.AddObject(owner, objectName, type, status);
    }
    catalog.SetSource(id, lines);
    catalog.SetErrors(id, checked.Errors);
    catalog.SetDependencies(id, checked.Dependencies);
    if (type == "TRIGGER") {
        std::vector<TDependencyRecord> dependencies = checked.Dependencies;
        if (const auto table = catalog.FindObject(triggerOwner, triggerTable, nsObject)) {
            dependencies.push_back(TDependencyRecord{table->Id, true, {}});
        }
        catalog.SetDependencies(id, dependencies);
        catalog.SetTrigger(id, triggerOwner, triggerTable, triggerType, triggerEvent,
                           triggerDisabled ? "DISABLED" : "ENABLED",
                           lines.empty() ? std::string() : lines.front(), whenClause,
                           baseObjectType);
    }
    return checked.HasErrors ? wfCompiledWithErrors : 0;
}

int TStoredCodeDdl::Compile(const TObjectRecord& unit) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<std::string> lines = catalog.Source(unit.Id);
    TChecked checked;
    try {
        checked = Check(unit.Owner, unit.Name, unit.Type, lines, unit.Id);
    } catch (const EOracleError& error) {
        // Recompiling records what would have failed the CREATE.
        checked.Errors.push_back(TUnitErrorRecord{0, 0, error.what()});
        checked.HasErrors = true;
    }
    catalog.TouchObject(unit.Id, checked.HasErrors ? "INVALID" : "VALID");
    catalog.SetErrors(unit.Id, checked.Errors);
    std::vector<TDependencyRecord> dependencies = checked.Dependencies;
    if (unit.Type == "TRIGGER") {
        // A trigger keeps depending on its table.
        for (int64_t referenced : catalog.References(unit.Id)) {
            const auto object = catalog.ObjectById(referenced);
            if (object && (object->Type == "TABLE" || object->Type == "VIEW")) {
                dependencies.push_back(TDependencyRecord{referenced, true, {}});
            }
        }
    }
    catalog.SetDependencies(unit.Id, dependencies);
    return checked.HasErrors ? wfCompiledWithErrors : 0;
}

int TStoredCodeDdl::Alter(TTokenStream& tokens, const std::string& type) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto unit = catalog.FindObject(owner, name.back().Name, type);
    if (!unit) {
        throw OraError(4043, "object " + name.back().Name + " does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    if (type == "TRIGGER" && (tokens.IsWord("ENABLE") || tokens.IsWord("DISABLE"))) {
        const bool enable = tokens.Next().Is("ENABLE");
        tokens.ExpectEnd();
        catalog.SetTriggerStatus(unit->Id, enable ? "ENABLED" : "DISABLED");
        return 0;
    }
    if (!tokens.Accept("COMPILE")) {
        throw NotSupportedAt("ALTER " + type + " other than COMPILE", tokens.Peek());
    }
    tokens.Accept("DEBUG");
    std::string part = "PACKAGE";
    if (tokens.Accept("BODY")) {
        part = "BODY";
    } else {
        tokens.Accept("PACKAGE");
    }
    // What may follow: REUSE SETTINGS and compiler parameters (NAME = value).
    // Any other word (compiling the package header alone, for one) is refused.
    if (!tokens.AtEnd() && !tokens.IsWord("REUSE") && !tokens.IsSymbol("=", 1)) {
        throw NotSupportedAt("this COMPILE option", tokens.Peek());
    }
    while (!tokens.AtEnd()) {
        tokens.Next();
    }
    int flags = 0;
    const bool hasBody = type == "PACKAGE" || type == "TYPE";
    if (part != "BODY" || !hasBody) {
        flags |= Compile(*unit);
    }
    if (hasBody) {
        const auto body = catalog.FindObject(owner, name.back().Name, type + " BODY");
        if (body) {
            flags |= Compile(*body);
        } else if (part == "BODY") {
            throw OraError(4043, "object " + name.back().Name + " does not exist",
                           name.back().Pos.Line, name.back().Pos.Column);
        }
    }
    return flags;
}

void TStoredCodeDdl::Drop(TTokenStream& tokens, const std::string& type) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    if (!tokens.Accept("FORCE")) {
        tokens.Accept("VALIDATE");
    }
    tokens.ExpectEnd();
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto unit = catalog.FindObject(owner, name.back().Name, type);
    if (!unit) {
        throw OraError(4043, "object " + name.back().Name + " does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    if (type == "PACKAGE" || type == "TYPE") {
        if (const auto body = catalog.FindObject(owner, name.back().Name, type + " BODY")) {
            catalog.DeleteObject(body->Id);
        }
    }
    catalog.InvalidateDependants(unit->Id, std::nullopt);
    catalog.DeleteObject(unit->Id);
}

}  // namespace quillmark::sandbox
