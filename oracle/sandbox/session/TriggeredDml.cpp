/*
 * Runs INSERT, UPDATE and DELETE row by row when the target has enabled triggers that fire for the
 * statement. A translated query first reads the affected rows: a rowid when needed, the stored
 * values, then the SET values. Statement-level BEFORE triggers run before that read. Each row then
 * fires its BEFORE row triggers, is written by a rowid-addressed SQLite statement and fires its
 * AFTER row triggers, and statement-level AFTER triggers close the run. Views skip the write and
 * fire INSTEAD OF triggers. When no trigger fires, Try* return nullptr and leave the statement to
 * the caller. Otherwise AsStatement wraps the run in a statement savepoint, and TMutatingScope
 * marks the table mutating while row triggers run.
 */
#include "oracle/sandbox/session/TriggeredDml.h"

#include <algorithm>
#include <map>
#include <optional>

#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/session/QueryRunner.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"
#include "oracle/sandbox/types/SandboxLob.h"

namespace quillmark::sandbox {

struct TTriggeredDml::TTarget {
    // For a view, the columns are replaced by the catalog's column list in Find.
    TResolvedTable Table;
    // The enabled triggers that fire for the statement, in firing order.
    std::vector<TTableTrigger> Triggers;
    // One of "INSERT", "UPDATE" or "DELETE". The trigger rows and the error context use it.
    std::string Event;
    // An UPDATE's SET column names in statement order; each has one value read after the table's
    // columns. Empty for INSERT and DELETE.
    std::vector<std::string> SetColumns;
};

struct TTriggeredDml::TRows {
    // One rowid per row, filled only when the rows query leads with a rowid column, so it is empty
    // for inserts and views being inserted into.
    std::vector<int64_t> Rowids;
    // Per row: one value per table column in table order, followed by one value per SET column.
    std::vector<std::vector<TOracleValue>> Values;
};

namespace {

// A stored value as PL/SQL sees it: dates as dates, BLOBs as locators.
TOracleValue StoredValue(const TSqliteStatement& statement, int column, const TOracleType& type) {
    // NULL, integer, real and BLOB values map directly; text falls through to the conversion
    // below.
    switch (statement.ColumnType(column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return TOracleValue(statement.Int64(column));
        case SQLITE_FLOAT:
            return TOracleValue(statement.Double(column));
        case SQLITE_BLOB:
            // A BLOB becomes a sandbox LOB locator over the column's bytes, the form in which
            // PL/SQL receives BLOBs.
            return TOracleValue(std::shared_ptr<TLobLocator>(
                std::make_shared<TSandboxLob>(ltBlob, statement.Blob(column))));
        default:
            break;
    }
    std::string text = statement.Text(column);
    if (type.Kind == TOracleTypeKind::Date) {
        // Text in a DATE column becomes a date when ParseStoredDate accepts it; otherwise it stays
        // text.
        if (const auto date = ParseStoredDate(text)) {
            return TOracleValue(TOracleDate{date->Year, date->Month, date->Day, date->Hour,
                                            date->Minute, date->Second});
        }
    }
    return TOracleValue(std::move(text));
}

// While row triggers run, the statement's table is mutating.
class TMutatingScope {
public:
    // Pushes the table's object id and OWNER.NAME only when mutating is true. The destructor pops
    // it, so an error thrown by a trigger still pops the entry.
    TMutatingScope(TSessionState& session, const TResolvedTable& table, bool mutating)
        : session_(session), mutating_(mutating) {
        if (mutating_) {
            session_.PushMutating(table.ObjectId, table.Owner + "." + table.Name);
        }
    }
    ~TMutatingScope() {
        if (mutating_) {
            session_.PopMutating();
        }
    }
    // Not copyable, so each push is matched by exactly one pop.
    TMutatingScope(const TMutatingScope&) = delete;
    TMutatingScope& operator=(const TMutatingScope&) = delete;

private:
    TSessionState& session_;
    bool mutating_;
};

// «QM_COLUMN_VALUE(?N, 'descriptor')»: a value a trigger may have set,
// checked against its column.
std::string CheckedParameter(const TResolvedTable& table, const TColumnDefinition& column,
                             int parameter) {
    // For the column at parameter 3 this yields QM_COLUMN_VALUE(?3, '<descriptor>'), where the
    // descriptor is built from the owner, the table and the column definition.
    return "QM_COLUMN_VALUE(?" + std::to_string(parameter) + ", " +
           QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, column)) + ")";
}

// A translation carrying only SQL text, so hand-built statements can go through the same Prepare
// as translated ones.
TTranslation PlainSql(std::string sql) {
    TTranslation translation;
    translation.Sql = std::move(sql);
    return translation;
}

// Builds one slot per column in table order: Old and New all null, and nothing assigned. Callers
// then overwrite Old or New with the values they read.
TTriggerRow MakeRow(const TResolvedTable& table, const std::string& event) {
    TTriggerRow row;
    row.Event = event;
    for (const TColumnDefinition& column : table.Columns) {
        row.Columns.push_back(column.Name);
    }
    row.Old.assign(table.Columns.size(), TOracleValue());
    row.New.assign(table.Columns.size(), TOracleValue());
    row.Assigned.assign(table.Columns.size(), false);
    return row;
}

}  // namespace

