/*
 * Runs DDL statements against the sandbox catalog. Run rejects DDL inside triggers and DDL with
 * bind variables, makes a new user's schema file before the transaction, and runs the statement
 * inside session_.RunDdl, between the BEFORE and AFTER DDL triggers when there are any. After
 * RunDdl returns, it deletes the schema file of a user the statement dropped. Create, Alter and
 * Drop dispatch on the object type the statement classifier found: tables, indexes, views and
 * stored code go to their own DDL classes, while sequences, synonyms, users, roles, RENAME,
 * COMMENT, GRANT and REVOKE are handled here directly on the catalog. The result is a cursor
 * carrying the statement's function code and any warning flags.
 */
#include "oracle/sandbox/ddl/DdlRunner.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/AsciiText.h"
#include "oracle/sandbox/ddl/DdlParser.h"
#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/ddl/TableDdl.h"
#include "oracle/sandbox/ddl/ViewDdl.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// A plain user name: it starts with A to Z, has at most 128 characters and uses only A to Z, 0 to
// 9, _, $ and #. "APP$1" passes; "1APP" and "app" fail.
bool IsValidUserName(const std::string& name) {
    if (name.empty() || name.size() > 128 || !(name[0] >= 'A' && name[0] <= 'Z')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
    });
}

// These names count as existing roles, so no user or role may take them, and they are accepted as
// grantees and as granted roles.
bool IsStandardRole(const std::string& name) {
    static constexpr std::string_view kRoles[] = {"CONNECT",
                                                  "RESOURCE",
                                                  "DBA",
                                                  "SELECT_CATALOG_ROLE",
                                                  "EXECUTE_CATALOG_ROLE",
                                                  "EXP_FULL_DATABASE",
                                                  "IMP_FULL_DATABASE",
                                                  "SCHEDULER_ADMIN",
                                                  "PUBLIC"};
    return std::find(std::begin(kRoles), std::end(kRoles), name) != std::end(kRoles);
}

// A password as written: unquoted ones keep their letter case, as Oracle's
// case-sensitive passwords do.
std::string PasswordToken(TTokenStream& tokens) {
    // A number is accepted as well, so IDENTIFIED BY 1234 works; anything else raises ORA-00988.
    const TToken& token = tokens.Peek();
    if (token.Kind != TSqlTokenKind::Word && token.Kind != TSqlTokenKind::QuotedName &&
        token.Kind != TSqlTokenKind::Number) {
        tokens.Fail(988, "missing or invalid password(s)");
    }
    tokens.Next();
    return token.Text;
}

// Object kinds Oracle has and the sandbox does not: their DDL fails as
// unsupported rather than as invalid.
bool IsKnownObjectWord(const TTokenStream& tokens) {
    static constexpr std::string_view kWords[] = {
        "SCHEMA",   "MATERIALIZED", "DATABASE",  "DIRECTORY", "TABLESPACE",  "CLUSTER",
        "PROFILE",  "CONTEXT",      "JAVA",      "DIMENSION", "OPERATOR",    "INDEXTYPE",
        "OUTLINE",  "EDITION",      "ROLLBACK",  "SNAPSHOT",  "CONTROLFILE", "SPFILE",
        "PFILE",    "AUDIT",        "FLASHBACK", "PLUGGABLE", "RESTORE",     "LOCKDOWN",
        "ANALYTIC", "ATTRIBUTE",    "HIERARCHY", "MLE",       "PROPERTY",    "DOMAIN"};
    // The offset runs from 0 to 3, so a kind word preceded by up to three other words, as in
    // CREATE PUBLIC DATABASE LINK, still counts.
    for (int skip = 0; skip < 4; ++skip) {
        for (std::string_view word : kWords) {
            if (tokens.IsWord(word, skip)) {
                return true;
            }
        }
    }
    return false;
}

// Takes the next word when it is one of Words.
void AcceptAny(TTokenStream& tokens, std::initializer_list<std::string_view> words) {
    // Takes at most one word: the first that matches.
    for (std::string_view word : words) {
        if (tokens.Accept(word)) {
            return;
        }
    }
}

bool IsStoredCodeType(const std::string& type) {
    return type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE" ||
           type == "PACKAGE BODY" || type == "TRIGGER" || type == "TYPE" || type == "TYPE BODY" ||
           type == "LIBRARY";
}

}  // namespace

