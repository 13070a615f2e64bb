/*
 * RunQuery parses a SELECT, translates it into SQLite SQL, locks its tables for FOR UPDATE, binds
 * the named variables and reads every row. It types each result column from its declared SQLite
 * type, from a translator hint, or from the values read. Texts in date columns become dates, and
 * texts in CLOB columns become LOB locators tied to their table column and row. RunDml first tries
 * a cached, literal-parameterised INSERT through RunSharedInsert and RunShared. Otherwise it
 * parses the statement, lets TTriggeredDml take triggered rows, and runs the translations under a
 * statement savepoint. BindStored maps values to SQLite types on both paths, and ContextFor gives
 * MapSqliteError the constraint names.
 */
#include "oracle/sandbox/session/QueryRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/AsciiText.h"
#include "oracle/sandbox/plan/PlanDisplay.h"
#include "oracle/sandbox/session/StatementUndo.h"
#include "oracle/sandbox/session/TriggeredDml.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"
#include "oracle/sandbox/types/SandboxLob.h"

namespace quillmark::sandbox {

namespace {

// Dates are bound as text in the stored date form with a zero fraction. LOBs are read whole, a
// BLOB as a blob and any other LOB as text. A missing or null locator binds NULL.
void BindStored(TSqliteStatement& statement, int index, const TOracleValue& value) {
    if (value.IsNull()) {
        statement.BindNull(index);
    } else if (value.IsText()) {
        statement.Bind(index, value.AsText());
    } else if (value.IsInteger()) {
        statement.Bind(index, value.AsInteger());
    } else if (value.IsFloat()) {
        statement.Bind(index, value.AsFloat());
    } else if (value.IsDate()) {
        const TOracleDate date = value.AsDate();
        statement.Bind(index, FormatStoredDate(TDateTime{date.Year, date.Month, date.Day, date.Hour,
                                                         date.Minute, date.Second, 0}));
    } else {
        const std::shared_ptr<TLobLocator>& lob = value.AsLob();
        if (!lob || lob->IsNull()) {
            statement.BindNull(index);
        } else if (lob->LobType() == ltBlob) {
            statement.BindBlob(index, lob->Read());
        } else {
            statement.Bind(index, lob->Read());
        }
    }
}

// A binary double as Oracle's decimal NUMBER would hold it: whole numbers
// as integers, other values without the last binary digits' noise.
TOracleValue NumberValue(double value) {
    // The bound 9.0e15 lies below 2^53, so every whole double under it converts to int64 exactly;
    // 42.0 gives the integer 42.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        return TOracleValue(static_cast<int64_t>(value));
    }
    // The nearest double to a decimal of at most 15 significant digits (here
    // millionths below 10^9) is kept as it is by both ways below: found
    // without writing it out.
    if (std::fabs(value) < 1.0e9) {
        // Example: 0.1 gives 100000 millionths, and 100000 / 1e6 equals 0.1, so 0.1 is kept. The
        // sum 0.1 + 0.2 gives 300000 millionths, but 0.3 is not equal to 0.30000000000000004, so
        // that value goes on below.
        const double millionths = std::round(value * 1.0e6);
        if (millionths / 1.0e6 == value) {
            return TOracleValue(value);
        }
    }
    char buffer[64];
    // Most values read back as at most 15 digits already (the shortest form
    // is much cheaper to find than a rounded one).
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto digits =
        std::count_if(buffer, shortest.ptr, [](char c) { return c >= '0' && c <= '9'; });
    const char* exponent = std::find(buffer, shortest.ptr, 'e');
    // A value written in exponent form, or with more than 15 digits in its shortest form, is
    // rounded instead. Example: 0.30000000000000004 has 17 digits.
    if (exponent == shortest.ptr && digits <= 15) {
        return TOracleValue(value);
    }
    // Writing at 15 significant digits and reading back gives the nearest double to that decimal;
    // 0.30000000000000004 gives "0.3" and so 0.3. If from_chars fails, rounded keeps the original
    // value.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    return TOracleValue(rounded);
}

TOracleDate ToOracleDate(const TDateTime& value) {
    return TOracleDate{value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second};
}

// The table column a result column shows, when it shows one.
std::optional<TLobColumnRef> ColumnOrigin(const TSqliteStatement& statement, int column) {
    const char* database = sqlite3_column_database_name(statement.Handle(), column);
    const char* table = sqlite3_column_table_name(statement.Handle(), column);
    const char* name = sqlite3_column_origin_name(statement.Handle(), column);
    if (database == nullptr || table == nullptr || name == nullptr) {
        return std::nullopt;
    }
    TLobColumnRef ref;
    ref.TableSqlName = QuoteIdentifier(FromUtf8(database)) + "." + QuoteIdentifier(FromUtf8(table));
    ref.Column = FromUtf8(name);
    return ref;
}

// Decided is set when the declared type or a Date hint fixes the column's type. An undecided
// column is typed afterwards from the values it holds.
struct TColumnPlan {
    TColumnInfo Info;
    bool Decided = false;
    // The text says what the column holds: no dates when it holds strings.
    TTypeHint Hint = TTypeHint::Unknown;
};

}  // namespace