// A check without building a target. MERGE counts a trigger on any of its three events. UPDATE
// counts any update trigger even when FiresFor with no columns declines it, so a trigger limited
// to certain columns is still found.
bool TTriggeredDml::HasTriggers(const TTableRef& target, const std::string& event) {
    std::vector<TReferencedObject> via;
    const TResolvedTable table = resolver_.ResolveTable(target.Name, session_.Schema(), via);
    if (table.Kind != TResolvedTable::TKind::Table && table.Kind != TResolvedTable::TKind::View) {
        return false;
    }
    const std::vector<TTableTrigger>& all =
        session_.TableTriggers().On(table.Owner, table.Name, session_.CatalogGeneration());
    return std::any_of(all.begin(), all.end(), [&](const TTableTrigger& trigger) {
        return trigger.Enabled &&
               (event == "MERGE"
                    ? trigger.OnInsert || trigger.OnUpdate || trigger.OnDelete
                    : trigger.FiresFor(event, {}) || (event == "UPDATE" && trigger.OnUpdate));
    });
}

// Applies only to base tables. CascadeWithTriggers gives the name of a child table with triggers
// that this table's foreign-key cascade would change, or an empty string when there is none.
void TTriggeredDml::RefuseCascadeIntoTriggers(const TTableRef& target) {
    std::vector<TReferencedObject> via;
    const TResolvedTable table = resolver_.ResolveTable(target.Name, session_.Schema(), via);
    if (table.Kind != TResolvedTable::TKind::Table) {
        return;
    }
    const std::string& child =
        session_.TableTriggers().CascadeWithTriggers(table.ObjectId, session_.CatalogGeneration());
    if (!child.empty()) {
        throw NotSupported(
            "a DELETE that changes the table " + child + " with triggers through its foreign key",
            target.Pos.Line, target.Pos.Column);
    }
}

// Returns nullptr when the name is neither a table nor a view, when it has no triggers, or when
// none of its enabled triggers fires for this event and these SET columns. The kept triggers stay
// in the order On lists them.
std::unique_ptr<TTriggeredDml::TTarget> TTriggeredDml::Find(
    const TTableRef& target, const std::string& event, const std::vector<std::string>& setColumns) {
    std::vector<TReferencedObject> via;
    TResolvedTable table = resolver_.ResolveTable(target.Name, session_.Schema(), via);
    if (table.Kind != TResolvedTable::TKind::Table && table.Kind != TResolvedTable::TKind::View) {
        return nullptr;
    }
    const std::vector<TTableTrigger>& all =
        session_.TableTriggers().On(table.Owner, table.Name, session_.CatalogGeneration());
    if (all.empty()) {
        return nullptr;
    }
    auto found = std::make_unique<TTarget>();
    for (const TTableTrigger& trigger : all) {
        if (trigger.Enabled && trigger.FiresFor(event, setColumns)) {
            found->Triggers.push_back(trigger);
        }
    }
    if (found->Triggers.empty()) {
        return nullptr;
    }
    if (table.Kind == TResolvedTable::TKind::View) {
        // A view's columns as its last compilation found them: what its
        // INSTEAD OF triggers see.
        table.Columns = session_.Catalog().Columns(table.ObjectId);
    }
    found->Table = std::move(table);
    found->Event = event;
    found->SetColumns = setColumns;
    return found;
}

