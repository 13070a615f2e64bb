/*
 * Resolves table, view, sequence and stored-code names against the session's catalog. ResolveTable
 * caches results per catalog generation and calls Resolve, which picks the lookup order and passes
 * objects to FromObject. FromObject turns tables into SQLite names and follows synonyms. ViewQuery
 * translates a view's stored text through TranslateView; that translation calls back into
 * ResolveTable and ViewQuery for nested names. viewDepth_ bounds that recursion. The connection's
 * attach recorder collects the schemas a view attaches, so a cached translation can attach them
 * again.
 */
#include "oracle/sandbox/state/SandboxResolver.h"

#include <algorithm>

#include "oracle/sandbox/catalog/CatalogSchema.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Synonym hops allowed before ORA-01775; a cycle such as A to B to A reaches it after 16 hops.
constexpr int kMaxSynonymChain = 16;
// Nested view translations allowed before ORA-01731.
constexpr int kMaxViewDepth = 32;

[[noreturn]] void TableDoesNotExist(const TIdent& at) {
    throw OraError(942, "table or view does not exist", at.Pos.Line, at.Pos.Column);
}

}  // namespace

// Linear search with exact matching, so the name must already be upper case, as the list holds it.
bool IsBuiltinPackage(const std::string& name) {
    static constexpr std::string_view kPackages[] = {
        "DBMS_OUTPUT", "DBMS_UTILITY", "DBMS_LOCK",       "DBMS_SESSION",   "DBMS_APPLICATION_INFO",
        "UTL_RECOMP",  "DBMS_XPLAN",   "DBMS_STATS",      "DBMS_RANDOM",    "DBMS_LOB",
        "DBMS_SQL",    "UTL_FILE",     "DBMS_JOB",        "DBMS_SCHEDULER", "DBMS_METADATA",
        "STANDARD",    "UTL_RAW",      "DBMS_STANDARD",   "DBMS_DDL",       "DBMS_ASSERT",
        "UTL_I18N",    "DBMS_CRYPTO",  "DBMS_PIPE",       "DBMS_ALERT",     "UTL_MAIL",
        "UTL_SMTP",    "UTL_HTTP",     "DBMS_TRANSACTION"};
    return std::find(std::begin(kPackages), std::end(kPackages), name) != std::end(kPackages);
}

// An unqualified name is tried in Schema and then among PUBLIC objects; a qualified name only
// under its owner. Any object type is returned as found.
std::optional<TObjectRecord> TSandboxResolver::FindObject(const std::string& owner,
                                                          const std::string& name,
                                                          const std::string& schema,
                                                          std::vector<TReferencedObject>* via) {
    TSandboxCatalog& catalog = session_.Catalog();
    std::optional<TObjectRecord> object;
    if (owner.empty()) {
        object = catalog.FindObject(schema, name, nsObject);
        if (!object) {
            object = catalog.FindObject("PUBLIC", name, nsObject);
        }
    } else {
        object = catalog.FindObject(owner, name, nsObject);
    }
    // Each synonym is recorded in Via before it is followed. A synonym without a target yields
    // nothing, and so does a missing target, because the loop ends with no object.
    for (int depth = 0; object && object->Type == "SYNONYM"; ++depth) {
        if (depth >= kMaxSynonymChain) {
            throw OraError(1775, "looping chain of synonyms");
        }
        if (via != nullptr) {
            via->push_back(
                TReferencedObject{object->Owner, object->Name, object->Type, object->Id});
        }
        const auto target = catalog.SynonymTarget(object->Id);
        if (!target) {
            return std::nullopt;
        }
        object = catalog.FindObject(target->first, target->second, nsObject);
    }
    return object;
}

