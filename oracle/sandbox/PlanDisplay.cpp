/*
 * Renders the latest plan held in a plan table as DBMS_XPLAN-style text lines, and can store those
 * lines in the sandbox's plan output table. PlanDisplayLines resolves the table name through the
 * resolver, reads the rows of the highest PLAN_ID, filtered by statement id when one is given, and
 * passes them to FormatPlan, which sizes the columns and draws the grid under a plan hash value.
 * WritePlanDisplay builds the lines first and then replaces the output table's contents with one
 * row per line. SQLite failures in either step are rethrown as Oracle errors through
 * MapSqliteError.
 */
#include "oracle/sandbox/PlanDisplay.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/AsciiText.h"
#include "oracle/sandbox/ErrorMapper.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// One plan line as read from the table: Operation already joins OPERATION and OPTIONS, and Rows
// stays empty when CARDINALITY is null.
struct TDisplayRow {
    int64_t Id = 0;
    int64_t Depth = 0;
    std::string Operation;
    std::string Name;
    std::optional<int64_t> Rows;
};

// The plan table as a name of the statement: «[owner.]name», case kept
// inside double quotes.
std::vector<TIdent> TableName(const std::string& text) {
    // Splits on every dot; an empty text or a trailing dot yields an empty part, since the loop
    // runs once more when start equals the size. E.g. «scott."Plan"» gives SCOTT unquoted and Plan
    // quoted.
    std::vector<TIdent> name;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string part(ascii::Trim(std::string_view(text).substr(start, end - start)));
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') {
            name.push_back(TIdent{part.substr(1, part.size() - 2), true, {}});
        } else {
            name.push_back(TIdent{ascii::Upper(part), false, {}});
        }
        start = end + 1;
    }
    return name;
}

// Which columns a format shows; raises for a format the sandbox does not know.
bool ShowsRows(const std::optional<std::string>& format) {
    // The level is the first word of the format, uppercased, so «all -projection» reads as ALL; no
    // format means TYPICAL.
    const std::string level =
        format ? ascii::Upper(ascii::Trim(*format)).substr(0, ascii::Trim(*format).find(' '))
               : std::string("TYPICAL");
    if (level == "BASIC") {
        return false;
    }
    if (level == "TYPICAL" || level == "ALL" || level == "SERIAL" || level == "ADVANCED") {
        return true;
    }
    throw OraError(3001, "unimplemented feature: DBMS_XPLAN.DISPLAY format '" + *format +
                             "' is not supported by the sandbox");
}

// A 32-bit FNV-1a hash of the plan's shape.
uint32_t PlanHash(const std::vector<TDisplayRow>& rows) {
    // Rows feed the hash in order as id, operation and name with a «|» separator, so a change in
    // cardinality leaves the value unchanged.
    uint32_t hash = 2166136261u;
    for (const TDisplayRow& row : rows) {
        for (char c : std::to_string(row.Id) + row.Operation + row.Name + "|") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
    }
    return hash;
}

std::string PadRight(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::vector<std::string> FormatPlan(const std::vector<TDisplayRow>& rows, bool showRows) {
    // Each width starts at its header's length, Rows at five so the header keeps a trailing space,
    // and grows to the widest cell; operation widths include the Depth indentation.
    std::size_t operationWidth = std::string("Operation").size();
    std::size_t nameWidth = std::string("Name").size();
    std::size_t rowsWidth = std::string("Rows ").size();
    for (const TDisplayRow& row : rows) {
        operationWidth =
            std::max(operationWidth, static_cast<std::size_t>(row.Depth) + row.Operation.size());
        nameWidth = std::max(nameWidth, row.Name.size());
        if (row.Rows) {
            rowsWidth = std::max(rowsWidth, std::to_string(*row.Rows).size());
        }
    }
    // «| Id  | Operation | Name | Rows  |»: the id column has room for the
    // mark of a step with predicates, the operation column none after it.
    auto line = [&](const std::string& id, const std::string& operation, const std::string& name,
                    const std::string& count, bool header) {
        std::string text = "|" + (header ? " " + PadRight(id, 4) : " " + PadLeft(id, 3) + " ") +
                           "| " + PadRight(operation, operationWidth) + "| " +
                           PadRight(name, nameWidth) + " |";
        if (showRows) {
            text += " " + (header ? PadRight(count, rowsWidth) : PadLeft(count, rowsWidth)) + " |";
        }
        return text;
    };
    // The rule is as wide as the heading, and the lines run: hash value, blank line, rule,
    // heading, rule, one line per row, closing rule.
    const std::string heading = line("Id", "Operation", "Name", "Rows", true);
    const std::string rule(heading.size(), '-');
    std::vector<std::string> lines{"Plan hash value: " + std::to_string(PlanHash(rows)), "", rule,
                                   heading, rule};
    for (const TDisplayRow& row : rows) {
        lines.push_back(line(std::to_string(row.Id),
                             std::string(static_cast<std::size_t>(row.Depth), ' ') + row.Operation,
                             row.Name, row.Rows ? std::to_string(*row.Rows) : std::string(),
                             false));
    }
    lines.push_back(rule);
    return lines;
}

}  // namespace