// leading is the number of columns before the values: 0 for the insert rows, 1 for the rowid
// otherwise. For a table (A, B, C) with SET C, A, the types are A, B, C, C, A, read from result
// columns leading through leading + 4.
TTriggeredDml::TRows TTriggeredDml::ReadRows(const TTranslation& translation, const TTarget& target,
                                             std::size_t leading,
                                             const std::vector<TOracleVariable>& binds) {
    // The columns' types, then those of the SET values.
    std::vector<const TOracleType*> types;
    for (const TColumnDefinition& column : target.Table.Columns) {
        types.push_back(&column.Type);
    }
    for (const std::string& name : target.SetColumns) {
        for (const TColumnDefinition& column : target.Table.Columns) {
            if (column.Name == name) {
                types.push_back(&column.Type);
            }
        }
    }
    const TErrorContext context =
        queries_.ContextFor(&translation, target.Event, target.Table.Owner);
    TSqliteStatement statement = queries_.Prepare(translation, context);
    // The statement's bind variables are bound before the first step.
    TQueryRunner::BindVariables(statement, translation, binds);
    TRows rows;
    try {
        while (statement.Step()) {
            if (leading > 0) {
                rows.Rowids.push_back(statement.Int64(0));
            }
            std::vector<TOracleValue> values;
            for (std::size_t i = 0; i < types.size(); ++i) {
                values.push_back(StoredValue(statement, static_cast<int>(leading + i), *types[i]));
            }
            rows.Values.push_back(std::move(values));
        }
    } catch (const ESqliteError& error) {
        throw MapSqliteError(error, context);
    }
    return rows;
}

void TTriggeredDml::FireOne(const TTableTrigger& trigger, TTriggerRow& row) {
    // Reloads the trigger's record for its current status, falling back to the copy held in the
    // target when the catalog has none.
    TObjectRecord object =
        session_.Catalog().ObjectById(trigger.Object.Id).value_or(trigger.Object);
    const std::string quoted = "'" + object.Owner + "." + object.Name + "'";
    if (object.Status != "VALID") {
        // An invalid trigger compiles again before it fires.
        TStoredCodeDdl(session_, resolver_, "").Compile(object);
        // The session is told the catalog changed, then the record is read again to see the status
        // the compile left.
        session_.CatalogChanged();
        object = session_.Catalog().ObjectById(object.Id).value_or(object);
        if (object.Status != "VALID") {
            throw OraError(4098, "trigger " + quoted + " is invalid and failed re-validation");
        }
    }
    try {
        session_.RunTableTrigger(object, row);
    } catch (const EOracleError& error) {
        // A cancel, or error 1013, propagates as CancelledError without the trigger line. Any
        // other error keeps its code and gains an ORA-04088 line naming the trigger.
        if (error.ErrorCode() == 1013 || session_.BreakRequested()) {
            throw CancelledError();
        }
        throw EOracleError(
            std::string(error.what()) + "\nORA-04088: error during execution of trigger " + quoted,
            error.ErrorCode());
    }
}

// Runs the target's triggers that match both timing and level, in the order they are held. When
// none matches, nothing runs.
void TTriggeredDml::Fire(const TTarget& target, const std::string& timing, bool eachRow,
                         TTriggerRow& row) {
    for (const TTableTrigger& trigger : target.Triggers) {
        if (trigger.Timing == timing && trigger.EachRow == eachRow) {
            FireOne(trigger, row);
        }
    }
}

// Sets up the transaction and a statement savepoint before the work runs. work returns the number
// of rows processed, which becomes the cursor's row count. On any exception the savepoint is
// rolled back and the exception rethrown; on success it is released.
std::unique_ptr<TOracleCursor> TTriggeredDml::AsStatement(const std::function<int64_t()>& work,
                                                          int functionCode) {
    session_.EnsureTransaction();
    session_.BeginStatementSavepoint();
    int64_t rows = 0;
    try {
        rows = work();
    } catch (...) {
        // The failed statement is undone on its own, its triggers' work with it.
        session_.RollbackStatementSavepoint();
        throw;
    }
    session_.ReleaseStatementSavepoint();
    return std::make_unique<TSandboxCursor>(functionCode, rows);
}

