// The SQL text of the sandbox's catalog: its tables, the rows a new catalog
// starts with and the Oracle dictionary views over them. Plain text only, so
// that the catalog image built with the program is made from the same text
// as a catalog made at run time.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::sandbox {

// The version of the catalog's layout this build writes.
inline constexpr int kCatalogFormat = 2;

// The version of the dictionary views this build makes; a catalog with
// views of another version gets them made again.
inline constexpr int kDictionaryVersion = 4;

// CREATE TABLE and CREATE INDEX statements of the catalog's tables.
std::string_view CatalogTablesSql();

// CREATE VIEW statements of the dictionary views (in the catalog).
std::string DictionaryViewsSql();

// The whole of a new catalog: its tables, first rows (with empty creation
// times, see StampNewCatalog), dictionary views and the versions of both.
std::string NewCatalogSql();

// The view that answers for a dictionary name (DBA_OBJECTS,
// DEPENDENCY$, V_$MYSTAT, ...); empty when the name is no dictionary view.
std::string_view DictionaryView(std::string_view name);

}  // namespace quillmark::sandbox