void TQueryRunner::BindVariables(TSqliteStatement& statement, const TTranslation& translation,
                                 const std::vector<TOracleVariable>& binds) {
    // translation.Binds lists the statement's parameters in order, so entry i is SQLite parameter
    // i + 1. Literal parameters are skipped here; on the shared path BindLiterals fills them. A
    // name is looked up as ":" plus the name, and the first variable with that name is used, so
    // repeated names share one value. A name with no variable raises ORA-01008.
    for (std::size_t i = 0; i < translation.Binds.size(); ++i) {
        if (IsLiteralParameter(translation.Binds[i])) {
            continue;
        }
        const std::string key = ":" + translation.Binds[i];
        const auto found = std::find_if(binds.begin(), binds.end(),
                                        [&](const TOracleVariable& v) { return v.Name == key; });
        if (found == binds.end()) {
            throw OraError(1008, "not all variables bound");
        }
        BindStored(statement, static_cast<int>(i) + 1, found->Value);
    }
}

void TQueryRunner::BindValue(TSqliteStatement& statement, int index, const TOracleValue& value) {
    BindStored(statement, index, value);
}

void TQueryRunner::CheckNotMutating(const TTranslation& translation) {
    // The common case with no mutating table returns before any catalog lookup. Otherwise every
    // object the statement references is checked, and a mutating one raises ORA-04091.
    if (!session_.AnyMutating()) {
        return;
    }
    for (const TReferencedObject& object : translation.References) {
        const std::string name = session_.MutatingName(object.ObjectId);
        if (!name.empty()) {
            throw OraError(4091, "table " + name + " is mutating, trigger/function may not see it");
        }
    }
}

TErrorContext TQueryRunner::ContextFor(const TTranslation* translation, const std::string& verb,
                                       const std::string& owner) {
    TErrorContext context;
    context.Translation = translation;
    context.Verb = verb;
    context.Owner = owner;
    TSandboxCatalog& catalog = session_.Catalog();
    // Both lambdas hold the catalog by reference and the translation by pointer, so the context
    // must not outlive the session's catalog or the translation. The owner is copied.
    context.UniqueConstraint = [&catalog, owner](const std::string& table,
                                                 const std::string& columns) {
        // «EMP.A, EMP.B» names the key's columns.
        std::vector<std::string> names;
        std::size_t start = 0;
        while (start < columns.size()) {
            std::size_t end = columns.find(", ", start);
            if (end == std::string::npos) {
                end = columns.size();
            }
            const std::string part = columns.substr(start, end - start);
            // Example: "EMP.A, EMP.B" gives A and B. A part without a dot stays whole, because
            // find returns npos and npos + 1 wraps to 0.
            names.push_back(part.substr(part.find('.') + 1));
            start = end + 2;
        }
        const auto object = catalog.FindObject(owner, table, "TABLE");
        if (!object) {
            return std::string();
        }
        // A primary or unique constraint whose columns match in the same order comes first. After
        // it comes a unique index with exactly those columns. An empty name is returned when there
        // is neither.
        for (const TConstraintRecord& constraint : catalog.Constraints(object->Id)) {
            if ((constraint.Type == "P" || constraint.Type == "U") && constraint.Columns == names) {
                return constraint.Name;
            }
        }
        for (const TIndexRecord& index : catalog.Indexes(object->Id)) {
            std::vector<std::string> indexColumns;
            for (const auto& column : index.Columns) {
                indexColumns.push_back(column.first);
            }
            if (index.Unique && indexColumns == names) {
                return index.Name;
            }
        }
        return std::string();
    };
    context.ForeignKeyConstraint = [&catalog, owner, translation](const std::string& verb) {
        if (translation == nullptr || translation->References.empty()) {
            return std::string();
        }
        for (const TReferencedObject& object : translation->References) {
            if (object.ObjectType != "TABLE") {
                continue;
            }
            // For DELETE the constraints that point at the table are searched, because child rows
            // are what block a delete. Other verbs search the table's own constraints. The first R
            // constraint found is returned as owner.name, or an empty string when there is none.
            const std::vector<TConstraintRecord> constraints =
                verb == "DELETE" ? catalog.ReferencingConstraints(object.ObjectId)
                                 : catalog.Constraints(object.ObjectId);
            for (const TConstraintRecord& constraint : constraints) {
                if (constraint.Type == "R") {
                    return constraint.Owner + "." + constraint.Name;
                }
            }
        }
        return std::string();
    };
    return context;
}

