// The filter block: the marked piece of WHERE conditions the SQL filter puts
// into a query's text, before its ORDER BY clause or at its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

inline constexpr std::string_view FilterStartMarker = "/*START FILTER*/";
inline constexpr std::string_view FilterEndMarker = "/*END FILTER*/";

// Sql with Conditions put in as CR LF, "/*START FILTER*/ ", "AND " when the
// text holds "WHERE " (else "WHERE "), Conditions, " /*END FILTER*/". The
// block goes before the first "GROUP BY " or "ORDER BY ": before the CR LF
// that precedes it, or, when the clause does not begin a line, followed by
// CR LF just before it; without either clause it ends the text. The keyword
// searches are case-sensitive.
std::string InsertFilterBlock(std::string_view sql, std::string_view conditions);

// Sql without its filter block: from the start marker through the end marker
// and the CR LF after it (when there is one); the CR LF before the block
// stays. Nothing when there is no start marker. Raises EVlSQLFilterError when
// the start marker has no end marker after it (nothing is removed then, lest
// the user's text go with it).
std::optional<std::string> RemoveFilterBlock(std::string_view sql);

}  // namespace quillmark