std::vector<std::string> PlanDisplayLines(TSessionState& session, TSandboxResolver& resolver,
                                          const TPlanDisplayCall& call) {
    // The format is checked before any lookup, so an unknown format raises even when the table
    // cannot be found.
    const bool showRows = ShowsRows(call.Format);
    std::vector<TReferencedObject> via;
    const TResolvedTable table = resolver.ResolveTable(
        TableName(call.TableName.value_or("PLAN_TABLE")), session.Schema(), via);
    if (table.Kind != TResolvedTable::TKind::Table) {
        throw OraError(1031, "insufficient privileges");
    }
    // The latest plan: of the statement id when one is given.
    const std::string ofStatement = call.StatementId ? "\"STATEMENT_ID\" = ?1" : "1 = 1";
    const std::string sql =
        "SELECT \"ID\", coalesce(\"DEPTH\", 0), \"OPERATION\", \"OPTIONS\", \"OBJECT_NAME\", "
        "\"CARDINALITY\" FROM " +
        table.SqlName + " WHERE " + ofStatement +
        " AND \"PLAN_ID\" = (SELECT max(\"PLAN_ID\") FROM " + table.SqlName + " WHERE " +
        ofStatement + ") ORDER BY \"ID\"";
    std::vector<TDisplayRow> rows;
    try {
        TSqliteStatement plan = session.Db().Prepare(sql);
        if (call.StatementId) {
            plan.Bind(1, *call.StatementId);
        }
        while (plan.Step()) {
            TDisplayRow row;
            row.Id = plan.Int64(0);
            row.Depth = plan.Int64(1);
            row.Operation = plan.Text(2);
            // OPTIONS is appended after a space, so TABLE ACCESS with FULL reads «TABLE ACCESS
            // FULL».
            if (!plan.IsNull(3)) {
                row.Operation += " " + plan.Text(3);
            }
            row.Name = plan.Text(4);
            if (!plan.IsNull(5)) {
                row.Rows = plan.Int64(5);
            }
            rows.push_back(std::move(row));
        }
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, TErrorContext{});
    }
    // No matching rows is not an error: a single message line is returned instead of a grid.
    if (rows.empty()) {
        return {call.StatementId
                    ? "Error: cannot fetch plan for statement_id '" + *call.StatementId + "'"
                    : std::string("Error: cannot fetch last explain plan from PLAN_TABLE")};
    }
    return FormatPlan(rows, showRows);
}

void WritePlanDisplay(TSessionState& session, TSandboxResolver& resolver,
                      const TPlanDisplayCall& call) {
    // The lines are built before the table is cleared, so a failure in PlanDisplayLines leaves the
    // earlier output in place.
    const std::vector<std::string> lines = PlanDisplayLines(session, resolver, call);
    try {
        TSqliteConnection& db = session.Db();
        db.Exec("DELETE FROM " + std::string(kPlanOutputSqlName));
        TSqliteStatement insert = db.Prepare("INSERT INTO " + std::string(kPlanOutputSqlName) +
                                             " (\"PLAN_TABLE_OUTPUT\") VALUES (?1)");
        for (const std::string& line : lines) {
            // Reset lets the one prepared insert be run again for each line.
            insert.Reset();
            // An empty line becomes Null, as Oracle's empty text is.
            insert.Bind(1, line);
            insert.Run();
        }
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, TErrorContext{});
    }
}

}  // namespace quillmark::sandbox