std::unique_ptr<TOracleCursor> TTriggeredDml::RunInsteadOf(
    const TTranslation& rowsQuery, const TTarget& target, const std::vector<TOracleVariable>& binds,
    int functionCode) {
    // Only row-level INSTEAD OF triggers fire here, and the view itself is never written. The
    // returned count is the number of rows read.
    return AsStatement(
        [&]() -> int64_t {
            const bool insert = target.Event == "INSERT";
            const TRows rows = ReadRows(rowsQuery, target, insert ? 0 : 1, binds);
            const std::vector<TColumnDefinition>& columns = target.Table.Columns;
            for (const std::vector<TOracleValue>& values : rows.Values) {
                TTriggerRow row = MakeRow(target.Table, target.Event);
                row.SetColumns = target.SetColumns;
                if (insert) {
                    row.New = values;
                } else {
                    // Old is the first columns.size() values of the row.
                    row.Old.assign(values.begin(),
                                   values.begin() + static_cast<long>(columns.size()));
                    if (target.Event == "UPDATE") {
                        row.New = row.Old;
                        // Overlays each SET value on its column. For columns (A, B) with SET B,
                        // values [a, b, b2] give Old [a, b] and New [a, b2].
                        for (std::size_t k = 0; k < target.SetColumns.size(); ++k) {
                            for (std::size_t c = 0; c < columns.size(); ++c) {
                                if (columns[c].Name == target.SetColumns[k]) {
                                    row.New[c] = values[columns.size() + k];
                                }
                            }
                        }
                    }
                }
                Fire(target, "INSTEAD OF", true, row);
            }
            return static_cast<int64_t>(rows.Values.size());
        },
        functionCode);
}

// The write lists every column, each bound through a checked parameter. For columns (ID, NAME)
// that is INSERT INTO t (ID, NAME) VALUES (QM_COLUMN_VALUE(?1, ...), QM_COLUMN_VALUE(?2, ...)),
// with the identifiers quoted. Returns nullptr when no trigger fires for the insert.
std::unique_ptr<TOracleCursor> TTriggeredDml::TryInsert(const TInsert& insert,
                                                        const std::vector<TToken>& tokens,
                                                        const std::vector<TOracleVariable>& binds,
                                                        int functionCode) {
    const std::unique_ptr<TTarget> target = Find(*insert.Target, "INSERT", {});
    if (!target) {
        return nullptr;
    }
    TSqlTranslator translator(resolver_, session_.Schema(), tokens);
    const TTranslation rowsQuery = translator.TranslateInsertRows(insert);
    if (target->Table.Kind == TResolvedTable::TKind::View) {
        return RunInsteadOf(rowsQuery, *target, binds, functionCode);
    }
    const TResolvedTable& table = target->Table;
    std::string sql = "INSERT INTO " + table.SqlName + " (";
    std::string values;
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        sql += (c > 0 ? ", " : "") + QuoteIdentifier(table.Columns[c].Name);
        values += (c > 0 ? ", " : "") +
                  CheckedParameter(table, table.Columns[c], static_cast<int>(c) + 1);
    }
    sql += ") VALUES (" + values + ")";
    return AsStatement(
        [&]() -> int64_t {
            TTriggerRow statementRow;
            statementRow.Event = "INSERT";
            Fire(*target, "BEFORE", false, statementRow);
            // The rows are read after the statement-level BEFORE triggers, so the read sees any
            // changes they made.
            const TRows rows = ReadRows(rowsQuery, *target, 0, binds);
            const TErrorContext context = queries_.ContextFor(&rowsQuery, "INSERT", table.Owner);
            TSqliteStatement write = queries_.Prepare(PlainSql(sql), context);
            {
                // A single-row INSERT ... VALUES leaves its table readable.
                const TMutatingScope mutating(session_, table, insert.Query != nullptr);
                for (const std::vector<TOracleValue>& values : rows.Values) {
                    TTriggerRow row = MakeRow(table, "INSERT");
                    row.New = values;
                    // :NEW can be written only while BEFORE row triggers run. The values bound
                    // below are whatever those triggers left.
                    row.NewWritable = true;
                    Fire(*target, "BEFORE", true, row);
                    row.NewWritable = false;
                    for (std::size_t c = 0; c < row.New.size(); ++c) {
                        TQueryRunner::BindValue(write, static_cast<int>(c) + 1, row.New[c]);
                    }
                    try {
                        write.Run();
                        // The statement is reset after every row so the same prepared statement
                        // serves the next row. On failure it is reset before the error is
                        // rethrown.
                        write.Reset();
                    } catch (const ESqliteError& error) {
                        write.Reset();
                        throw MapSqliteError(error, context);
                    }
                    Fire(*target, "AFTER", true, row);
                }
            }
            // Fires after the mutating scope has ended, so statement-level AFTER triggers can read
            // the table.
            Fire(*target, "AFTER", false, statementRow);
            return static_cast<int64_t>(rows.Values.size());
        },
        functionCode);
}