TSqliteStatement TQueryRunner::Prepare(const TTranslation& translation,
                                       const TErrorContext& context) {
    try {
        return session_.Db().Prepare(translation.Sql);
    } catch (const ESqliteError& error) {
        // SQLite's prepare error is turned into an Oracle error with the statement's context.
        throw MapSqliteError(error, context);
    }
}

void TQueryRunner::LockTables(const std::set<std::string>& tables) {
    // The transaction is opened first, so the write lock taken below lasts until it ends. Each
    // name goes into the SQL text as given.
    session_.EnsureTransaction();
    for (const std::string& table : tables) {
        // An update of no row takes the file's write lock until the transaction ends.
        try {
            session_.Db().Exec("UPDATE " + table + " SET rowid = rowid WHERE 0");
        } catch (const ESqliteError& error) {
            throw MapSqliteError(error, TErrorContext{});
        }
    }
}

bool TQueryRunner::IsOneTableBlock(const TQuery& query) {
    // Only a single named table qualifies: no set operation, WITH clause, CONNECT BY, join list or
    // table function. It must also resolve to a table rather than another kind of object.
    if (!query.Block || query.Left || query.Inner || !query.With.empty() ||
        query.Block->ConnectBy || query.Block->From.size() != 1) {
        return false;
    }
    const TTableRef& from = *query.Block->From[0];
    if (from.Kind != TTableRefKind::Named || from.TableFunction) {
        return false;
    }
    std::vector<TReferencedObject> via;
    return resolver_.ResolveTable(from.Name, session_.Schema(), via).Kind ==
           TResolvedTable::TKind::Table;
}

