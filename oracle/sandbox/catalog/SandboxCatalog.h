// The sandbox's data dictionary: users, objects with their status and DDL
// times, stored source and compilation errors, dependencies, columns,
// views, sequences, synonyms, comments, constraints, indexes, triggers and
// grants, in the catalog database (the main database of a session's
// connection). Writes happen inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oracle/sandbox/sqlite/Sqlite.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

// Oracle's namespaces of object names.
enum TNamespace : int {
    nsObject = 1,  // tables, views, sequences, synonyms, procedures, packages, types, ...
    nsBody = 2,    // package and type bodies
    nsTrigger = 3,
    nsIndex = 4,
};

TNamespace NamespaceOf(const std::string& objectType);

struct TUserRecord {
    int64_t Id = 0;
    std::string Name;
    std::string Salt;
    std::string Digest;
    std::string Status;  // OPEN, EXPIRED, LOCKED, EXPIRED & LOCKED
};

struct TObjectRecord {
    int64_t Id = 0;
    std::string Owner;
    std::string Name;
    std::string Type;
    std::string Status;
};

// A trigger on the events of a schema or of the database.
struct TEventTriggerRecord {
    TObjectRecord Object;
    // BEFORE EVENT, AFTER EVENT.
    std::string TriggerType;
    // CREATE, ALTER OR DROP, DDL, ...
    std::string TriggeringEvent;
    bool Enabled = true;
};

struct TSequenceRecord {
    double MinValue = 1;
    double MaxValue = 9999999999999999999999999999.0;
    double IncrementBy = 1;
    bool Cycle = false;
    bool Order = false;
    double CacheSize = 20;
    double LastNumber = 1;
};

struct TUnitErrorRecord {
    int Line = 0;
    int Position = 0;
    std::string Text;
};

// A dependency of an object on another; Columns names the columns of a
// table the dependant uses, empty with Whole when it depends on all of it.
struct TDependencyRecord {
    int64_t ReferencedId = 0;
    bool Whole = true;
    std::set<std::string> Columns;
};

struct TConstraintRecord {
    std::string Owner;
    std::string Name;
    std::string Type;  // P, U, R, C
    std::vector<std::string> Columns;
    std::string SearchCondition;
    std::string ReferencedOwner;
    std::string ReferencedConstraint;
    std::string DeleteRule;
    bool Generated = false;
    bool Disabled = false;
};

struct TIndexRecord {
    int64_t Id = 0;
    std::string Owner;
    std::string Name;
    int64_t TableId = 0;
    bool Unique = false;
    std::vector<std::pair<std::string, bool>> Columns;  // expression, descending
};

class TSandboxCatalog {
public:
    explicit TSandboxCatalog(TSqliteConnection& db) : db_(db) {}

    // The current time as the dictionary's dates hold it.
    static std::string Now();

    // ---- Users ----
    std::optional<TUserRecord> FindUser(const std::string& name);
    std::vector<std::string> UserNames();
    int64_t CreateUser(const std::string& name, const std::string& password);
    void SetPassword(const std::string& name, const std::string& password);
    void SetAccountStatus(const std::string& name, const std::string& status);
    void DropUser(const std::string& name);
    bool RoleExists(const std::string& name);
    void CreateRole(const std::string& name);
    void DropRole(const std::string& name);

    // ---- Objects ----
    std::optional<TObjectRecord> FindObject(const std::string& owner, const std::string& name,
                                            TNamespace ns);
    std::optional<TObjectRecord> FindObject(const std::string& owner, const std::string& name,
                                            const std::string& type);
    std::optional<TObjectRecord> ObjectById(int64_t id);
    std::vector<TObjectRecord> ObjectsOf(const std::string& owner);
    int64_t AddObject(const std::string& owner, const std::string& name, const std::string& type,
                      const std::string& status);
    // Sets the status and the DDL time.
    void TouchObject(int64_t id, const std::string& status);
    void SetStatus(int64_t id, const std::string& status);
    void RenameObject(int64_t id, const std::string& newName);
    // Removes the object and everything the dictionary keeps about it; its
    // dependants stay, without the dependency.
    void DeleteObject(int64_t id);

    // ---- Stored code ----
    void SetSource(int64_t id, const std::vector<std::string>& lines);
    std::vector<std::string> Source(int64_t id);
    void SetErrors(int64_t id, const std::vector<TUnitErrorRecord>& errors);
    int ErrorCount(int64_t id);