// Only tables get a SQLite name and columns. Views are left to ViewQuery. Unlike FindObject, a
// dangling synonym here raises ORA-00980, and sequences and other object kinds raise errors placed
// at At.
TResolvedTable TSandboxResolver::FromObject(const TObjectRecord& object, const TIdent& at,
                                            std::vector<TReferencedObject>& via, int depth) {
    TResolvedTable table;
    table.Owner = object.Owner;
    table.Name = object.Name;
    table.ObjectType = object.Type;
    table.ObjectId = object.Id;
    table.Status = object.Status;
    if (object.Type == "TABLE") {
        table.Kind = TResolvedTable::TKind::Table;
        table.SqlName =
            session_.Connection().AttachSchema(object.Owner) + "." + QuoteIdentifier(object.Name);
        table.Columns = session_.Catalog().Columns(object.Id);
        return table;
    }
    if (object.Type == "VIEW") {
        table.Kind = TResolvedTable::TKind::View;
        return table;
    }
    if (object.Type == "SYNONYM") {
        if (depth >= kMaxSynonymChain) {
            throw OraError(1775, "looping chain of synonyms", at.Pos.Line, at.Pos.Column);
        }
        via.push_back(TReferencedObject{object.Owner, object.Name, object.Type, object.Id});
        const auto target = session_.Catalog().SynonymTarget(object.Id);
        if (target) {
            if (auto next =
                    session_.Catalog().FindObject(target->first, target->second, nsObject)) {
                // Depth grows by one per hop, so a synonym loop ends in ORA-01775 instead of
                // endless recursion.
                return FromObject(*next, at, via, depth + 1);
            }
        }
        // A synonym whose object is gone.
        throw OraError(980, "synonym translation is no longer valid", at.Pos.Line, at.Pos.Column);
    }
    if (object.Type == "SEQUENCE") {
        throw OraError(2201, "sequence not allowed here", at.Pos.Line, at.Pos.Column);
    }
    throw OraError(4044, "procedure, function, package, or type is not allowed here", at.Pos.Line,
                   at.Pos.Column);
}

// Both caches are dropped whenever the catalog generation differs from the one they were filled
// under.
void TSandboxResolver::CheckCache() {
    if (cacheGeneration_ != session_.CatalogGeneration()) {
        cacheGeneration_ = session_.CatalogGeneration();
        tables_.clear();
        views_.clear();
    }
}

// The key is Schema followed by each name part, each prefixed with \x01. From HR, SCOTT.EMP gives
// HR\x01SCOTT\x01EMP, and the separator keeps part boundaries apart. Synonyms are gathered in a
// fresh vector, so the cache holds only this name's synonyms and a later hit appends the same
// ones.
TResolvedTable TSandboxResolver::ResolveTable(const std::vector<TIdent>& name,
                                              const std::string& schema,
                                              std::vector<TReferencedObject>& via) {
    CheckCache();
    std::string key = schema;
    for (const TIdent& part : name) {
        key += '\x01' + part.Name;
    }
    if (const auto cached = tables_.find(key); cached != tables_.end()) {
        via.insert(via.end(), cached->second.Via.begin(), cached->second.Via.end());
        if (cached->second.Table.Kind == TResolvedTable::TKind::Table &&
            cached->second.Table.ObjectId != 0) {
            // The schema may have been detached meanwhile.
            session_.Connection().AttachSchema(cached->second.Table.Owner);
        }
        return cached->second.Table;
    }
    std::vector<TReferencedObject> found;
    TResolvedTable table = Resolve(name, schema, found);
    tables_[key] = TCachedTable{table, found};
    via.insert(via.end(), found.begin(), found.end());
    return table;
}