std::unique_ptr<TOracleCursor> TQueryRunner::RunQuery(const std::vector<TToken>& tokens,
                                                      const std::vector<TOracleVariable>& binds) {
    TTokenStream stream(tokens);
    TSqlParser parser(stream);
    TQueryPtr query = parser.ParseSelectStatement();
    TSqlTranslator translator(resolver_, session_.Schema(), stream.Tokens());
    if (query->ForUpdate && IsOneTableBlock(*query)) {
        // For FOR UPDATE on one table, the translator appends a rowid column after the result
        // columns. count at 542 leaves it out, and the row loop reads it at index count.
        translator.SetRowidColumn();
    }
    const TTranslation translation = translator.TranslateQuery(*query);
    CheckNotMutating(translation);
    if (translation.PlanDisplay) {
        // The plan display is written to the session before the statement itself is prepared.
        WritePlanDisplay(session_, resolver_, *translation.PlanDisplay);
    }
    if (translation.ForUpdate) {
        // The tables are locked before the statement is prepared, so rows are read under the write
        // lock.
        LockTables(translation.LockedTables);
    }
    const TErrorContext context = ContextFor(&translation, "SELECT", session_.Schema());
    TSqliteStatement statement = Prepare(translation, context);
    BindVariables(statement, translation, binds);

    const int count = statement.ColumnCount() - (translation.RowidColumn ? 1 : 0);
    // The table columns behind the result columns, for LOB locators.
    std::vector<std::optional<TLobColumnRef>> origins;
    // Locked and Transaction travel with each origin into every LOB locator made from that column.
    for (int i = 0; i < count; ++i) {
        origins.push_back(ColumnOrigin(statement, i));
        if (origins.back()) {
            origins.back()->Locked = translation.ForUpdate;
            origins.back()->Transaction = session_.TransactionSerial();
        }
    }
    // A column without an origin gives a detached LOB that holds only its content. One with an
    // origin also carries the row's rowid and the session's LOB writer.
    auto makeLob = [&](TLobType type, std::string content, std::size_t column,
                       std::optional<int64_t> rowid) {
        if (!origins[column]) {
            return std::make_shared<TSandboxLob>(type, std::move(content));
        }
        TLobColumnRef ref = *origins[column];
        ref.Rowid = rowid;
        return std::make_shared<TSandboxLob>(type, std::move(content), std::move(ref),
                                             session_.LobWriter());
    };
    std::vector<std::optional<int64_t>> rowids;
    std::vector<TColumnPlan> plans(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TColumnPlan& plan = plans[static_cast<std::size_t>(i)];
        plan.Info.Name = statement.ColumnName(i);
        // A declared type that FromSqliteType recognises settles the column at once.
        if (const auto type = FromSqliteType(statement.DeclaredType(i))) {
            plan.Info.DataType = type->FieldType();
            plan.Info.Size = type->FieldSize();
            plan.Decided = true;
            continue;
        }
        // The hint is matched by heading, and the first translated column with the same heading
        // wins. Only a Date hint decides the type here; a String hint is kept to block the date
        // inference below.
        const auto hint = std::find_if(
            translation.Columns.begin(), translation.Columns.end(),
            [&](const TResultColumn& column) { return column.Heading == plan.Info.Name; });
        if (hint != translation.Columns.end()) {
            plan.Hint = hint->Hint;
            if (hint->Hint == TTypeHint::Date) {
                plan.Info.DataType = ftDate;
                plan.Decided = true;
            }
        }
    }
    std::vector<TOracleRow> rows;
    try {
        // The rowid is read first, because the LOB values made in this row need it.
        while (statement.Step()) {
            rowids.push_back(translation.RowidColumn
                                 ? std::optional<int64_t>(statement.Int64(count))
                                 : std::nullopt);
            TOracleRow row;
            row.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                switch (statement.ColumnType(i)) {
                    case SQLITE_NULL:
                        row.emplace_back();
                        break;
                    case SQLITE_INTEGER:
                        row.emplace_back(statement.Int64(i));
                        break;
                    case SQLITE_FLOAT:
                        // Floats pass through NumberValue, so binary noise does not reach the
                        // caller.
                        row.push_back(NumberValue(statement.Double(i)));
                        break;
                    case SQLITE_BLOB:
                        row.push_back(
                            TOracleValue(makeLob(ltBlob, statement.Blob(i),
                                                 static_cast<std::size_t>(i), rowids.back())));
                        break;
                    default:
                        // Text and any other storage class are read as text.
                        row.emplace_back(statement.Text(i));
                        break;
                }
            }
            rows.push_back(std::move(row));
        }
    } catch (const ESqliteError& error) {
        // Errors raised while stepping are mapped with the same context as prepare errors.
        throw MapSqliteError(error, context);
    }
    // Columns the statement does not type are typed by their values: dates
    // are texts in the stored date form, numbers are numbers.
    for (std::size_t c = 0; c < plans.size(); ++c) {
        TColumnPlan& plan = plans[c];
        if (plan.Decided) {
            continue;
        }
        // Example: the values 1, 2.5 and NULL give ftFloat. The values 1 and "ab" give ftString of
        // size 2. A column of only NULLs gives ftString of size 1.
        bool anyValue = false;
        bool allDates = true;
        bool allNumbers = true;
        bool allIntegers = true;
        int width = 0;
        for (const TOracleRow& row : rows) {
            const TOracleValue& value = row[c];
            if (value.IsNull()) {
                continue;
            }
            anyValue = true;
            if (value.IsText()) {
                const std::string& text = std::get<std::string>(value.Data());
                width = std::max(width, static_cast<int>(text.size()));
                allNumbers = false;
                allIntegers = false;
                // A text shorter than 19 characters, or one ParseStoredDate rejects, stops the
                // column from being a date column.
                allDates = allDates && text.size() >= 19 && ParseStoredDate(text).has_value();
            } else {
                allDates = false;
                allIntegers = allIntegers && value.IsInteger();
            }
        }
        if (anyValue && allDates && plan.Hint != TTypeHint::String) {
            plan.Info.DataType = ftDate;
        } else if (anyValue && allNumbers) {
            plan.Info.DataType = allIntegers ? ftInteger : ftFloat;
        } else {
            plan.Info.DataType = ftString;
            plan.Info.Size = std::max(width, 1);
        }
    }
    // Values as the columns' types give them.
    for (std::size_t c = 0; c < plans.size(); ++c) {
        const TFieldType type = plans[c].Info.DataType;
        // Only date and CLOB columns need their texts converted. ftClob comes only from a declared
        // type.
        if (type != ftDate && type != ftClob) {
            continue;
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            TOracleValue& value = rows[r][c];
            if (!value.IsText()) {
                continue;
            }
            const std::string& text = std::get<std::string>(value.Data());
            if (type == ftDate) {
                // A text that does not parse as a stored date stays text.
                if (const auto date = ParseStoredDate(text)) {
                    value = TOracleValue(ToOracleDate(*date));
                }
            } else {
                // Each CLOB is tied to the rowid of its own row, which is empty when no rowid
                // column was added.
                value = TOracleValue(makeLob(ltClob, text, c, rowids[r]));
            }
        }
    }
    std::vector<TColumnInfo> columns;
    columns.reserve(plans.size());
    for (TColumnPlan& plan : plans) {
        columns.push_back(std::move(plan.Info));
    }
    return std::make_unique<TSandboxCursor>(4, std::move(columns), std::move(rows));
}

