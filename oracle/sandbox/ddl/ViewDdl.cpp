/*
 * Compiles a view's query and records the outcome in the catalog. Compile tokenizes, parses and
 * translates the query in the owner's schema, then prepares the SQL on the session's SQLite
 * connection with an authorizer that notes which table columns are read. From the prepared
 * statement it takes the column names and types, and from the translation it takes the referenced
 * objects. Oracle errors, apart from code 1013, are kept in TCompiled rather than thrown. Record
 * writes either VALID with columns and dependencies, or INVALID with one error. CreateView and
 * AlterView parse their statements and route to Compile and Record; Recompile does the same for
 * stored text.
 */
#include "oracle/sandbox/ddl/ViewDdl.h"

#include <algorithm>
#include <map>
#include <set>

#include "oracle/sandbox/ddl/DdlParser.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The columns each attached table of a statement reads, gathered by
// SQLite's authorizer while the statement is prepared.
struct TColumnReads {
    // Keyed by (schema name without its '@', table name); the value is the set of column names
    // read from that table.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> Columns;
};

// Authorizer callback: only column reads in attached databases whose name begins with '@' are
// counted. Other actions pass without a note. It always answers SQLITE_OK, so preparation is never
// refused.
int CollectReads(void* data, int action, const char* table, const char* column,
                 const char* database, const char*) {
    if (action == SQLITE_READ && table != nullptr && column != nullptr && database != nullptr &&
        database[0] == '@') {
        auto* reads = static_cast<TColumnReads*>(data);
        reads->Columns[{FromUtf8(database + 1), FromUtf8(table)}].insert(FromUtf8(column));
    }
    return SQLITE_OK;
}

// An unquoted-style name: uppercase letters, digits, _, $, # or bytes of 0x80 and above, not
// starting with a digit. "TOTAL" passes; "SAL+1", "sal" and "1X" fail.
bool IsValidName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '#' || static_cast<unsigned char>(c) >= 0x80;
    }) && !(name[0] >= '0' && name[0] <= '9');
}

}  // namespace

