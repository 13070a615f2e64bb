// The SQL text of the sandbox's catalog: its tables, the rows a new catalog
// starts with and the queries of the Oracle dictionary views over them. Plain
// text only, so that the catalog image built with the program is made from
// the same text as a catalog made at run time.
//
// The dictionary views are not stored in the catalog: a statement that reads
// one gets the view's query in its place, as for a user's view. SQLite would
// otherwise parse every one of them whenever a session opens the catalog,
// which was most of the cost of a logon.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::sandbox {

// The version of the catalog's layout this build writes.
inline constexpr int kCatalogFormat = 2;

// The version of the dictionary views; a catalog with another one holds
// views stored by an older program, which are dropped.
inline constexpr int kDictionaryVersion = 5;

// CREATE TABLE and CREATE INDEX statements of the catalog's tables.
std::string_view CatalogTablesSql();

// The whole of a new catalog: its tables, first rows (with empty creation
// times, see StampNewCatalog) and the versions of both.
std::string NewCatalogSql();

// The view that answers for a dictionary name (DBA_OBJECTS,
// DEPENDENCY$, V_$MYSTAT, ...); empty when the name is no dictionary view.
std::string_view DictionaryView(std::string_view name);
// The SELECT statement of a view DictionaryView names, the views it reads
// put in its text; empty for any other name.
const std::string& DictionaryViewQuery(std::string_view view);

}  // namespace quillmark::sandbox