std::unique_ptr<TOracleCursor> TDdlRunner::Run(std::string_view text,
                                               const std::vector<TToken>& tokens,
                                               const TStatementInfo& info) {
    // Kept for the helper classes, which take the statement text to record parts of it as written.
    text_ = text;
    // DdlEvent is set while a DDL trigger runs, so this catches DDL issued from a trigger body.
    if (session_.DdlEvent() != nullptr) {
        // A trigger's body runs inside the DDL's transaction, which DDL would commit.
        throw OraErrorAt(30511, "invalid DDL operation in system triggers", tokens.front());
    }
    if (session_.InDmlTrigger()) {
        // DDL commits, which the statement that fired the trigger may not.
        throw OraErrorAt(4092, "cannot COMMIT in a trigger", tokens.front());
    }
    // Stored code is exempt from the bind check, because its body is kept as source rather than
    // run as this statement.
    if (info.Class != TStatementClass::StoredCode) {
        for (const TToken& token : tokens) {
            if (token.Kind == TSqlTokenKind::Bind) {
                throw OraErrorAt(1027, "bind variables not allowed for data definition operations",
                                 token);
            }
        }
    }
    const TToken& first = tokens.front();
    if (first.Is("ALTER") && info.FunctionCode == 49) {
        throw NotSupportedAt("ALTER SYSTEM", first);
    }
    if (first.Is("AUDIT") || first.Is("NOAUDIT") || first.Is("FLASHBACK")) {
        throw NotSupportedAt(first.Name(), first);
    }
    // A new user's schema file is made before the transaction that records it.
    if (first.Is("CREATE") && info.ObjectType == "USER" && tokens.size() > 2 &&
        tokens[2].IsName() && IsValidUserName(tokens[2].Name()) &&
        !session_.Catalog().FindUser(tokens[2].Name())) {
        session_.Connection().CreateSchemaFile(tokens[2].Name());
    }
    int warnings = 0;
    // Cleared on every run so a name left by an earlier, failed statement is never deleted; only
    // DropUser sets it.
    schemaFileToDelete_.clear();
    const bool rebuildsTables = first.Is("ALTER") || first.Is("DROP");
    session_.RunDdl(
        [&] {
            std::optional<TDdlTriggers> triggers;
            // Trigger bodies are optional; without them no DDL triggers fire.
            if (triggerBodies_) {
                triggers.emplace(
                    session_, resolver_, triggerBodies_,
                    DescribeDdlEvent(tokens, info, session_.Schema(), session_.Catalog()));
                // BEFORE triggers fire ahead of parsing, so they run even when the statement then
                // fails; FireAfter is reached only when the statement succeeded.
                triggers->FireBefore();
            }
            TTokenStream stream(tokens);
            // The verb is consumed here, so the handlers start at the token after CREATE, ALTER,
            // DROP and the like.
            const TToken& verb = stream.Next();
            if (verb.Is("CREATE")) {
                warnings = Create(stream, info);
            } else if (verb.Is("ALTER")) {
                warnings = Alter(stream, info);
            } else if (verb.Is("DROP")) {
                Drop(stream, info);
            } else if (verb.Is("TRUNCATE")) {
                if (stream.IsWord("CLUSTER")) {
                    throw NotSupportedAt("clusters", stream.Peek());
                }
                TTableDdl(session_, resolver_, text_).TruncateTable(stream);
            } else if (verb.Is("RENAME")) {
                Rename(stream);
            } else if (verb.Is("COMMENT")) {
                Comment(stream);
            } else if (verb.Is("GRANT")) {
                Grant(stream, false);
            } else if (verb.Is("REVOKE")) {
                Grant(stream, true);
            } else if (verb.Is("ANALYZE")) {
                TTableDdl(session_, resolver_, text_).Analyze(stream);
            } else if (verb.Is("PURGE")) {
                // The sandbox has no recycle bin, so PURGE RECYCLEBIN and PURGE DBA_RECYCLEBIN
                // succeed and do nothing; any other PURGE raises ORA-38307.
                if (stream.Accept("RECYCLEBIN") || stream.Accept("DBA_RECYCLEBIN")) {
                    stream.ExpectEnd();
                } else {
                    throw OraError(38307, "object not in RECYCLE BIN");
                }
            } else {
                throw OraErrorAt(900, "invalid SQL statement", verb);
            }
            if (triggers) {
                triggers->FireAfter();
            }
        },
        rebuildsTables);
    // Reached only after RunDdl returned, so a dropped user's file is removed after the drop
    // succeeded; when RunDdl throws, the file stays.
    if (!schemaFileToDelete_.empty()) {
        session_.Connection().DeleteSchemaFile(schemaFileToDelete_);
    }
    // DDL touches no rows, so the row count is 0; warnings carries flags such as
    // compiled-with-errors.
    return std::make_unique<TSandboxCursor>(info.FunctionCode, 0, warnings);
}