// More than two parts raises ORA-00942. For a two-part name whose owner has no such object, the
// search continues only under SYS or PUBLIC. Built-in names are tried next, then public synonyms
// for one-part names. The error points at the single part or at the owner part.
TResolvedTable TSandboxResolver::Resolve(const std::vector<TIdent>& name, const std::string& schema,
                                         std::vector<TReferencedObject>& via) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TIdent& last = name.back();
    if (name.size() > 2) {
        TableDoesNotExist(name[0]);
    }
    if (name.size() == 1) {
        if (auto object = catalog.FindObject(schema, last.Name, nsObject)) {
            return FromObject(*object, last, via, 0);
        }
    } else {
        const std::string& owner = name[0].Name;
        if (auto object = catalog.FindObject(owner, last.Name, nsObject)) {
            return FromObject(*object, last, via, 0);
        }
        if (owner != "SYS" && owner != "PUBLIC") {
            TableDoesNotExist(name[0]);
        }
    }
    TResolvedTable table;
    table.Owner = "SYS";
    table.Name = last.Name;
    // Only unquoted names, or DUAL itself even when quoted, can mean a built-in table; any other
    // quoted name goes straight to the synonym lookup.
    if (!last.Quoted || last.Name == "DUAL") {
        if (last.Name == "DUAL") {
            table.Kind = TResolvedTable::TKind::Dual;
            return table;
        }
        const std::string_view view = DictionaryView(last.Name);
        if (!view.empty()) {
            table.Kind = TResolvedTable::TKind::Dictionary;
            table.SqlName = "(" + DictionaryViewQuery(view) + ")";
            return table;
        }
        if (last.Name == "PLAN_TABLE") {
            table.Kind = TResolvedTable::TKind::Table;
            table.ObjectType = "TABLE";
            table.SqlName = std::string(kPlanTableSqlName);
            table.Columns = PlanTableColumns();
            return table;
        }
    }
    // Public synonyms come after the built-in names, so a public synonym named like a dictionary
    // view is not reached.
    if (name.size() == 1) {
        if (auto synonym = catalog.FindObject("PUBLIC", last.Name, nsObject)) {
            return FromObject(*synonym, last, via, 0);
        }
    }
    TableDoesNotExist(name.size() == 1 ? last : name[0]);
}

// Parses the stored text and translates it in the owner's schema, using the column names the
// catalog recorded, if any. Bind variables in the text raise ORA-01027.
std::string TSandboxResolver::TranslateView(int64_t viewId, const std::string& owner) {
    if (viewDepth_ >= kMaxViewDepth) {
        throw OraError(1731, "circular view definition encountered");
    }
    const std::string text = session_.Catalog().ViewText(viewId);
    const std::vector<std::string> columns = session_.Catalog().ViewColumnNames(viewId);
    TTokenStream stream(Tokenize(text));
    TSqlParser parser(stream);
    TQueryPtr query = parser.ParseSelectStatement();
    TSqlTranslator translator(*this, owner, stream.Tokens());
    if (!columns.empty()) {
        translator.SetForcedColumnNames(columns);
    }
    // Raised only around the translation itself, where nested views re-enter through ViewQuery,
    // and lowered on both the success and the error path, so a failing nested view does not leave
    // the depth raised.
    ++viewDepth_;
    try {
        TTranslation translation = translator.TranslateQuery(*query);
        --viewDepth_;
        if (!translation.Binds.empty()) {
            throw OraError(1027, "bind variables not allowed for data definition operations");
        }
        return translation.Sql;
    } catch (...) {
        --viewDepth_;
        throw;
    }
}

// Cached by view id and owner. On a miss, a local recorder collects every schema the translation
// attaches, the outer recorder is restored, and the local schemas are merged into it. An enclosing
// view's translation thus learns the schemas of nested views too. Only successful translations are
// cached, so a failing view is translated again on each use.
std::string TSandboxResolver::ViewQuery(const TResolvedTable& view) {
    CheckCache();
    const auto key = std::make_pair(view.ObjectId, view.Owner);
    if (const auto cached = views_.find(key); cached != views_.end()) {
        // The schemas the view reads may have been detached meanwhile.
        for (const std::string& schema : cached->second.Schemas) {
            session_.Connection().AttachSchema(schema);
        }
        return cached->second.Sql;
    }
    TSandboxConnection& connection = session_.Connection();
    std::set<std::string>* outer = connection.AttachRecorder();
    std::set<std::string> schemas;
    connection.SetAttachRecorder(&schemas);
    try {
        std::string sql = TranslateView(view.ObjectId, view.Owner);
        connection.SetAttachRecorder(outer);
        // An invalid view that compiles again is valid again, as Oracle
        // recompiles it on use (outside a transaction, which DDL would end).
        if (view.Status == "INVALID" && recompileView_ && !connection.InTransaction() &&
            !session_.InDdl()) {
            if (const auto object = session_.Catalog().ObjectById(view.ObjectId)) {
                session_.RunDdl([&] { recompileView_(*object); });
            }
        }
        if (outer != nullptr) {
            outer->insert(schemas.begin(), schemas.end());
        }
        views_[key] = TCachedView{sql, schemas};
        return sql;
    } catch (const EOracleError& error) {
        connection.SetAttachRecorder(outer);
        // These two codes pass through unchanged; 1731 from a deep nested view stays 1731 instead
        // of becoming ORA-04063 for every enclosing view.
        if (error.ErrorCode() == 1731 || error.ErrorCode() == 1013) {
            throw;
        }
        throw OraError(4063, "view \"" + view.Owner + "." + view.Name + "\" has errors");
    } catch (...) {
        connection.SetAttachRecorder(outer);
        throw;
    }
}

