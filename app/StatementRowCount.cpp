#include "app/StatementRowCount.h"

#include <limits>
#include <stdexcept>

#include "oracle/OracleDataSet.h"
#include "oracle/OracleQuery.h"

namespace quillmark {

int CountStatementRows(const TOracleDataSet& data) {
    TOracleQuery count(data.Session());
    std::vector<std::string> lines;
    lines.reserve(data.SQLLines().size() + 2);
    lines.emplace_back("SELECT COUNT(*) FROM (");
    lines.insert(lines.end(), data.SQLLines().begin(), data.SQLLines().end());
    lines.emplace_back(")");
    count.SetSQLLines(std::move(lines));
    count.Variables() = data.Variables();
    count.Execute();
    if (count.Eof() || count.FieldCount() != 1) {
        throw std::logic_error("COUNT(*) gave no row");
    }
    const int64_t rows = count.Field(0).AsInteger();
    return rows > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                  : static_cast<int>(rows);
}

}  // namespace quillmark