std::unique_ptr<TOracleCursor> TTriggeredDml::TryUpdate(const TUpdate& update,
                                                        const std::vector<TToken>& tokens,
                                                        const std::vector<TOracleVariable>& binds,
                                                        int functionCode) {
    // Flattens every SET clause in order, so SET (A, B) = (...), C = ... gives [A, B, C].
    std::vector<std::string> setColumns;
    for (const TSetClause& set : update.Sets) {
        for (const TIdent& column : set.Columns) {
            setColumns.push_back(column.Name);
        }
    }
    const std::unique_ptr<TTarget> target = Find(*update.Target, "UPDATE", setColumns);
    if (!target) {
        return nullptr;
    }
    TSqlTranslator translator(resolver_, session_.Schema(), tokens);
    const TTranslation rowsQuery = translator.TranslateUpdateRows(update);
    if (target->Table.Kind == TResolvedTable::TKind::View) {
        return RunInsteadOf(rowsQuery, *target, binds, functionCode);
    }
    const TResolvedTable& table = target->Table;
    auto columnIndex = [&table](const std::string& name) {
        for (std::size_t c = 0; c < table.Columns.size(); ++c) {
            if (table.Columns[c].Name == name) {
                return c;
            }
        }
        // Returns Columns.size() for a name that is not a column.
        return table.Columns.size();
    };
    return AsStatement(
        [&]() -> int64_t {
            TTriggerRow statementRow;
            statementRow.Event = "UPDATE";
            statementRow.SetColumns = setColumns;
            Fire(*target, "BEFORE", false, statementRow);
            const TRows rows = ReadRows(rowsQuery, *target, 1, binds);
            const TErrorContext context = queries_.ContextFor(&rowsQuery, "UPDATE", table.Owner);
            // The writing statements by the columns they set.
            std::map<std::vector<bool>, TSqliteStatement> writers;
            const std::size_t count = table.Columns.size();
            // Held in an optional so it can end before the statement AFTER triggers while still
            // popping if an exception leaves the lambda.
            std::optional<TMutatingScope> mutating;
            mutating.emplace(session_, table, true);
            for (std::size_t r = 0; r < rows.Values.size(); ++r) {
                const std::vector<TOracleValue>& values = rows.Values[r];
                TTriggerRow row = MakeRow(table, "UPDATE");
                row.SetColumns = setColumns;
                row.Old.assign(values.begin(), values.begin() + static_cast<long>(count));
                row.New = row.Old;
                // The mask starts from the SET columns, and after the BEFORE row triggers it gains
                // every column they assigned.
                std::vector<bool> written(count, false);
                for (std::size_t k = 0; k < setColumns.size(); ++k) {
                    const std::size_t c = columnIndex(setColumns[k]);
                    row.New[c] = values[count + k];
                    written[c] = true;
                }
                row.NewWritable = true;
                Fire(*target, "BEFORE", true, row);
                row.NewWritable = false;
                for (std::size_t c = 0; c < count; ++c) {
                    written[c] = written[c] || row.Assigned[c];
                }
                auto writer = writers.find(written);
                if (writer == writers.end()) {
                    // For a table (A, B, C) with SET A, where a trigger assigned :NEW.C, the mask
                    // [1, 0, 1] builds UPDATE t SET A = QM_COLUMN_VALUE(?1, ...), C =
                    // QM_COLUMN_VALUE(?2, ...) WHERE rowid = ?3.
                    std::string sql = "UPDATE " + table.SqlName + " SET ";
                    int parameter = 0;
                    for (std::size_t c = 0; c < count; ++c) {
                        if (written[c]) {
                            sql += parameter > 0 ? ", " : "";
                            ++parameter;
                            sql += QuoteIdentifier(table.Columns[c].Name) + " = " +
                                   CheckedParameter(table, table.Columns[c], parameter);
                        }
                    }
                    sql += " WHERE rowid = ?" + std::to_string(parameter + 1);
                    writer =
                        writers.emplace(written, queries_.Prepare(PlainSql(sql), context)).first;
                }
                TSqliteStatement& write = writer->second;
                // Binds in the same column order the SQL was built in, so parameter numbers line
                // up with the cached statement.
                int parameter = 0;
                for (std::size_t c = 0; c < count; ++c) {
                    if (written[c]) {
                        TQueryRunner::BindValue(write, ++parameter, row.New[c]);
                    }
                }
                // The rowid comes from the leading column that ReadRows read.
                write.Bind(parameter + 1, rows.Rowids[r]);
                try {
                    write.Run();
                    write.Reset();
                } catch (const ESqliteError& error) {
                    write.Reset();
                    throw MapSqliteError(error, context);
                }
                Fire(*target, "AFTER", true, row);
            }
            mutating.reset();
            Fire(*target, "AFTER", false, statementRow);
            return static_cast<int64_t>(rows.Values.size());
        },
        functionCode);
}