// Names of one or two parts are followed through synonyms. Any other length, or an object that is
// not a sequence, raises ORA-02289 at the first part.
TReferencedObject TSandboxResolver::ResolveSequence(const std::vector<TIdent>& name,
                                                    const std::string& schema) {
    const TIdent& last = name.back();
    std::optional<TObjectRecord> object;
    std::vector<TReferencedObject> via;
    if (name.size() == 1) {
        object = FindObject("", last.Name, schema, &via);
    } else if (name.size() == 2) {
        object = FindObject(name[0].Name, last.Name, schema, &via);
    }
    if (!object || object->Type != "SEQUENCE") {
        throw OraError(2289, "sequence does not exist", name[0].Pos.Line, name[0].Pos.Column);
    }
    return TReferencedObject{object->Owner, object->Name, object->Type, object->Id};
}

bool TSandboxResolver::IsStoredCode(const std::vector<TIdent>& name, const std::string& schema) {
    if (name.empty() || name.size() > 2) {
        return false;
    }
    std::optional<TObjectRecord> object = name.size() == 1
                                              ? FindObject("", name[0].Name, schema)
                                              : FindObject(name[0].Name, name[1].Name, schema);
    // A two-part name not found as owner.object is tried as package.function: the first part alone
    // is looked up from Schema.
    if (!object && name.size() == 2) {
        // package.function
        object = FindObject("", name[0].Name, schema);
    }
    if (!object) {
        // An unknown two-part name whose first part is a built-in package still counts as stored
        // code.
        return name.size() == 2 && IsBuiltinPackage(name[0].Name);
    }
    return object->Type == "FUNCTION" || object->Type == "PROCEDURE" || object->Type == "PACKAGE" ||
           object->Type == "TYPE";
}

// Unlike IsStoredCode, this has no package.function fallback and excludes TYPE, so it can answer
// nothing where IsStoredCode says yes.
std::optional<TReferencedObject> TSandboxResolver::StoredCodeObject(const std::vector<TIdent>& name,
                                                                    const std::string& schema) {
    if (name.empty() || name.size() > 2) {
        return std::nullopt;
    }
    const std::optional<TObjectRecord> object =
        name.size() == 1 ? FindObject("", name[0].Name, schema)
                         : FindObject(name[0].Name, name[1].Name, schema);
    if (!object ||
        (object->Type != "FUNCTION" && object->Type != "PROCEDURE" && object->Type != "PACKAGE")) {
        return std::nullopt;
    }
    return TReferencedObject{object->Owner, object->Name, object->Type, object->Id};
}

// The query is only prepared, never stepped, which is enough for SQLite to report result column
// names; a query that does not prepare raises ESqliteError.
std::vector<std::string> TSandboxResolver::QueryColumns(const std::string& sql) {
    TSqliteStatement statement = session_.Db().Prepare(sql);
    std::vector<std::string> names;
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        names.push_back(statement.ColumnName(i));
    }
    return names;
}

}  // namespace quillmark::sandbox
