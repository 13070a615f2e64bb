// How many rows a dataset's statement gives, counted by the server instead
// of fetched: the journal page's "Строк:" of a table journal.
#pragma once

namespace quillmark {

class TOracleDataSet;

// Runs «SELECT COUNT(*) FROM (» the dataset's statement «)» on the dataset's
// session with a copy of its variables (a filter's block and binds
// included). The dataset itself is not touched. Raises EOracleError.
int CountStatementRows(const TOracleDataSet& data);

}  // namespace quillmark