namespace {

// Marks the session's connection as running a writing statement while it lives.
class TWritingGuard {
public:
    // The flag is cleared in the destructor, so it is reset even when the statement throws.
    explicit TWritingGuard(TSandboxConnection& connection) : connection_(connection) {
        connection_.SetWriting(true);
    }
    ~TWritingGuard() { connection_.SetWriting(false); }
    TWritingGuard(const TWritingGuard&) = delete;
    TWritingGuard& operator=(const TWritingGuard&) = delete;

private:
    TSandboxConnection& connection_;
};

}  // namespace

std::unique_ptr<TOracleCursor> TQueryRunner::RunSharedInsert(
    const std::vector<TToken>& tokens, const TStatementInfo& info,
    const std::vector<TOracleVariable>& binds, const std::string* textKey) {
    TStatementCache& cache = session_.Statements();
    // The key is built from the token shape and the schema, and Find also takes the catalog
    // generation. A catalog change therefore leads to a fresh entry.
    const std::string key = TStatementCache::ShapeKey(tokens, session_.Schema());
    TStatementCache::TEntry* entry = cache.Find(key, session_.CatalogGeneration());
    if (entry == nullptr) {
        TStatementCache::TEntry made;
        made.Generation = session_.CatalogGeneration();
        made.FunctionCode = info.FunctionCode;
        TTokenStream stream(tokens);
        TSqlParser parser(stream);
        auto insert = parser.ParseInsertStatement();
        // An INSERT that fires triggers runs row by row.
        if (TTriggeredDml(session_, resolver_, *this).HasTriggers(*insert->Target, "INSERT")) {
            cache.Add(key, std::move(made));
            return nullptr;
        }
        TSqlTranslator translator(resolver_, session_.Schema(), stream.Tokens());
        // Literals become parameters, so one prepared statement serves every INSERT of the same
        // shape.
        translator.SetLiteralParameters(true);
        made.Translation = translator.TranslateInsert(*insert);
        std::vector<TReferencedObject> via;
        made.Owner = resolver_.ResolveTable(insert->Target->Name, session_.Schema(), via).Owner;
        // Only the target table is read or written: no query in the statement.
        const bool query = std::any_of(tokens.begin(), tokens.end(),
                                       [](const TToken& token) { return token.Is("SELECT"); });
        // Sharing also requires that no INSERT ... SELECT form and no SELECT token appear, and
        // that every literal is covered by a parameter slot.
        made.Shared = !insert->Query && !query &&
                      TStatementCache::CoversAllLiterals(made.Translation, tokens);
        if (made.Shared) {
            made.Statement = std::make_unique<TSqliteStatement>(
                Prepare(made.Translation, ContextFor(&made.Translation, "INSERT", made.Owner)));
            // A statement that undoes itself on error needs no statement savepoint in RunShared.
            made.UndoesItself = UndoesItselfOnError(session_.Db(), made.Translation.Sql);
        }
        entry = &cache.Add(key, std::move(made));
        if (entry->Shared) {
            // Slots are computed on the stored entry, after Add has taken ownership of the
            // translation.
            entry->Slots = TStatementCache::LiteralSlots(entry->Translation);
        }
    }
    if (!entry->Shared) {
        return nullptr;
    }
    // textKey lets RunKnownShape later find this shape straight from the statement's text.
    if (textKey != nullptr) {
        cache.AddText(*textKey, key);
    }
    return RunShared(*entry, TStatementCache::LiteralTexts(tokens), binds);
}

