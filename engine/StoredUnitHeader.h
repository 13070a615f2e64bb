// The first line of a stored unit's source turned back into the CREATE OR
// REPLACE line that recreates the unit in its schema (EXTRACT DDL and the
// backup before a run).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// "CREATE OR REPLACE " + Type + " " + ShownOwner + "." + the stored first
// line after its first (length of Type) characters, trimmed. The dictionary
// keeps the name as it was written, so a unit created as «PACKAGE scott.pk»
// already names its schema there: that prefix (Owner, in any letter case or
// double-quoted) is dropped so that the schema is not named twice.
std::string CreateOrReplaceLine(std::string_view type, std::string_view owner,
                                std::string_view shownOwner, std::string_view storedLine);

}  // namespace quillmark
