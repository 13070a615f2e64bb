// The tables of the sandbox's dictionary (in catalog.db) and the Oracle
// dictionary views over them (DBA_OBJECTS, SYS.DEPENDENCY$, V$PARAMETER,
// ...) in the catalog, and the TEMP objects of every connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/catalog/CatalogSql.h"
#include "oracle/sandbox/sqlite/Sqlite.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

// The banner of V$VERSION and of the session's ServerVersion.
inline constexpr std::string_view kServerBanner =
    "Quillmark Sandbox Release 19.0.0.0.0 - Production";

// Makes a new catalog in an empty database (main database of Db): its
// tables and first rows (see NewCatalogSql).
void CreateNewCatalog(TSqliteConnection& db);
// Sets the creation time of a new catalog and of its first users to Now.
void StampNewCatalog(TSqliteConnection& db, const std::string& now);
// Brings a catalog written in an older Format to the current one.
void UpgradeCatalog(TSqliteConnection& db, int format);

// Drops the dictionary views an older program stored in the catalog.
void DropStoredDictionaryViews(TSqliteConnection& db);

// Creates the session's own objects (PLAN_TABLE, the lines of
// DBMS_XPLAN.DISPLAY) as TEMP objects.
void CreateSessionObjects(TSqliteConnection& db);

// PLAN_TABLE: a TEMP table of each session.
inline constexpr std::string_view kPlanTableSqlName = "temp.\"PLAN_TABLE\"";
std::vector<TColumnDefinition> PlanTableColumns();

}  // namespace quillmark::sandbox