// Errors other than 1013 come back in the result's Error instead of being thrown, so a FORCE view
// or a recompile can still be recorded.
TViewDdl::TCompiled TViewDdl::Compile(const std::string& owner, const std::string& text,
                                      const std::vector<std::string>& columnNames) {
    TCompiled compiled;
    try {
        TTokenStream stream(Tokenize(text));
        TSqlParser parser(stream);
        TQueryPtr query = parser.ParseSelectStatement();
        TSqlTranslator translator(resolver_, owner, stream.Tokens());
        // A column list given in the statement renames the query's result columns.
        if (!columnNames.empty()) {
            translator.SetForcedColumnNames(columnNames);
        }
        const TTranslation translation = translator.TranslateQuery(*query);
        // Bind variables and sequences are refused here, as in Oracle DDL, before SQLite sees the
        // SQL.
        if (!translation.Binds.empty()) {
            throw OraError(1027, "bind variables not allowed for data definition operations");
        }
        for (const TReferencedObject& object : translation.References) {
            if (object.ObjectType == "SEQUENCE") {
                throw OraError(2287, "sequence number not allowed here");
            }
        }
        TColumnReads reads;
        // The authorizer runs during Prepare, so it is installed just before it. It is removed
        // again on the failing path and after success, so later statements do not write into the
        // local reads.
        sqlite3_set_authorizer(session_.Db().Handle(), CollectReads, &reads);
        TSqliteStatement statement;
        try {
            statement = session_.Db().Prepare(translation.Sql);
        } catch (const ESqliteError& error) {
            sqlite3_set_authorizer(session_.Db().Handle(), nullptr, nullptr);
            TErrorContext context;
            context.Translation = &translation;
            throw MapSqliteError(error, context);
        }
        sqlite3_set_authorizer(session_.Db().Handle(), nullptr, nullptr);
        std::set<std::string> names;
        for (int i = 0; i < statement.ColumnCount(); ++i) {
            TColumnDefinition column;
            column.Name = statement.ColumnName(i);
            // Without a column list, an expression heading such as "SAL*2" fails here with
            // ORA-00998. With a list, the forced names are used as they are.
            if (columnNames.empty() && !IsValidName(column.Name)) {
                throw OraError(998, "must name this expression with a column alias");
            }
            // Duplicates are checked after any renaming, so two list entries with the same name
            // also fail.
            if (!names.insert(column.Name).second) {
                throw OraError(957, "duplicate column name");
            }
            // SQLite's declared type covers plain column references. For expressions, the
            // translator's hint for the result column with the same heading decides the type; with
            // no hint, the type is VARCHAR2(4000).
            if (const auto type = FromSqliteType(statement.DeclaredType(i))) {
                column.Type = *type;
            } else {
                const auto hint =
                    std::find_if(translation.Columns.begin(), translation.Columns.end(),
                                 [&](const TResultColumn& c) { return c.Heading == column.Name; });
                const TTypeHint kind =
                    hint == translation.Columns.end() ? TTypeHint::Unknown : hint->Hint;
                if (kind == TTypeHint::Number) {
                    column.Type.Kind = TOracleTypeKind::Number;
                } else if (kind == TTypeHint::Date) {
                    column.Type.Kind = TOracleTypeKind::Date;
                } else {
                    column.Type.Kind = TOracleTypeKind::Varchar2;
                    column.Type.Length = 4000;
                }
            }
            compiled.Columns.push_back(std::move(column));
        }
        for (const TReferencedObject& object : translation.References) {
            TDependencyRecord dependency;
            dependency.ReferencedId = object.ObjectId;
            // For a table, the dependency is partial and lists only the columns the authorizer saw
            // read. A table found with no reads gets an empty list, and other object types keep
            // the record's defaults.
            if (object.ObjectType == "TABLE") {
                dependency.Whole = false;
                const auto found = reads.Columns.find({object.Owner, object.Name});
                if (found != reads.Columns.end()) {
                    dependency.Columns = found->second;
                }
            }
            compiled.Dependencies.push_back(std::move(dependency));
        }
    } catch (const EOracleError& error) {
        // 1013 passes through unchanged instead of becoming a compile error.
        if (error.ErrorCode() == 1013) {
            throw;
        }
        compiled.Error = error;
    }
    return compiled;
}

// Returns wfCompiledWithErrors for a failed compile, otherwise 0. On failure only status and
// errors are written, so the caller must clear the columns and dependencies if needed.
int TViewDdl::Record(int64_t id, const TCompiled& compiled) {
    TSandboxCatalog& catalog = session_.Catalog();
    if (compiled.Error) {
        catalog.SetStatus(id, "INVALID");
        catalog.SetErrors(
            id, {TUnitErrorRecord{compiled.Error->ErrorLine(), compiled.Error->ErrorPosition(),
                                  compiled.Error->what()}});
        return wfCompiledWithErrors;
    }
    catalog.SetStatus(id, "VALID");
    catalog.SetErrors(id, {});
    catalog.SetColumns(id, compiled.Columns);
    catalog.SetDependencies(id, compiled.Dependencies);
    return 0;
}

