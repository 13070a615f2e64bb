// The dictionary statements of the script engine: the listings of DESCRIBE,
// SHOW and EXTRACT and the statistics of automatic tracing. Texts are
// Windows-1251 (the listings' headings are Russian).
#pragma once

#include <cstdint>
#include <string>

namespace quillmark::enginesql {

// The widest column of these listings, in characters.
inline constexpr int32_t kDictionaryListingWidth = 4000;

// DESCRIBE: the columns of a table with their comments. :1 is the owner
// (empty for every schema), :2 the table name; both are matched with LIKE.
const std::string& DescribeQuery();

// SHOW ERRORS.
const std::string& ErrorsQuery();
// SHOW PARAMETERS: :1 is the LIKE pattern of the parameter names.
const std::string& ParametersQuery();
// SHOW SGA: the total first, then one row per SGA component.
const std::string& SgaQuery();

// EXTRACT DDL: the stored source; :1 the type, :2 the owner (both LIKE, empty
// for any), :3 the name.
const std::string& SourceQuery();

// Automatic tracing: the session's SID, and its statistics (:1 the SID).
const std::string& SidQuery();
const std::string& StatisticsQuery();

}  // namespace quillmark::enginesql