// Returns nullptr when no trigger fires for the delete. The DELETE statement is prepared once and
// run for each rowid.
std::unique_ptr<TOracleCursor> TTriggeredDml::TryDelete(const TDelete& remove,
                                                        const std::vector<TToken>& tokens,
                                                        const std::vector<TOracleVariable>& binds,
                                                        int functionCode) {
    const std::unique_ptr<TTarget> target = Find(*remove.Target, "DELETE", {});
    if (!target) {
        return nullptr;
    }
    TSqlTranslator translator(resolver_, session_.Schema(), tokens);
    const TTranslation rowsQuery = translator.TranslateDeleteRows(remove);
    if (target->Table.Kind == TResolvedTable::TKind::View) {
        return RunInsteadOf(rowsQuery, *target, binds, functionCode);
    }
    const TResolvedTable& table = target->Table;
    return AsStatement(
        [&]() -> int64_t {
            TTriggerRow statementRow;
            statementRow.Event = "DELETE";
            Fire(*target, "BEFORE", false, statementRow);
            const TRows rows = ReadRows(rowsQuery, *target, 1, binds);
            const TErrorContext context = queries_.ContextFor(&rowsQuery, "DELETE", table.Owner);
            TSqliteStatement write = queries_.Prepare(
                PlainSql("DELETE FROM " + table.SqlName + " WHERE rowid = ?1"), context);
            {
                const TMutatingScope mutating(session_, table, true);
                for (std::size_t r = 0; r < rows.Values.size(); ++r) {
                    TTriggerRow row = MakeRow(table, "DELETE");
                    // For DELETE the values are exactly the table's columns, since there are no
                    // SET values; New stays all null.
                    row.Old = rows.Values[r];
                    Fire(*target, "BEFORE", true, row);
                    write.Bind(1, rows.Rowids[r]);
                    try {
                        write.Run();
                        write.Reset();
                    } catch (const ESqliteError& error) {
                        write.Reset();
                        throw MapSqliteError(error, context);
                    }
                    Fire(*target, "AFTER", true, row);
                }
            }
            Fire(*target, "AFTER", false, statementRow);
            return static_cast<int64_t>(rows.Values.size());
        },
        functionCode);
}

}  // namespace quillmark::sandbox