int TViewDdl::CreateView(TTokenStream& tokens, bool orReplace, bool force) {
    TSandboxCatalog& catalog = session_.Catalog();
    TDdlParser parser(tokens, text_);
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    // A view name has at most two parts, owner and view, and the owner defaults to the session's
    // schema.
    if (name.size() > 2) {
        throw OraError(903, "invalid table name", name[0].Pos.Line, name[0].Pos.Column);
    }
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const TIdent& viewName = name.back();
    std::vector<std::string> columnNames;
    if (tokens.AcceptSymbol("(")) {
        do {
            columnNames.push_back(tokens.ExpectIdentifier().Name);
            // Inline constraints of view columns are not enforced by Oracle either.
            while (!tokens.AtEnd() && !tokens.IsSymbol(",") && !tokens.IsSymbol(")")) {
                tokens.Next();
            }
        } while (tokens.AcceptSymbol(","));
        tokens.ExpectSymbol(")");
    }
    tokens.Expect("AS");
    // The query text is cut from the statement by token index once the parser has consumed the
    // query, so it is stored as written.
    const int queryStart = tokens.Index();
    const TToken& queryToken = tokens.Peek();
    TSqlParser(tokens).ParseQuery();
    const std::string queryText = parser.TextFrom(queryStart);
    bool readOnly = false;
    // Only READ ONLY is recorded; a constraint name after WITH ... is read and dropped.
    if (tokens.Accept("WITH")) {
        if (tokens.Accept("READ")) {
            tokens.Expect("ONLY");
            readOnly = true;
        } else {
            tokens.Expect("CHECK");
            tokens.Expect("OPTION");
        }
        if (tokens.Accept("CONSTRAINT")) {
            tokens.ExpectIdentifier();
        }
    }
    tokens.ExpectEnd();
    if (!catalog.FindUser(owner)) {
        throw OraError(1918, "user '" + owner + "' does not exist", name[0].Pos.Line,
                       name[0].Pos.Column);
    }
    const auto existing = catalog.FindObject(owner, viewName.Name, nsObject);
    // OR REPLACE may only replace a view. Any other object with the name, or a view without OR
    // REPLACE, fails with 955.
    if (existing && (existing->Type != "VIEW" || !orReplace)) {
        throw OraError(955, "name is already used by an existing object", viewName.Pos.Line,
                       viewName.Pos.Column);
    }
    // Compilation happens before the catalog is touched, so a failure without FORCE leaves the
    // catalog as it was.
    TCompiled compiled = Compile(owner, queryText, columnNames);
    if (compiled.Error && !force) {
        // The error's place in the view text is a place in the statement.
        const EOracleError& error = *compiled.Error;
        int line = error.ErrorLine();
        int column = error.ErrorPosition();
        if (line > 0) {
            column = line == 1 ? queryToken.Column + column - 1 : column;
            line = queryToken.Line + line - 1;
        }
        throw EOracleError(error.what(), error.ErrorCode(), line, column);
    }
    int64_t id = 0;
    if (existing) {
        id = existing->Id;
        // Replacing a view invalidates the objects that depend on it. Its status is set again by
        // Record.
        catalog.InvalidateDependants(id, std::nullopt);
        catalog.TouchObject(id, "VALID");
    } else {
        id = catalog.AddObject(owner, viewName.Name, "VIEW", "VALID");
    }
    catalog.SetView(id, queryText, columnNames, readOnly);
    // Under FORCE with an error, Record writes no columns or dependencies, so the old ones from a
    // replaced view are cleared here.
    if (compiled.Error) {
        catalog.SetColumns(id, {});
        catalog.SetDependencies(id, {});
    }
    return Record(id, compiled);
}

// The stored text is compiled with the stored column list in the view owner's schema; the status
// is touched first, then Record fills in the details.
int TViewDdl::Recompile(const TObjectRecord& view) {
    const TCompiled compiled = Compile(view.Owner, session_.Catalog().ViewText(view.Id),
                                       session_.Catalog().ViewColumnNames(view.Id));
    session_.Catalog().TouchObject(view.Id, compiled.Error ? "INVALID" : "VALID");
    return Record(view.Id, compiled);
}

int TViewDdl::AlterView(TTokenStream& tokens) {
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto view = session_.Catalog().FindObject(owner, name.back().Name, "VIEW");
    if (!view) {
        throw OraError(942, "table or view does not exist", name[0].Pos.Line, name[0].Pos.Column);
    }
    // ADD, MODIFY and DROP clauses are consumed and ignored, and the view is not recompiled.
    if (tokens.IsWord("ADD") || tokens.IsWord("MODIFY") || tokens.IsWord("DROP")) {
        // View constraints are declarations Oracle does not enforce.
        while (!tokens.AtEnd()) {
            tokens.Next();
        }
        return 0;
    }
    if (tokens.IsWord("READ") || tokens.IsWord("EDITIONABLE") || tokens.IsWord("NONEDITIONABLE")) {
        throw NotSupportedAt("ALTER VIEW " + tokens.Peek().Name(), tokens.Peek());
    }
    // Anything else must be COMPILE (else error 1735) with nothing after it.
    tokens.Expect("COMPILE", 1735);
    tokens.ExpectEnd();
    return Recompile(*view);
}

}  // namespace quillmark::sandbox