int TDdlRunner::Create(TTokenStream& tokens, const TStatementInfo& info) {
    const std::string& type = info.ObjectType;
    if (IsStoredCodeType(type)) {
        // Stored code gets the whole token list and parses it again from CREATE, OR REPLACE
        // included.
        return TStoredCodeDdl(session_, resolver_, text_).Create(tokens.Tokens());
    }
    bool orReplace = false;
    // OR REPLACE is taken for every other type, but only views and synonyms pass it on.
    if (tokens.Accept("OR")) {
        tokens.Expect("REPLACE");
        orReplace = true;
    }
    if (type == "TABLE") {
        TTableDdl(session_, resolver_, text_).CreateTable(tokens);
        return 0;
    }
    if (type == "INDEX") {
        const bool unique = tokens.Accept("UNIQUE");
        // BITMAP is skipped, so a bitmap index is built as an ordinary one.
        if (tokens.IsWord("BITMAP")) {
            tokens.Next();
        }
        tokens.Expect("INDEX");
        TTableDdl(session_, resolver_, text_).CreateIndex(tokens, unique);
        return 0;
    }
    if (type == "VIEW") {
        bool force = false;
        // NO FORCE and NOFORCE both leave force false, which is also the default.
        if (tokens.Accept("NO")) {
            tokens.Expect("FORCE");
        } else if (tokens.Accept("FORCE")) {
            force = true;
        } else {
            tokens.Accept("NOFORCE");
        }
        // Edition clauses are read and ignored.
        while (tokens.Accept("EDITIONABLE") || tokens.Accept("NONEDITIONABLE") ||
               tokens.Accept("EDITIONING")) {
        }
        tokens.Expect("VIEW");
        return TViewDdl(session_, resolver_, text_).CreateView(tokens, orReplace, force);
    }
    if (type == "SEQUENCE") {
        tokens.Expect("SEQUENCE");
        CreateSequence(tokens);
        return 0;
    }
    if (type == "SYNONYM") {
        while (tokens.Accept("EDITIONABLE") || tokens.Accept("NONEDITIONABLE")) {
        }
        const bool isPublic = tokens.Accept("PUBLIC");
        tokens.Expect("SYNONYM");
        CreateSynonym(tokens, orReplace, isPublic);
        return 0;
    }
    if (type == "USER") {
        tokens.Expect("USER");
        CreateUser(tokens);
        return 0;
    }
    if (type == "ROLE") {
        tokens.Expect("ROLE");
        const TIdent role = tokens.ExpectIdentifier();
        // NOT IDENTIFIED is accepted; IDENTIFIED BY raises not supported.
        if (tokens.Accept("NOT")) {
            tokens.Expect("IDENTIFIED");
        } else if (tokens.Accept("IDENTIFIED")) {
            throw NotSupportedAt("password-protected roles", tokens.Previous());
        }
        tokens.ExpectEnd();
        // Roles share one namespace with users and the standard roles, so any clash raises
        // ORA-01921.
        if (session_.Catalog().FindUser(role.Name) || session_.Catalog().RoleExists(role.Name) ||
            IsStandardRole(role.Name)) {
            throw OraError(1921,
                           "role name '" + role.Name + "' conflicts with another user or role name",
                           role.Pos.Line, role.Pos.Column);
        }
        session_.Catalog().CreateRole(role.Name);
        return 0;
    }
    // An empty type means the classifier found no object kind: words naming Oracle kinds the
    // sandbox lacks get "not supported", anything else ORA-00901.
    if (type.empty() && !IsKnownObjectWord(tokens)) {
        tokens.Fail(901, ParseErrorText(901));
    }
    throw NotSupportedAt("CREATE " + (type.empty() ? tokens.Peek().Name() : type), tokens.Peek());
}

int TDdlRunner::Alter(TTokenStream& tokens, const TStatementInfo& info) {
    const std::string& type = info.ObjectType;
    const TToken& at = tokens.Peek();
    // Same split as in Create: known Oracle kinds raise not supported, other words ORA-00940.
    if (type.empty()) {
        if (IsKnownObjectWord(tokens)) {
            throw NotSupportedAt("ALTER " + at.Name(), at);
        }
        tokens.Fail(940, ParseErrorText(940));
    }
    // The type words.
    tokens.Next();
    // PACKAGE BODY and TYPE BODY take two words, so a second Next skips BODY.
    if (type == "PACKAGE BODY" || type == "TYPE BODY") {
        tokens.Next();
    }
    if (type == "TABLE") {
        TTableDdl(session_, resolver_, text_).AlterTable(tokens);
        return 0;
    }
    if (type == "INDEX") {
        TTableDdl(session_, resolver_, text_).AlterIndex(tokens);
        return 0;
    }
    if (type == "VIEW") {
        return TViewDdl(session_, resolver_, text_).AlterView(tokens);
    }
    if (type == "SEQUENCE") {
        AlterSequence(tokens);
        return 0;
    }
    if (type == "USER") {
        AlterUser(tokens);
        return 0;
    }
    if (type == "SYNONYM") {
        // ALTER SYNONYM is handled only as ALTER SYNONYM name COMPILE.
        return CompileSynonym(tokens);
    }
    if (IsStoredCodeType(type)) {
        // A body is altered through its unit: ALTER PACKAGE BODY goes to TStoredCodeDdl as
        // PACKAGE.
        const std::string unitType =
            type == "PACKAGE BODY" ? "PACKAGE" : (type == "TYPE BODY" ? "TYPE" : type);
        return TStoredCodeDdl(session_, resolver_, text_).Alter(tokens, unitType);
    }
    throw NotSupportedAt("ALTER " + type, at);
}