std::unique_ptr<TOracleCursor> TQueryRunner::RunKnownShape(
    const TTextShape& shape, const std::vector<TOracleVariable>& binds) {
    // The entry is null when the text is unknown or the catalog generation has changed, and
    // nullptr then lets the caller take the full path.
    TStatementCache::TEntry* entry =
        session_.Statements().FindText(shape.Key, session_.CatalogGeneration());
    if (entry == nullptr) {
        return nullptr;
    }
    return RunShared(*entry, shape.Literals, binds);
}

std::unique_ptr<TOracleCursor> TQueryRunner::RunShared(
    TStatementCache::TEntry& entry, const std::vector<std::string_view>& literals,
    const std::vector<TOracleVariable>& binds) {
    CheckNotMutating(entry.Translation);
    TSqliteStatement& statement = *entry.Statement;
    try {
        // When the literals cannot be bound to the slots, the cached statement is reset and
        // nullptr tells the caller to run the statement the full way. Every exit below resets the
        // statement so that the next use finds it clean.
        if (!TStatementCache::BindLiterals(statement, entry.Slots, literals)) {
            statement.Reset();
            return nullptr;
        }
    } catch (...) {
        statement.Reset();
        throw;
    }
    TWritingGuard writing(session_.Connection());
    int64_t rows = 0;
    try {
        BindVariables(statement, entry.Translation, binds);
        // The owner's schema is selected before the run, so names in the cached SQL resolve as
        // they did when it was translated.
        session_.Connection().UseSchema(entry.Owner);
        session_.EnsureTransaction();
        if (!entry.UndoesItself) {
            session_.BeginStatementSavepoint();
        }
    } catch (...) {
        statement.Reset();
        throw;
    }
    try {
        try {
            statement.Run();
        } catch (const ESqliteError& error) {
            throw MapSqliteError(error, ContextFor(&entry.Translation, "INSERT", entry.Owner));
        }
        // The row count is read before Reset.
        rows = session_.Db().Changes();
        statement.Reset();
    } catch (...) {
        statement.Reset();
        if (!entry.UndoesItself) {
            // Rolling back to the statement savepoint undoes this statement alone and leaves the
            // transaction open.
            session_.RollbackStatementSavepoint();
        }
        throw;
    }
    if (!entry.UndoesItself) {
        session_.ReleaseStatementSavepoint();
    }
    return std::make_unique<TSandboxCursor>(entry.FunctionCode, rows);
}

