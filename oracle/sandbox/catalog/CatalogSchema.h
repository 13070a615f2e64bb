// The tables of the sandbox's dictionary (in catalog.db) and the Oracle
// dictionary views over them (DBA_OBJECTS, SYS.DEPENDENCY$, V$PARAMETER,
// ...), which every connection creates as TEMP views.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/sqlite/Sqlite.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

// The version of the catalog's layout this build writes.
inline constexpr int kCatalogFormat = 2;
// The banner of V$VERSION and of the session's ServerVersion.
inline constexpr std::string_view kServerBanner =
    "Quillmark Sandbox Release 19.0.0.0.0 - Production";

// Creates the catalog's tables in an empty catalog (main database of Db).
void CreateCatalogTables(TSqliteConnection& db);
// Brings a catalog written in an older Format to the current one.
void UpgradeCatalog(TSqliteConnection& db, int format);

// The version of the dictionary views this build makes; a catalog with
// views of another version gets them made again.
inline constexpr int kDictionaryVersion = 4;

// Creates (again) the dictionary views in the catalog.
void CreateDictionaryViews(TSqliteConnection& db);

// Creates the session's own objects (PLAN_TABLE, the lines of
// DBMS_XPLAN.DISPLAY) as TEMP objects.
void CreateSessionObjects(TSqliteConnection& db);

// The view that answers for a dictionary name (DBA_OBJECTS,
// DEPENDENCY$, V_$MYSTAT, ...); empty when the name is no dictionary view.
std::string_view DictionaryView(std::string_view name);

// PLAN_TABLE: a TEMP table of each session.
inline constexpr std::string_view kPlanTableSqlName = "temp.\"PLAN_TABLE\"";
std::vector<TColumnDefinition> PlanTableColumns();

}  // namespace quillmark::sandbox
