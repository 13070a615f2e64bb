// The field map of the SQL filter: which expression of a query's SELECT list
// stands behind each field name, read from the statement itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The statement text as the field map reads it: every run of blanks, tabs and
// line breaks becomes one blank, blanks after a comma go, the text is trimmed
// and its ASCII letters are upper-cased.
std::string NormalizeFieldMapSql(std::string_view sql);

struct TVlFieldMapEntry {
    std::string Name;
    std::string Expression;

    bool operator==(const TVlFieldMapEntry&) const = default;
};

class TVlFieldMap {
public:
    // One entry per item of the SELECT list (the text between the first
    // "SELECT" and the next "FROM" of the normalized statement): the alias, or
    // without one the column name, maps to the item's expression ("L.TS T"
    // gives T=L.TS, "COUNT(*) N" gives N=COUNT(*), "L.TS" gives TS=L.TS,
    // "X AS Y" gives Y=X). Comments in the list are skipped. A statement
    // without a SELECT list gives an empty map.
    static TVlFieldMap Parse(std::string_view sql);

    // The expression of the first entry named Name (exactly); null when none.
    const std::string* Find(std::string_view name) const;

    const std::vector<TVlFieldMapEntry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<TVlFieldMapEntry> entries_;
};

}  // namespace quillmark