std::unique_ptr<TOracleCursor> TQueryRunner::RunDml(const std::vector<TToken>& tokens,
                                                    const TStatementInfo& info,
                                                    const std::vector<TOracleVariable>& binds,
                                                    const std::string* textKey) {
    // The shared path returns nullptr for anything it does not run, and the statement then goes
    // through parsing below.
    if (tokens.front().Is("INSERT")) {
        if (auto cursor = RunSharedInsert(tokens, info, binds, textKey)) {
            return cursor;
        }
    }
    TTokenStream stream(tokens);
    TSqlParser parser(stream);
    TSqlTranslator translator(resolver_, session_.Schema(), stream.Tokens());
    std::vector<TTranslation> translations;
    std::string verb;
    std::string owner;
    const TToken& first = tokens.front();
    auto targetOwner = [&](const TTableRef& target) {
        std::vector<TReferencedObject> via;
        return resolver_.ResolveTable(target.Name, session_.Schema(), via).Owner;
    };
    TTriggeredDml triggered(session_, resolver_, *this);
    if (first.Is("INSERT")) {
        auto insert = parser.ParseInsertStatement();
        // Each Try* call returns a cursor only when TTriggeredDml ran the statement row by row for
        // triggers. A null result falls through to a plain translation.
        if (auto cursor = triggered.TryInsert(*insert, stream.Tokens(), binds, info.FunctionCode)) {
            return cursor;
        }
        verb = "INSERT";
        owner = targetOwner(*insert->Target);
        translations.push_back(translator.TranslateInsert(*insert));
    } else if (first.Is("UPDATE")) {
        auto update = parser.ParseUpdateStatement();
        if (auto cursor = triggered.TryUpdate(*update, stream.Tokens(), binds, info.FunctionCode)) {
            return cursor;
        }
        verb = "UPDATE";
        owner = targetOwner(*update->Target);
        translations.push_back(translator.TranslateUpdate(*update));
    } else if (first.Is("DELETE")) {
        auto remove = parser.ParseDeleteStatement();
        // A DELETE whose cascade would reach tables with triggers is refused before anything runs.
        triggered.RefuseCascadeIntoTriggers(*remove->Target);
        if (auto cursor = triggered.TryDelete(*remove, stream.Tokens(), binds, info.FunctionCode)) {
            return cursor;
        }
        verb = "DELETE";
        owner = targetOwner(*remove->Target);
        translations.push_back(translator.TranslateDelete(*remove));
    } else {
        auto merge = parser.ParseMergeStatement();
        if (triggered.HasTriggers(*merge->Target, "MERGE")) {
            throw NotSupported("MERGE into a table with triggers", merge->Target->Pos.Line,
                               merge->Target->Pos.Column);
        }
        verb = "MERGE";
        owner = targetOwner(*merge->Target);
        // A MERGE can yield several translations. All of them run under the one savepoint below,
        // and their changed-row counts are added together.
        translations = translator.TranslateMerge(*merge);
    }
    for (const TTranslation& translation : translations) {
        // Every translation is checked before any of them runs, so a mutating table refuses the
        // whole statement.
        CheckNotMutating(translation);
    }
    TWritingGuard writing(session_.Connection());
    // The transaction must be open before the statement savepoint is set inside it.
    session_.EnsureTransaction();
    TSqliteConnection& db = session_.Db();
    session_.BeginStatementSavepoint();
    int64_t rows = 0;
    for (const TTranslation& translation : translations) {
        const TErrorContext context = ContextFor(&translation, verb, owner);
        try {
            TSqliteStatement statement = Prepare(translation, context);
            BindVariables(statement, translation, binds);
            try {
                statement.Run();
            } catch (const ESqliteError& error) {
                throw MapSqliteError(error, context);
            }
            rows += db.Changes();
        } catch (...) {
            // The failed statement is undone on its own; the transaction stays.
            session_.RollbackStatementSavepoint();
            throw;
        }
    }
    // The savepoint is released only after all translations succeeded. A failure in any one of
    // them rolls back the rows of the earlier ones too.
    session_.ReleaseStatementSavepoint();
    return std::make_unique<TSandboxCursor>(info.FunctionCode, rows);
}

std::unique_ptr<TOracleCursor> TQueryRunner::RunLock(const std::vector<TToken>& tokens) {
    // LOCK TABLE [schema.]name [, ...] IN mode MODE [NOWAIT | WAIT n]
    TTokenStream stream(tokens);
    stream.Expect("LOCK", 900);
    stream.Expect("TABLE");
    std::set<std::string> tables;
    // Duplicate names collapse in the set. A name that does not resolve to a table raises
    // ORA-01031.
    do {
        const std::vector<TIdent> name = stream.ExpectQualifiedName(903);
        std::vector<TReferencedObject> via;
        const TResolvedTable table = resolver_.ResolveTable(name, session_.Schema(), via);
        if (table.Kind != TResolvedTable::TKind::Table) {
            throw OraError(1031, "insufficient privileges", name[0].Pos.Line, name[0].Pos.Column);
        }
        tables.insert(table.SqlName);
    } while (stream.AcceptSymbol(","));
    stream.Expect("IN");
    // The lock mode words are skipped, since every mode takes the same SQLite write lock.
    while (!stream.AtEnd() && !stream.IsWord("MODE")) {
        stream.Next();
    }
    stream.Expect("MODE");
    // NOWAIT, or WAIT followed by its number of seconds, is consumed and otherwise ignored.
    if (!stream.Accept("NOWAIT") && stream.Accept("WAIT")) {
        stream.Next();
    }
    stream.ExpectEnd();
    LockTables(tables);
    return std::make_unique<TSandboxCursor>(35, 0);
}

}  // namespace quillmark::sandbox