    // ---- Dependencies ----
    void SetDependencies(int64_t id, const std::vector<TDependencyRecord>& dependencies);
    // Objects that depend on Id directly.
    std::vector<int64_t> Dependants(int64_t id);
    // Objects Id depends on directly.
    std::vector<int64_t> References(int64_t id);
    // Makes INVALID every object that depends on Id, directly or not. With
    // Columns, a table's direct dependants are invalidated only when they
    // use one of those columns (or the whole table). Returns the ids made invalid.
    std::vector<int64_t> InvalidateDependants(int64_t id,
                                              const std::optional<std::set<std::string>>& columns);

    // ---- Tables and views ----
    void AddTable(int64_t id);
    void SetColumns(int64_t id, const std::vector<TColumnDefinition>& columns);
    std::vector<TColumnDefinition> Columns(int64_t id);
    void SetView(int64_t id, const std::string& text, const std::vector<std::string>& columnNames,
                 bool readOnly);
    std::string ViewText(int64_t id);
    std::vector<std::string> ViewColumnNames(int64_t id);
    void SetTableStatistics(int64_t id, int64_t rows);

    // ---- Sequences and synonyms ----
    void SetSequence(int64_t id, const TSequenceRecord& sequence);
    std::optional<TSequenceRecord> Sequence(int64_t id);
    void SetSynonym(int64_t id, const std::string& tableOwner, const std::string& tableName);
    // Owner and name of the synonym's object.
    std::optional<std::pair<std::string, std::string>> SynonymTarget(int64_t id);

    // ---- Comments, constraints, indexes, triggers, grants ----
    void SetComment(const std::string& owner, const std::string& table, const std::string& column,
                    const std::string& text);
    void DeleteComments(const std::string& owner, const std::string& table);
    void RenameComments(const std::string& owner, const std::string& table,
                        const std::string& newTable);
    void RenameColumnComment(const std::string& owner, const std::string& table,
                             const std::string& column, const std::string& newColumn);
    void AddConstraint(int64_t tableId, const TConstraintRecord& constraint);
    std::vector<TConstraintRecord> Constraints(int64_t tableId);
    std::optional<TConstraintRecord> FindConstraint(const std::string& owner,
                                                    const std::string& name);
    // The table of a constraint.
    int64_t ConstraintTable(const std::string& owner, const std::string& name);
    void DropConstraint(const std::string& owner, const std::string& name);
    void SetConstraintStatus(const std::string& owner, const std::string& name, bool enabled);
    void RenameConstraint(const std::string& owner, const std::string& name,
                          const std::string& newName);
    // Replaces every constraint of a table (after ALTER TABLE).
    void ReplaceConstraints(int64_t tableId, const std::vector<TConstraintRecord>& constraints);
    void DropIndex(int64_t indexId);
    // Foreign keys of other tables that reference a key of TableId.
    std::vector<TConstraintRecord> ReferencingConstraints(int64_t tableId);
    std::string NewConstraintName();
    void AddIndex(const TIndexRecord& index, const std::string& sqlName);
    std::vector<TIndexRecord> Indexes(int64_t tableId);
    std::optional<std::string> IndexSqlName(int64_t indexId);
    // BaseObjectType: TABLE or VIEW for a trigger on one; SCHEMA (TableOwner
    // is the schema) or DATABASE for a trigger on events.
    void SetTrigger(int64_t id, const std::string& tableOwner, const std::string& tableName,
                    const std::string& type, const std::string& event, const std::string& status,
                    const std::string& description, const std::string& whenClause,
                    const std::string& baseObjectType = "TABLE");
    // The enabled and disabled triggers on the DDL of User's schema and of
    // the database, oldest first.
    std::vector<TEventTriggerRecord> EventTriggers(const std::string& user);
    std::vector<int64_t> TriggersOn(const std::string& owner, const std::string& table);
    // The enabled and disabled triggers on a table or view, as created.
    std::vector<TEventTriggerRecord> TableTriggers(const std::string& owner,
                                                   const std::string& table);
    void SetTriggerStatus(int64_t id, const std::string& status);
    void Grant(const std::string& kind, const std::string& grantee, const std::string& owner,
               const std::string& object, const std::string& privilege, const std::string& grantor,
               bool grantable);
    // False when there was no such grant.
    bool Revoke(const std::string& kind, const std::string& grantee, const std::string& owner,
                const std::string& object, const std::string& privilege);

    // ---- Counters and sessions ----
    int64_t NextCounter(const std::string& name);
    void RegisterSession(int64_t sid, int64_t audsid, const std::string& user);
    void UpdateSession(int64_t sid, const std::string& schema, const std::string& clientInfo,
                       const std::string& module, const std::string& action);
    void UnregisterSession(int64_t sid);

private:
    TSqliteStatement& Cached(const char* sql);

    TSqliteConnection& db_;
    std::vector<std::pair<const char*, std::unique_ptr<TSqliteStatement>>> cache_;
};

}  // namespace quillmark::sandbox