void TDdlRunner::Drop(TTokenStream& tokens, const TStatementInfo& info) {
    const std::string& type = info.ObjectType;
    const TToken& at = tokens.Peek();
    if (type.empty()) {
        if (IsKnownObjectWord(tokens)) {
            throw NotSupportedAt("DROP " + at.Name(), at);
        }
        tokens.Fail(950, ParseErrorText(950));
    }
    TSandboxCatalog& catalog = session_.Catalog();
    // Synonyms come before the type words are skipped, because PUBLIC may stand before SYNONYM.
    if (type == "SYNONYM") {
        const bool isPublic = tokens.Accept("PUBLIC");
        tokens.Expect("SYNONYM");
        const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
        tokens.Accept("FORCE");
        tokens.ExpectEnd();
        // A public synonym is owned by PUBLIC whatever prefix is written; a private one by the
        // prefix or else the session's schema.
        const std::string owner =
            isPublic ? std::string("PUBLIC") : (name.size() > 1 ? name[0].Name : session_.Schema());
        const auto synonym = catalog.FindObject(owner, name.back().Name, "SYNONYM");
        if (!synonym) {
            if (isPublic) {
                throw OraError(1432, "public synonym to be dropped does not exist",
                               name.back().Pos.Line, name.back().Pos.Column);
            }
            throw OraError(1434, "private synonym to be dropped does not exist",
                           name.back().Pos.Line, name.back().Pos.Column);
        }
        // Dependants are marked first, so views and code that referred to the object become
        // INVALID rather than keep pointing at a removed row.
        catalog.InvalidateDependants(synonym->Id, std::nullopt);
        catalog.DeleteObject(synonym->Id);
        return;
    }
    tokens.Next();
    if (type == "PACKAGE BODY" || type == "TYPE BODY") {
        tokens.Next();
    }
    if (type == "TABLE") {
        TTableDdl(session_, resolver_, text_).DropTable(tokens);
        return;
    }
    if (type == "INDEX") {
        TTableDdl(session_, resolver_, text_).DropIndex(tokens);
        return;
    }
    if (type == "VIEW" || type == "SEQUENCE") {
        const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
        // DROP VIEW accepts CASCADE CONSTRAINTS and ignores it.
        if (type == "VIEW" && tokens.Accept("CASCADE")) {
            tokens.Expect("CONSTRAINTS");
        }
        tokens.ExpectEnd();
        const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
        const auto object = catalog.FindObject(owner, name.back().Name, type);
        if (!object) {
            if (type == "SEQUENCE") {
                throw OraError(2289, "sequence does not exist", name.back().Pos.Line,
                               name.back().Pos.Column);
            }
            throw OraError(942, "table or view does not exist", name.back().Pos.Line,
                           name.back().Pos.Column);
        }
        catalog.InvalidateDependants(object->Id, std::nullopt);
        catalog.DeleteObject(object->Id);
        if (type == "VIEW") {
            // Views carry comments in their own table, which are removed with them.
            catalog.DeleteComments(owner, object->Name);
        } else {
            // The session's cached range is dropped so a sequence recreated under the same name is
            // read again from the dictionary.
            session_.Sequences().Forget(owner, object->Name);
        }
        return;
    }
    if (type == "USER") {
        DropUser(tokens);
        return;
    }
    if (type == "ROLE") {
        const TIdent role = tokens.ExpectIdentifier();
        tokens.ExpectEnd();
        if (!catalog.RoleExists(role.Name)) {
            throw OraError(1919, "role '" + role.Name + "' does not exist", role.Pos.Line,
                           role.Pos.Column);
        }
        catalog.DropRole(role.Name);
        return;
    }
    if (IsStoredCodeType(type)) {
        TStoredCodeDdl(session_, resolver_, text_).Drop(tokens, type);
        return;
    }
    throw NotSupportedAt("DROP " + type, at);
}

// ---- Sequences ----

