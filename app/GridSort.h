// Sorting a grid by a click on a column title: the column's sort marker
// turns, and the grid's dataset statement gets a new ORDER BY line; the
// dataset is then opened again with its variables as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class TOracleDataSet;

enum class TSortOrder { None, Ascending, Descending };

// The marker after a click: unsorted or ascending becomes descending,
// descending becomes ascending.
TSortOrder NextSortOrder(TSortOrder current);

// A name that may stand in SQL text as it is: an ASCII letter, then ASCII
// letters, digits, "_", "$" and "#", at most 128 characters.
bool IsPlainIdentifier(std::string_view name);

// Lines with every line that holds "ORDER BY" replaced by "ORDER BY ", the
// field in lower case and " ASC" or " DESC". A field that is not a plain
// identifier is never pasted into the text: the column's Position in the
// select list (from 1) stands in its place. Order must not be None.
std::vector<std::string> SortedStatementLines(std::vector<std::string> lines,
                                              std::string_view field, int position,
                                              TSortOrder order);

// Rewrites DataSet's statement so and, when it was open, opens it again
// (bind and substitution values are kept). A closed dataset stays closed:
// its next opening sorts so.
void SortDataSet(TOracleDataSet& dataSet, std::string_view field, int position, TSortOrder order);

}  // namespace quillmark