void TDdlRunner::CreateSequence(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    TSequenceRecord sequence;
    std::optional<double> start;
    bool minSet = false;
    bool maxSet = false;
    // Options are parsed before the existence checks, so a syntax error is reported ahead of
    // ORA-01918 or ORA-00955.
    TDdlParser(tokens, text_).ParseSequenceOptions(sequence, start, minSet, maxSet, true);
    tokens.ExpectEnd();
    if (!catalog.FindUser(owner)) {
        throw OraError(1918, "user '" + owner + "' does not exist", name[0].Pos.Line,
                       name[0].Pos.Column);
    }
    // Any object in the same namespace blocks the name, not only another sequence.
    if (catalog.FindObject(owner, name.back().Name, nsObject)) {
        throw OraError(955, "name is already used by an existing object", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    // Fills the unset bounds with Oracle's defaults and checks the options before anything is
    // written.
    CompleteSequence(sequence, start, minSet, maxSet);
    const int64_t id = catalog.AddObject(owner, name.back().Name, "SEQUENCE", "VALID");
    catalog.SetSequence(id, sequence);
}

void TDdlRunner::AlterSequence(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto object = catalog.FindObject(owner, name.back().Name, "SEQUENCE");
    if (!object) {
        throw OraError(2289, "sequence does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    // Starts from the stored record, so options not named in ALTER keep their values.
    TSequenceRecord sequence = *catalog.Sequence(object->Id);
    std::optional<double> start;
    // Both flags start true so existing bounds are kept instead of being reset to the defaults.
    bool minSet = true;
    bool maxSet = true;
    // allowStart false: ALTER SEQUENCE takes no START WITH.
    TDdlParser(tokens, text_).ParseSequenceOptions(sequence, start, minSet, maxSet, false);
    tokens.ExpectEnd();
    // The stored last number serves as the start, so the new options are checked against where the
    // sequence now stands.
    CompleteSequence(sequence, sequence.LastNumber, minSet, maxSet);
    catalog.SetSequence(object->Id, sequence);
    catalog.TouchObject(object->Id, "VALID");
    // The session's old range was computed with the old options; dropping it makes the next
    // NEXTVAL allocate under the new ones.
    session_.Sequences().Forget(owner, object->Name);
}

// ---- Synonyms ----

void TDdlRunner::CreateSynonym(TTokenStream& tokens, bool orReplace, bool isPublic) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    // A public synonym cannot carry a schema prefix: PUBLIC.S or HR.S after PUBLIC raises
    // ORA-00933 at the second part.
    if (isPublic && name.size() > 1) {
        throw OraError(933, ParseErrorText(933), name[1].Pos.Line, name[1].Pos.Column);
    }
    tokens.Expect("FOR");
    const std::vector<TIdent> target = tokens.ExpectQualifiedName(904);
    if (tokens.IsSymbol("@")) {
        throw NotSupportedAt("a database link", tokens.Peek());
    }
    tokens.ExpectEnd();
    const std::string owner =
        isPublic ? std::string("PUBLIC") : (name.size() > 1 ? name[0].Name : session_.Schema());
    // An unqualified target belongs to the synonym's owner for a private synonym and to the
    // session's schema for a public one, so CREATE SYNONYM HR.S FOR T points at HR.T.
    const std::string targetOwner =
        target.size() > 1 ? target[0].Name : (isPublic ? session_.Schema() : owner);
    if (target.size() > 2) {
        throw OraError(933, ParseErrorText(933), target[2].Pos.Line, target[2].Pos.Column);
    }
    if (!isPublic && !catalog.FindUser(owner)) {
        throw OraError(1918, "user '" + owner + "' does not exist", name[0].Pos.Line,
                       name[0].Pos.Column);
    }
    // A synonym would resolve to itself when owner and name equal the target's, so this raises
    // ORA-01471.
    if (owner == targetOwner && name.back().Name == target.back().Name) {
        throw OraError(1471, "cannot create a synonym with same name as object",
                       name.back().Pos.Line, name.back().Pos.Column);
    }
    const auto existing = catalog.FindObject(owner, name.back().Name, nsObject);
    int64_t id = 0;
    if (existing) {
        // OR REPLACE replaces only a synonym; any other object under the name raises ORA-00955.
        if (existing->Type != "SYNONYM" || !orReplace) {
            throw OraError(955, "name is already used by an existing object", name.back().Pos.Line,
                           name.back().Pos.Column);
        }
        id = existing->Id;
        // Dependants resolved through the old target, so they are invalidated before the target
        // changes.
        catalog.InvalidateDependants(id, std::nullopt);
        catalog.TouchObject(id, "VALID");
    } else {
        id = catalog.AddObject(owner, name.back().Name, "SYNONYM", "VALID");
    }
    catalog.SetSynonym(id, targetOwner, target.back().Name);
    std::vector<TDependencyRecord> dependencies;
    // A dependency is recorded only when the target exists now; a synonym to a missing object is
    // still created as VALID, with no dependencies.
    if (const auto object = catalog.FindObject(targetOwner, target.back().Name, nsObject)) {
        dependencies.push_back(TDependencyRecord{object->Id, true, {}});
    }
    catalog.SetDependencies(id, dependencies);
}

int TDdlRunner::CompileSynonym(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(904);
    tokens.Expect("COMPILE", 940);
    tokens.ExpectEnd();
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto synonym = catalog.FindObject(owner, name.back().Name, "SYNONYM");
    if (!synonym) {
        // A missing synonym raises ORA-01434 here too, with the same message as DROP SYNONYM.
        throw OraError(1434, "private synonym to be dropped does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    // Valid again when its object exists (again).
    const auto target = catalog.SynonymTarget(synonym->Id);
    const auto object =
        target ? catalog.FindObject(target->first, target->second, nsObject) : std::nullopt;
    std::vector<TDependencyRecord> dependencies;
    if (object) {
        dependencies.push_back(TDependencyRecord{object->Id, true, {}});
    }
    catalog.SetDependencies(synonym->Id, dependencies);
    // The synonym is VALID only if its target resolves; otherwise it stays INVALID and the
    // compiled-with-errors warning is returned.
    catalog.TouchObject(synonym->Id, object ? "VALID" : "INVALID");
    return object ? 0 : wfCompiledWithErrors;
}

// ---- Users ----

void TDdlRunner::CreateUser(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TIdent user = tokens.ExpectIdentifier();
    // Names failing IsValidUserName raise ORA-00922 rather than an identifier error.
    if (!IsValidUserName(user.Name)) {
        throw OraError(922, "missing or invalid option", user.Pos.Line, user.Pos.Column);
    }
    tokens.Expect("IDENTIFIED", 922);
    if (!tokens.Accept("BY")) {
        throw NotSupportedAt("users identified externally or globally", tokens.Peek());
    }
    const std::string password = PasswordToken(tokens);
    bool expire = false;
    bool lock = false;
    while (!tokens.AtEnd()) {
        // Tablespace, quota, profile and edition clauses are parsed and discarded; only PASSWORD
        // EXPIRE and ACCOUNT LOCK have effect.
        if (tokens.Accept("DEFAULT") || tokens.Accept("TEMPORARY")) {
            tokens.Expect("TABLESPACE");
            tokens.ExpectIdentifier(922);
        } else if (tokens.Accept("QUOTA")) {
            if (!tokens.Accept("UNLIMITED")) {
                // Skips the size, then an optional unit: in QUOTA 10 M ON USERS, Next takes 10 and
                // AcceptAny takes M.
                tokens.Next();
                AcceptAny(tokens, {"K", "M", "G"});
            }
            tokens.Expect("ON");
            tokens.ExpectIdentifier(922);
        } else if (tokens.Accept("PROFILE")) {
            tokens.ExpectIdentifier(922);
        } else if (tokens.Accept("PASSWORD")) {
            tokens.Expect("EXPIRE");
            expire = true;
        } else if (tokens.Accept("ACCOUNT")) {
            if (tokens.Accept("LOCK")) {
                lock = true;
            } else {
                tokens.Expect("UNLOCK");
            }
        } else if (tokens.Accept("ENABLE")) {
            tokens.Expect("EDITIONS");
        } else {
            tokens.Fail(922, ParseErrorText(922));
        }
    }
    // The name is checked against users, roles and standard roles only after the whole statement
    // parsed, so syntax errors come first.
    if (catalog.FindUser(user.Name) || catalog.RoleExists(user.Name) || IsStandardRole(user.Name)) {
        throw OraError(1920,
                       "user name '" + user.Name + "' conflicts with another user or role name",
                       user.Pos.Line, user.Pos.Column);
    }
    catalog.CreateUser(user.Name, password);
    // Both options give "EXPIRED & LOCKED"; with neither, the status set by CreateUser is left as
    // it is.
    if (expire || lock) {
        catalog.SetAccountStatus(user.Name, expire && lock ? "EXPIRED & LOCKED"
                                            : expire       ? "EXPIRED"
                                                           : "LOCKED");
    }
}

void TDdlRunner::AlterUser(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TIdent user = tokens.ExpectIdentifier();
    const auto record = catalog.FindUser(user.Name);
    if (!record) {
        throw OraError(1918, "user '" + user.Name + "' does not exist", user.Pos.Line,
                       user.Pos.Column);
    }
    // Clauses change a local status; the catalog is written once at the end, and only when the
    // status differs.
    bool any = false;
    std::string status = record->Status;
    while (!tokens.AtEnd()) {
        any = true;
        if (tokens.Accept("IDENTIFIED")) {
            if (!tokens.Accept("BY")) {
                throw NotSupportedAt("users identified externally or globally", tokens.Peek());
            }
            const std::string password = PasswordToken(tokens);
            if (tokens.Accept("REPLACE")) {
                // The old password after REPLACE is read and discarded.
                PasswordToken(tokens);
            }
            catalog.SetPassword(user.Name, password);
            // Read back so that whatever status SetPassword leaves is the base for the clauses
            // after it.
            status = catalog.FindUser(user.Name)->Status;
        } else if (tokens.Accept("PASSWORD")) {
            tokens.Expect("EXPIRE");
            // EXPIRE keeps an existing lock: "LOCKED" becomes "EXPIRED & LOCKED".
            status = status.find("LOCKED") != std::string::npos ? "EXPIRED & LOCKED" : "EXPIRED";
        } else if (tokens.Accept("ACCOUNT")) {
            // A starts-with test: UNLOCK turns "EXPIRED & LOCKED" into "EXPIRED" and "LOCKED" into
            // "OPEN".
            const bool expired = status.rfind("EXPIRED", 0) == 0;
            if (tokens.Accept("LOCK")) {
                status = expired ? "EXPIRED & LOCKED" : "LOCKED";
            } else {
                tokens.Expect("UNLOCK");
                status = expired ? "EXPIRED" : "OPEN";
            }
        } else if (tokens.Accept("DEFAULT")) {
            if (tokens.Accept("ROLE")) {
                // The role list after DEFAULT ROLE is skipped up to the next clause that changes
                // anything, or the end.
                while (!tokens.AtEnd() && !tokens.IsWord("IDENTIFIED") &&
                       !tokens.IsWord("PASSWORD") && !tokens.IsWord("ACCOUNT")) {
                    tokens.Next();
                }
            } else {
                tokens.Expect("TABLESPACE");
                tokens.ExpectIdentifier(922);
            }
        } else if (tokens.Accept("TEMPORARY")) {
            tokens.Expect("TABLESPACE");
            tokens.ExpectIdentifier(922);
        } else if (tokens.Accept("QUOTA")) {
            if (!tokens.Accept("UNLIMITED")) {
                tokens.Next();
                AcceptAny(tokens, {"K", "M", "G"});
            }
            tokens.Expect("ON");
            tokens.ExpectIdentifier(922);
        } else if (tokens.Accept("PROFILE")) {
            tokens.ExpectIdentifier(922);
        } else {
            tokens.Fail(922, ParseErrorText(922));
        }
    }
    // ALTER USER with no clause at all raises ORA-00922.
    if (!any) {
        tokens.Fail(922, ParseErrorText(922));
    }
    if (status != catalog.FindUser(user.Name)->Status) {
        catalog.SetAccountStatus(user.Name, status);
    }
}

void TDdlRunner::DropUser(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TIdent user = tokens.ExpectIdentifier();
    const bool cascade = tokens.Accept("CASCADE");
    tokens.ExpectEnd();
    if (!catalog.FindUser(user.Name)) {
        throw OraError(1918, "user '" + user.Name + "' does not exist", user.Pos.Line,
                       user.Pos.Column);
    }
    // SYS and SYSTEM cannot be dropped, even with CASCADE.
    if (user.Name == "SYS" || user.Name == "SYSTEM") {
        throw OraError(1031, "insufficient privileges", user.Pos.Line, user.Pos.Column);
    }
    {
        // The sessions table lives in the catalog, so this sees sessions of every process using
        // the sandbox; the block releases the statement before the drops below.
        TSqliteStatement connected =
            session_.Db().Prepare("SELECT 1 FROM main.qm_sessions WHERE username = ?1");
        connected.Bind(1, user.Name);
        if (connected.Step()) {
            throw OraError(1940, "cannot drop a user that is currently connected", user.Pos.Line,
                           user.Pos.Column);
        }
    }
    const std::vector<TObjectRecord> objects = catalog.ObjectsOf(user.Name);
    // Without CASCADE only a user owning no objects can be dropped.
    if (!objects.empty() && !cascade) {
        throw OraError(1922, "CASCADE must be specified to drop '" + user.Name + "'", user.Pos.Line,
                       user.Pos.Column);
    }
    TTableDdl tables(session_, resolver_, text_);
    for (const TObjectRecord& object : objects) {
        // An earlier drop in this loop may already have removed the object, so it is looked up
        // again before it is dropped.
        if (!catalog.ObjectById(object.Id)) {
            continue;
        }
        if (object.Type == "TABLE") {
            tables.DropTableObject(object, true);
        } else {
            catalog.InvalidateDependants(object.Id, std::nullopt);
            catalog.DeleteObject(object.Id);
        }
    }
    // Comments are keyed by owner and name, not by object, so the user's remaining ones are
    // removed in one statement.
    session_.Db().Exec("DELETE FROM main.qm_comments WHERE owner = " + QuoteLiteral(user.Name));
    catalog.DropUser(user.Name);
    // The schema file is deleted by Run after RunDdl returns, not here inside the transaction.
    schemaFileToDelete_ = user.Name;
}

// ---- RENAME, COMMENT, GRANT ----

void TDdlRunner::Rename(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TIdent from = tokens.ExpectIdentifier();
    tokens.Expect("TO", 946);
    const TIdent to = tokens.ExpectIdentifier();
    tokens.ExpectEnd();
    // RENAME takes unqualified names, so both old and new name are in the session's schema.
    const std::string owner = session_.Schema();
    const auto object = catalog.FindObject(owner, from.Name, nsObject);
    if (!object) {
        throw OraError(4043, "object " + from.Name + " does not exist", from.Pos.Line,
                       from.Pos.Column);
    }
    if (catalog.FindObject(owner, to.Name, nsObject)) {
        throw OraError(955, "name is already used by an existing object", to.Pos.Line,
                       to.Pos.Column);
    }
    if (object->Type == "TABLE") {
        TTableDdl(session_, resolver_, text_).RenameTable(*object, to.Name);
        return;
    }
    // Only views, sequences and synonyms are renamed here; stored code and other types raise
    // ORA-04044.
    if (object->Type != "VIEW" && object->Type != "SEQUENCE" && object->Type != "SYNONYM") {
        throw OraError(4044, "procedure, function, package, or type is not allowed here",
                       from.Pos.Line, from.Pos.Column);
    }
    catalog.InvalidateDependants(object->Id, std::nullopt);
    catalog.RenameObject(object->Id, to.Name);
    if (object->Type == "VIEW") {
        catalog.RenameComments(owner, from.Name, to.Name);
    }
}

void TDdlRunner::Comment(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    tokens.Expect("ON", 969);
    const bool column = tokens.Accept("COLUMN");
    if (!column && !tokens.Accept("TABLE")) {
        throw NotSupportedAt("COMMENT ON " + tokens.Peek().Name(), tokens.Peek());
    }
    std::vector<TIdent> name = tokens.ExpectQualifiedName(column ? 904 : 903);
    std::string columnName;
    if (column) {
        // A column comment needs at least table.column; a single name raises ORA-00904 at that
        // name.
        if (name.size() < 2) {
            throw OraError(904, QuotedName(name[0].Name) + ": invalid identifier", name[0].Pos.Line,
                           name[0].Pos.Column);
        }
        columnName = name.back().Name;
        name.pop_back();
    }
    tokens.Expect("IS");
    if (tokens.Peek().Kind != TSqlTokenKind::String) {
        tokens.Fail(1780, "string literal required");
    }
    const std::string text = tokens.Next().Text;
    tokens.ExpectEnd();
    const std::string owner = name.size() > 1 ? name[0].Name : session_.Schema();
    const auto object = catalog.FindObject(owner, name.back().Name, nsObject);
    // Only tables and views take comments; anything else under the name raises ORA-00942 like a
    // missing object.
    if (!object || (object->Type != "TABLE" && object->Type != "VIEW")) {
        throw OraError(942, "table or view does not exist", name[0].Pos.Line, name[0].Pos.Column);
    }
    if (column) {
        const std::vector<TColumnDefinition> columns = catalog.Columns(object->Id);
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const TColumnDefinition& c) { return c.Name == columnName; })) {
            throw OraError(904, QuotedName(columnName) + ": invalid identifier");
        }
    }
    // An empty column name records a comment on the table itself.
    catalog.SetComment(owner, object->Name, columnName, text);
}

void TDdlRunner::Grant(TTokenStream& tokens, bool revoke) {
    TSandboxCatalog& catalog = session_.Catalog();
    // The privileges: each a run of words, perhaps with a column list.
    std::vector<std::pair<std::string, TToken>> privileges;
    do {
        const TToken& start = tokens.Peek();
        std::string privilege;
        // Words up to ON, TO, FROM or a comma make one privilege, so SELECT ANY TABLE stays a
        // single system privilege.
        while (tokens.Peek().Kind == TSqlTokenKind::Word && !tokens.IsWord("ON") &&
               !tokens.IsWord("TO") && !tokens.IsWord("FROM")) {
            privilege += (privilege.empty() ? "" : " ") + tokens.Next().Name();
        }
        if (tokens.Peek().Kind == TSqlTokenKind::QuotedName) {
            privilege = tokens.Next().Text;
        }
        // A column list, as in UPDATE (A, B), is skipped; the privilege is recorded for the whole
        // object.
        if (tokens.AcceptSymbol("(")) {
            while (!tokens.AtEnd() && !tokens.AcceptSymbol(")")) {
                tokens.Next();
            }
        }
        if (privilege.empty()) {
            tokens.Fail(990, "missing or invalid privilege");
        }
        // ALL PRIVILEGES is stored as ALL, so both spellings are handled the same below.
        if (privilege == "ALL PRIVILEGES") {
            privilege = "ALL";
        }
        privileges.emplace_back(privilege, start);
    } while (tokens.AcceptSymbol(","));
    std::optional<TObjectRecord> object;
    if (tokens.Accept("ON")) {
        if (tokens.IsWord("DIRECTORY") || tokens.IsWord("JAVA") || tokens.IsWord("USER") ||
            tokens.IsWord("EDITION")) {
            throw NotSupportedAt("GRANT ON " + tokens.Peek().Name(), tokens.Peek());
        }
        const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
        // With no prefix the owner is left empty and the resolver looks the name up from the
        // session's schema.
        const std::string owner = name.size() > 1 ? name[0].Name : std::string();
        object = resolver_.FindObject(owner, name.back().Name, session_.Schema());
        if (!object) {
            throw OraError(942, "table or view does not exist", name[0].Pos.Line,
                           name[0].Pos.Column);
        }
    }
    if (revoke) {
        tokens.Expect("FROM");
    } else {
        tokens.Expect("TO", 946);
    }
    std::vector<TIdent> grantees;
    do {
        if (tokens.Accept("PUBLIC")) {
            // PUBLIC is a keyword, so its identifier is built by hand with the keyword's position.
            grantees.push_back(TIdent{"PUBLIC", false, TSqlPos::Of(tokens.Previous())});
        } else {
            grantees.push_back(tokens.ExpectIdentifier(987));
        }
    } while (tokens.AcceptSymbol(","));
    bool grantable = false;
    if (!revoke && tokens.Accept("WITH")) {
        // WITH GRANT OPTION, WITH ADMIN OPTION and WITH HIERARCHY OPTION all just set grantable.
        if (!tokens.Accept("GRANT") && !tokens.Accept("ADMIN") && !tokens.Accept("HIERARCHY")) {
            tokens.Fail(905, ParseErrorText(905));
        }
        tokens.Expect("OPTION");
        grantable = true;
    }
    if (revoke) {
        // REVOKE's CASCADE CONSTRAINTS and FORCE are accepted and ignored.
        while (tokens.Accept("CASCADE") || tokens.Accept("CONSTRAINTS") || tokens.Accept("FORCE")) {
        }
    }
    tokens.ExpectEnd();
    // Every grantee is checked before any privilege is written, so an unknown name anywhere in the
    // list raises ORA-01917 before anything changes.
    for (const TIdent& grantee : grantees) {
        if (grantee.Name != "PUBLIC" && !catalog.FindUser(grantee.Name) &&
            !catalog.RoleExists(grantee.Name) && !IsStandardRole(grantee.Name)) {
            throw OraError(1917, "user or role '" + grantee.Name + "' does not exist",
                           grantee.Pos.Line, grantee.Pos.Column);
        }
    }
    const std::string grantor = session_.User();
    for (const TIdent& grantee : grantees) {
        for (const auto& [privilege, at] : privileges) {
            if (object) {
                std::vector<std::string> expanded{privilege};
                // ALL is expanded only on GRANT: tables and views get seven privileges, sequences
                // ALTER and SELECT, other objects DEBUG and EXECUTE; REVOKE ALL is passed on as
                // ALL.
                if (privilege == "ALL" && !revoke) {
                    if (object->Type == "TABLE" || object->Type == "VIEW") {
                        expanded = {"ALTER",      "DELETE", "INDEX", "INSERT",
                                    "REFERENCES", "SELECT", "UPDATE"};
                    } else if (object->Type == "SEQUENCE") {
                        expanded = {"ALTER", "SELECT"};
                    } else {
                        expanded = {"DEBUG", "EXECUTE"};
                    }
                }
                for (const std::string& single : expanded) {
                    if (revoke) {
                        if (!catalog.Revoke("OBJECT", grantee.Name, object->Owner, object->Name,
                                            single)) {
                            // Revoke returns false when no such grant exists, reported as
                            // ORA-01927 at the privilege's first token.
                            throw OraErrorAt(1927, "cannot REVOKE privileges you did not grant",
                                             at);
                        }
                    } else {
                        catalog.Grant("OBJECT", grantee.Name, object->Owner, object->Name, single,
                                      grantor, grantable);
                    }
                }
                continue;
            }
            const bool isRole = catalog.RoleExists(privilege) || IsStandardRole(privilege);
            // A single word that is neither a role nor SYSDBA, SYSOPER or ALL is taken as a
            // missing role (GRANT FOO TO X raises ORA-01919); words with a space, like CREATE
            // SESSION, are system privileges.
            if (!isRole && privilege.find(' ') == std::string::npos && privilege != "SYSDBA" &&
                privilege != "SYSOPER" && privilege != "ALL") {
                throw OraErrorAt(1919, "role '" + privilege + "' does not exist", at);
            }
            const std::string kind = isRole ? "ROLE" : "SYSTEM";
            if (revoke) {
                if (!catalog.Revoke(kind, grantee.Name, "", "", privilege)) {
                    // A failed revoke reports ORA-01951 for a role and ORA-01952 for a system
                    // privilege.
                    if (isRole) {
                        throw OraErrorAt(
                            1951, "ROLE '" + privilege + "' not granted to '" + grantee.Name + "'",
                            at);
                    }
                    throw OraErrorAt(1952,
                                     "system privileges not granted to '" + grantee.Name + "'", at);
                }
            } else {
                catalog.Grant(kind, grantee.Name, "", "", privilege, grantor, grantable);
            }
        }
    }
}

}  // namespace quillmark::sandbox
