/*
 * Table and index DDL for the sandbox: CREATE, ALTER, DROP, TRUNCATE and RENAME of tables, CREATE,
 * DROP and ALTER INDEX, and ANALYZE. Each keeps the catalog's model of a table (columns,
 * constraints, indexes) in step with the SQLite table holding its rows. The SQLite DDL is
 * generated from a TTableModel by CreateSql, IndexSql and the null-part key indexes. ALTER TABLE
 * edits a copy of the model clause by clause, then Rebuild copies the rows into a fresh table
 * built from that copy, so SQLite's constraint errors during the copy become Oracle's validation
 * errors. Defaults, checks and index keys are parsed as Oracle SQL and translated to SQLite SQL
 * first.
 */
#include "oracle/sandbox/ddl/TableDdl.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Scratch table that a rebuild fills before it replaces the old table; one left in the schema is
// dropped before each rebuild.
constexpr std::string_view kRebuildTable = "QM$REBUILD";
// Alias of the old table in the rebuild's INSERT ... SELECT; every entry of a plan's Sources is
// SQL over this alias, such as "QM$OLD" followed by a quoted column name.
constexpr std::string_view kOldRow = "\"QM$OLD\"";

// Exact, case-sensitive match on the stored name. The pointer points into the vector and goes
// stale once columns are added or erased.
TColumnDefinition* FindColumn(std::vector<TColumnDefinition>& columns, const std::string& name) {
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const TColumnDefinition& c) { return c.Name == name; });
    return found == columns.end() ? nullptr : &*found;
}

// Takes a first character that is an uppercase ASCII letter or a non-ASCII byte, then uppercase
// letters, digits, _, $, # or non-ASCII bytes. CREATE TABLE AS uses it to refuse an unaliased
// expression: a result column named "A+1" fails on '+', "TOTAL" passes, and a lowercase name fails
// too.
bool IsValidColumnName(const std::string& name) {
    if (name.empty() ||
        !((name[0] >= 'A' && name[0] <= 'Z') || static_cast<unsigned char>(name[0]) >= 0x80)) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '#' || static_cast<unsigned char>(c) >= 0x80;
    });
}

// Each name goes through QuoteIdentifier and the results are joined with ", "; an empty list gives
// an empty string.
std::string ColumnList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i > 0 ? ", " : "") + QuoteIdentifier(names[i]);
    }
    return text;
}

}  // namespace

// For owner.table the first part is the owner; a single name falls back to the session schema.
// Callers refuse names of three or more parts themselves.
std::string TTableDdl::OwnerOf(const std::vector<TIdent>& name) const {
    return name.size() > 1 ? name[0].Name : session_.Schema();
}

// The schema is named through the alias under which the connection attaches it, so the result can
// go straight into SQLite SQL.
std::string TTableDdl::SqlName(const std::string& owner, const std::string& table) {
    return session_.Connection().AttachSchema(owner) + "." + QuoteIdentifier(table);
}

// A three-part name, a missing object, or an object other than a TABLE in the object namespace (a
// view, for instance) all fail with ORA-00942 at the name's first part.
TObjectRecord TTableDdl::RequireTable(const std::vector<TIdent>& name) {
    if (name.size() > 2) {
        throw OraError(942, "table or view does not exist", name[0].Pos.Line, name[0].Pos.Column);
    }
    const auto object = session_.Catalog().FindObject(OwnerOf(name), name.back().Name, nsObject);
    if (!object || object->Type != "TABLE") {
        throw OraError(942, "table or view does not exist", name[0].Pos.Line, name[0].Pos.Column);
    }
    return *object;
}

// A copy of the catalog's rows: editing the model changes nothing until SetColumns,
// ReplaceConstraints or AddIndex write it back.
TTableDdl::TTableModel TTableDdl::Load(const TObjectRecord& table) {
    TTableModel model;
    model.Object = table;
    model.Columns = session_.Catalog().Columns(table.Id);
    model.Constraints = session_.Catalog().Constraints(table.Id);
    model.Indexes = session_.Catalog().Indexes(table.Id);
    return model;
}

// The whole text must parse as one condition or one expression (ExpectEnd), and it is translated
// with names resolved for owner. Bind variables fail with ORA-01027. Nothing is run, so a caller
// that drops the result uses this purely as a compile check.
std::string TTableDdl::TranslateExpression(const std::string& text, const std::string& owner,
                                           bool condition) {
    TTokenStream stream(Tokenize(text));
    TSqlParser parser(stream);
    TExprPtr expr = condition ? parser.ParseCondition() : parser.ParseExpression();
    stream.ExpectEnd();
    TSqlTranslator translator(resolver_, owner, stream.Tokens());
    const TTranslation translation = translator.TranslateStandaloneExpression(*expr);
    if (!translation.Binds.empty()) {
        throw OraError(1027, "bind variables not allowed for data definition operations");
    }
    return translation.Sql;
}

// Writes the quoted name and the SQLite type, then a collation for CHAR, NCHAR and date-time
// columns, then NOT NULL. A default is translated and wrapped in QM_COLUMN_VALUE together with a
// literal describing the column, the same wrapping AddColumn and ModifyColumn use for the values
// they copy.
std::string TTableDdl::ColumnSql(const TTableModel& model, const TColumnDefinition& column) {
    std::string sql = QuoteIdentifier(column.Name) + " " + column.Type.SqliteType();
    if (column.Type.Kind == TOracleTypeKind::Char || column.Type.Kind == TOracleTypeKind::NChar) {
        // Compared as Oracle compares CHAR values: trailing blanks do not count.
        sql += " COLLATE " + std::string(kBlankPaddedCollation);
    } else if (column.Type.IsDateTime()) {
        sql += " COLLATE " + std::string(kDateCollation);
    }
    if (!column.Nullable) {
        sql += " NOT NULL";
    }
    // An identity column's DefaultText is the sequence's NEXTVAL text set in CreateTable, so it is
    // translated here like any other default.
    if (!column.DefaultText.empty()) {
        sql += " DEFAULT (QM_COLUMN_VALUE(" +
               TranslateExpression(column.DefaultText, model.Object.Owner, false) + ", " +
               QuoteLiteral(ColumnValueDescriptor(model.Object.Owner, model.Object.Name, column)) +
               "))";
    }
    return sql;
}

// Columns are written in model order, then each enabled constraint is written as a named table
// constraint. A disabled constraint exists only in the catalog, so SQLite does not enforce it
// until a rebuild enables it.
std::string TTableDdl::CreateSql(const std::string& sqlName, const TTableModel& model) {
    std::string sql = "CREATE TABLE " + sqlName + " (";
    for (std::size_t i = 0; i < model.Columns.size(); ++i) {
        sql += (i > 0 ? ", " : "") + ColumnSql(model, model.Columns[i]);
    }
    for (const TConstraintRecord& constraint : model.Constraints) {
        if (constraint.Disabled) {
            continue;
        }
        sql += ", CONSTRAINT " + QuoteIdentifier(constraint.Name) + " ";
        if (constraint.Type == "P") {
            sql += "PRIMARY KEY (" + ColumnList(constraint.Columns) + ")";
        } else if (constraint.Type == "U") {
            sql += "UNIQUE (" + ColumnList(constraint.Columns) + ")";
        } else if (constraint.Type == "C") {
            sql += "CHECK (" +
                   TranslateExpression(constraint.SearchCondition, model.Object.Owner, true) + ")";
        } else if (constraint.Type == "R") {
            // The referenced key: of this table itself or of another.
            std::optional<TConstraintRecord> key;
            std::string table = model.Object.Name;
            // Searching the model first lets a foreign key reference the table's own key, or a key
            // added earlier in the same statement that the catalog does not hold yet.
            for (const TConstraintRecord& own : model.Constraints) {
                if (own.Owner == constraint.ReferencedOwner &&
                    own.Name == constraint.ReferencedConstraint) {
                    key = own;
                }
            }
            if (!key) {
                // Otherwise the key comes from the catalog, and the name of its table fills
                // REFERENCES. That name is left unqualified, as SQLite requires the parent of a
                // foreign key to be in the same schema.
                key = session_.Catalog().FindConstraint(constraint.ReferencedOwner,
                                                        constraint.ReferencedConstraint);
                if (!key) {
                    continue;
                }
                const int64_t tableId = session_.Catalog().ConstraintTable(
                    constraint.ReferencedOwner, constraint.ReferencedConstraint);
                table = session_.Catalog().ObjectById(tableId)->Name;
            }
            sql += "FOREIGN KEY (" + ColumnList(constraint.Columns) + ") REFERENCES " +
                   QuoteIdentifier(table) + " (" + ColumnList(key->Columns) + ")";
            // NO ACTION is SQLite's default behaviour, so only another rule, such as CASCADE or
            // SET NULL, is written out.
            if (!constraint.DeleteRule.empty() && constraint.DeleteRule != "NO ACTION") {
                sql += " ON DELETE " + constraint.DeleteRule;
            }
        }
    }
    return sql + ")";
}

// The index name is qualified with the attached schema but the table is not, as SQLite's CREATE
// INDEX requires. Each stored key text is translated again, so a column name and an expression are
// handled alike; a key (A, descending) gives the translation of A followed by DESC.
std::string TTableDdl::IndexSql(const TTableModel& model, const TIndexRecord& index) {
    std::string sql = std::string(index.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      session_.Connection().AttachSchema(model.Object.Owner) + "." +
                      QuoteIdentifier(index.Name) + " ON " + QuoteIdentifier(model.Object.Name) +
                      " (";
    for (std::size_t i = 0; i < index.Columns.size(); ++i) {
        const auto& [expression, descending] = index.Columns[i];
        sql += (i > 0 ? ", " : "") + TranslateExpression(expression, model.Object.Owner, false) +
               (descending ? " DESC" : "");
    }
    return sql + ")";
}

namespace {

// SQLite's UNIQUE takes every row with a NULL in its key as distinct;
// Oracle refuses two rows whose non-null parts are equal and whose other
// parts are all NULL ((1, NULL) twice), and keeps no key for a row with
// every part NULL. Beside the UNIQUE (which holds the rows without a NULL
// part), an index over each part and whether it is NULL, of the rows with
// some but not all parts NULL, holds those. Nothing for a single column or
// a disabled constraint.
std::string NullPartKeySql(const std::string& schema, const std::string& table,
                           const TConstraintRecord& constraint) {
    // Only enabled unique constraints of two or more columns need it; primary key columns are NOT
    // NULL. For UNIQUE (A, B) the index covers ifnull(A,0), A IS NULL, ifnull(B,0), B IS NULL over
    // rows with some but not all parts NULL. Two rows (1, NULL) both give the key (1,0,0,1) and
    // the second is refused, while (NULL, NULL) stays out of the index.
    if (constraint.Type != "U" || constraint.Disabled || constraint.Columns.size() < 2) {
        return {};
    }
    std::string parts;
    std::string someNull;
    std::string someValue;
    for (const std::string& column : constraint.Columns) {
        const std::string name = QuoteIdentifier(column);
        // The IS NULL flag keeps a NULL apart from a real 0 that ifnull maps it to: (0, NULL)
        // gives (0,0,0,1) and (NULL, 0) gives (0,1,0,0), so they are different keys.
        parts += (parts.empty() ? "" : ", ") + ("ifnull(" + name + ", 0), " + name + " IS NULL");
        someNull += (someNull.empty() ? "" : " OR ") + name + " IS NULL";
        someValue += (someValue.empty() ? "" : " OR ") + name + " IS NOT NULL";
    }
    return "CREATE UNIQUE INDEX " + schema + "." +
           QuoteIdentifier(std::string(kNullPartKeyPrefix) + constraint.Name) + " ON " +
           QuoteIdentifier(table) + " (" + parts + ") WHERE (" + someNull + ") AND (" + someValue +
           ")";
}

}  // namespace

namespace {

// NUMBER without a precision holds any number of digits at any scale;
// NUMBER(p) and INTEGER have scale 0, NUMBER(*,s) 38 digits.
bool DecreasesPrecisionOrScale(const TOracleType& from, const TOracleType& to) {
    // With no precision, the precision is 38 if a scale is set and unbounded (1000) if not; a
    // precision of 0 or less counts as 38. With no scale, the scale is 0 if a precision is set and
    // unbounded otherwise. So NUMBER(10,2) to NUMBER(8,2) decreases (8 < 10), NUMBER to NUMBER(10)
    // decreases (10 < 1000), and NUMBER(5) to NUMBER(10,2) does not (10 >= 5, 2 >= 0).
    constexpr int kAnyPrecision = 1000;
    constexpr int kAnyScale = 1000;
    auto precision = [](const TOracleType& type) {
        if (!type.Precision) {
            return type.Scale ? 38 : kAnyPrecision;
        }
        return *type.Precision > 0 ? *type.Precision : 38;
    };
    auto scale = [](const TOracleType& type) {
        return type.Scale ? *type.Scale : (type.Precision ? 0 : kAnyScale);
    };
    return precision(to) < precision(from) || scale(to) < scale(from);
}

}  // namespace

// Must run after the SQLite table exists under its final name. A UNIQUE failure while building an
// index means the stored rows already hold such a duplicate, reported as ORA-02299 for that
// constraint; any other SQLite error is rethrown unchanged.
void TTableDdl::CreateNullPartKeys(const TTableModel& model) {
    const std::string schema = session_.Connection().AttachSchema(model.Object.Owner);
    for (const TConstraintRecord& constraint : model.Constraints) {
        const std::string sql = NullPartKeySql(schema, model.Object.Name, constraint);
        if (sql.empty()) {
            continue;
        }
        try {
            session_.Db().Exec(sql);
        } catch (const ESqliteError& error) {
            if (error.ExtendedCode() != SQLITE_CONSTRAINT_UNIQUE) {
                throw;
            }
            throw OraError(2299, "cannot validate (" + model.Object.Owner + "." + constraint.Name +
                                     ") - duplicate keys found");
        }
    }
}

// Checks the clause against model, the table as it stands so far in the statement, so each clause
// sees what earlier ones added. A clause without a name gets a catalog-made name and is marked
// Generated. A given name fails with ORA-02264 if the owner already has a constraint of that name
// in the catalog or in the model.
TConstraintRecord TTableDdl::MakeConstraint(const TConstraintClause& clause, TTableModel& model) {
    TSandboxCatalog& catalog = session_.Catalog();
    TConstraintRecord constraint;
    constraint.Owner = model.Object.Owner;
    constraint.Type = std::string(1, clause.Type);
    constraint.Disabled = clause.Disabled;
    if (clause.Name.empty()) {
        constraint.Name = catalog.NewConstraintName();
        constraint.Generated = true;
    } else {
        constraint.Name = clause.Name;
        const bool taken =
            catalog.FindConstraint(constraint.Owner, clause.Name).has_value() ||
            std::any_of(model.Constraints.begin(), model.Constraints.end(),
                        [&](const TConstraintRecord& c) { return c.Name == clause.Name; });
        if (taken) {
            throw OraError(2264, "name already used by an existing constraint", clause.Pos.Line,
                           clause.Pos.Column);
        }
    }
    // Each listed column must already be in the model. CREATE TABLE adds every column before it
    // makes any constraint, so a table constraint may name a column declared after it.
    for (const TIdent& column : clause.Columns) {
        if (FindColumn(model.Columns, column.Name) == nullptr) {
            throw OraError(904, QuotedName(column.Name) + ": invalid identifier", column.Pos.Line,
                           column.Pos.Column);
        }
        constraint.Columns.push_back(column.Name);
    }
    // Keys clash only on an identical column list in the same order, since the vectors compare
    // element by element: UNIQUE (A, B) beside a primary key (B, A) is allowed.
    if (clause.Type == 'P' || clause.Type == 'U') {
        for (const TConstraintRecord& other : model.Constraints) {
            if (clause.Type == 'P' && other.Type == "P") {
                throw OraError(2260, "table can have only one primary key", clause.Pos.Line,
                               clause.Pos.Column);
            }
            if ((other.Type == "P" || other.Type == "U") && other.Columns == constraint.Columns) {
                throw OraError(2261, "such unique or primary key already exists in the table",
                               clause.Pos.Line, clause.Pos.Column);
            }
        }
        // Primary key columns become NOT NULL in the model, so CreateSql and any later rebuild
        // write NOT NULL for them.
        if (clause.Type == 'P') {
            for (const std::string& column : constraint.Columns) {
                FindColumn(model.Columns, column)->Nullable = false;
            }
        }
    } else if (clause.Type == 'C') {
        constraint.SearchCondition = clause.Condition;
        // The condition must compile against the table's columns.
        TranslateExpression(clause.Condition, model.Object.Owner, true);
    } else if (clause.Type == 'R') {
        // Only keys in the table's own schema can be referenced. A self-reference uses the model
        // being built, so it sees keys declared earlier in the statement; any other table is
        // loaded from the catalog and must be a TABLE.
        const std::string referencedOwner =
            clause.ReferencedTable.size() > 1 ? clause.ReferencedTable[0].Name : model.Object.Owner;
        const std::string referencedName = clause.ReferencedTable.back().Name;
        if (referencedOwner != model.Object.Owner) {
            throw OraError(3001,
                           "unimplemented feature: a foreign key to another schema is not "
                           "supported by the sandbox",
                           clause.Pos.Line, clause.Pos.Column);
        }
        TTableModel referenced;
        if (referencedName == model.Object.Name) {
            referenced = model;
        } else {
            referenced = Load(RequireTable(clause.ReferencedTable));
        }
        std::vector<std::string> keyColumns;
        for (const TIdent& column : clause.ReferencedColumns) {
            keyColumns.push_back(column.Name);
        }
        const TConstraintRecord* key = nullptr;
        // With no column list the primary key is chosen; with a list, a P or U key whose columns
        // equal it in order.
        for (const TConstraintRecord& candidate : referenced.Constraints) {
            if (keyColumns.empty() ? candidate.Type == "P"
                                   : ((candidate.Type == "P" || candidate.Type == "U") &&
                                      candidate.Columns == keyColumns)) {
                key = &candidate;
            }
        }
        if (key == nullptr) {
            if (keyColumns.empty()) {
                throw OraError(2268, "referenced table does not have a primary key",
                               clause.Pos.Line, clause.Pos.Column);
            }
            throw OraError(2270, "no matching unique or primary key for this column-list",
                           clause.Pos.Line, clause.Pos.Column);
        }
        // Catches FOREIGN KEY (A) REFERENCES T when T's primary key is (X, Y), and also REFERENCES
        // T (X, Y) when X, Y is a unique key: 2 columns against 1 gives ORA-02256.
        if (key->Columns.size() != constraint.Columns.size()) {
            throw OraError(2256, "number of referencing columns must match referenced columns",
                           clause.Pos.Line, clause.Pos.Column);
        }
        // The record keeps the key's owner and name, not its columns; CreateSql looks the key up
        // again to write REFERENCES.
        constraint.ReferencedOwner = key->Owner;
        constraint.ReferencedConstraint = key->Name;
        constraint.DeleteRule = clause.DeleteRule.empty() ? "NO ACTION" : clause.DeleteRule;
    }
    return constraint;
}

// A duplicate name fails with ORA-00957. An identity column or an inline NOT NULL ('N') makes the
// column not nullable. Other inline constraints are left to the caller: CREATE TABLE collects them
// and AddColumn adds them. The default is kept as written and is translated only when SQL is
// built.
void TTableDdl::AddColumnClause(TTableModel& model, const TColumnClause& clause) {
    if (FindColumn(model.Columns, clause.Name.Name) != nullptr) {
        throw OraError(957, "duplicate column name", clause.Name.Pos.Line, clause.Name.Pos.Column);
    }
    TColumnDefinition column;
    column.Name = clause.Name.Name;
    column.Type = clause.Type;
    column.DefaultText = clause.Default.value_or("");
    column.Identity = clause.Identity;
    if (!clause.Identity.empty()) {
        column.Nullable = false;
    }
    for (const TConstraintClause& constraint : clause.Constraints) {
        if (constraint.Type == 'N') {
            column.Nullable = false;
        }
    }
    model.Columns.push_back(std::move(column));
}

// ---- CREATE TABLE ----

void TTableDdl::CreateTable(TTokenStream& tokens) {
    // CREATE GLOBAL or PRIVATE TEMPORARY TABLE is refused before TABLE is expected.
    if (tokens.IsWord("GLOBAL") || tokens.IsWord("PRIVATE")) {
        throw NotSupportedAt("temporary tables", tokens.Peek());
    }
    tokens.Expect("TABLE");
    TSandboxCatalog& catalog = session_.Catalog();
    TDdlParser parser(tokens, text_);
    // A name of three or more parts, such as a.b.c, fails with ORA-00903.
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    if (name.size() > 2) {
        throw OraError(903, "invalid table name", name[0].Pos.Line, name[0].Pos.Column);
    }
    TTableModel model;
    // The id stays 0 until the catalog assigns one further down; constraints are made before that
    // point and do not use it.
    model.Object = TObjectRecord{0, OwnerOf(name), name.back().Name, "TABLE", "VALID"};
    if (!catalog.FindUser(model.Object.Owner)) {
        throw OraError(1918, "user '" + model.Object.Owner + "' does not exist", name[0].Pos.Line,
                       name[0].Pos.Column);
    }
    if (catalog.FindObject(model.Object.Owner, model.Object.Name, nsObject)) {
        throw OraError(955, "name is already used by an existing object", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    std::vector<TConstraintClause> constraints;
    std::vector<TColumnClause> identities;
    std::vector<TIdent> selectNames;
    if (tokens.AcceptSymbol("(")) {
        // A name followed by ',' or ')' opens a list of names for CREATE TABLE t (A, B) AS SELECT
        // ...; a column definition has a type after its name, as in (A NUMBER).
        if (tokens.PeekIsIdentifier() && (tokens.IsSymbol(",", 1) || tokens.IsSymbol(")", 1))) {
            do {
                selectNames.push_back(tokens.ExpectIdentifier());
            } while (tokens.AcceptSymbol(","));
        } else {
            do {
                if (parser.AtTableConstraint()) {
                    constraints.push_back(parser.ParseTableConstraint());
                } else {
                    const TColumnClause column = parser.ParseColumn(true);
                    AddColumnClause(model, column);
                    if (!column.Identity.empty()) {
                        if (!identities.empty()) {
                            throw OraError(30669, "table can have only one identity column",
                                           column.Name.Pos.Line, column.Name.Pos.Column);
                        }
                        identities.push_back(column);
                    }
                    // 'N' and 'O' only set the column's nullability, so they are not kept. The
                    // other inline constraints are collected and made with the table constraints
                    // once every column is known.
                    for (const TConstraintClause& constraint : column.Constraints) {
                        if (constraint.Type != 'N' && constraint.Type != 'O') {
                            constraints.push_back(constraint);
                        }
                    }
                }
            } while (tokens.AcceptSymbol(","));
        }
        tokens.ExpectSymbol(")");
    }
    // Storage and similar physical clauses are skipped, stopping at AS.
    parser.SkipPhysicalAttributes({"AS"});
    std::string selectSql;
    if (tokens.Accept("AS")) {
        // Column definitions cannot come with a query (ORA-01773). A plain name list is allowed
        // because it filled selectNames, not Columns.
        if (!model.Columns.empty()) {
            throw OraError(1773, "may not specify column datatypes in this CREATE TABLE",
                           name.back().Pos.Line, name.back().Pos.Column);
        }
        TSqlParser queryParser(tokens);
        TQueryPtr query = queryParser.ParseQuery();
        tokens.ExpectEnd();
        TSqlTranslator translator(resolver_, session_.Schema(), tokens.Tokens());
        const TTranslation translation = translator.TranslateQuery(*query);
        if (!translation.Binds.empty()) {
            throw OraError(1027, "bind variables not allowed for data definition operations");
        }
        selectSql = translation.Sql;
        // Preparing the translated query without stepping it gives the result's column count,
        // names and declared types.
        TSqliteStatement probe = session_.Db().Prepare(selectSql);
        const int count = probe.ColumnCount();
        if (!selectNames.empty() && static_cast<int>(selectNames.size()) != count) {
            throw OraError(1730, "invalid number of column names specified");
        }
        // One pass over the query yields five aggregates per result column: the non-null count,
        // the count of integer or real values, the count of text values matching the date-time
        // GLOB shape, the longest text length, and the integer count. Column i's values sit at i*5
        // onward.
        std::string statistics = "SELECT ";
        for (int i = 0; i < count; ++i) {
            const std::string column = "\"QM$S\"." + QuoteIdentifier(probe.ColumnName(i));
            statistics += (i > 0 ? ", " : "") + std::string("count(") + column + "), sum(typeof(" +
                          column + ") IN ('integer', 'real')), sum(typeof(" + column +
                          ") = 'text' AND " + column +
                          " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                          "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]*'), max(length(CAST(" +
                          column + " AS TEXT))), sum(typeof(" + column + ") = 'integer')";
        }
        statistics += " FROM (" + selectSql + ") AS \"QM$S\"";
        TSqliteStatement values = session_.Db().Prepare(statistics);
        // A query of aggregates only always returns one row, even over no rows, where the counts
        // are 0.
        values.Step();
        for (int i = 0; i < count; ++i) {
            TColumnDefinition column;
            column.Name = selectNames.empty() ? probe.ColumnName(i)
                                              : selectNames[static_cast<std::size_t>(i)].Name;
            // Names from the list are taken as given. A name SQLite made from an expression must
            // still pass IsValidColumnName, or ORA-00998 asks for an alias.
            if (selectNames.empty() && !IsValidColumnName(column.Name)) {
                throw OraError(998, "must name this expression with a column alias");
            }
            if (FindColumn(model.Columns, column.Name) != nullptr) {
                throw OraError(957, "duplicate column name");
            }
            // A column taken from a table keeps the Oracle type its declared SQLite type maps back
            // to. An expression has no declared type, so its type is inferred from its values.
            if (const auto declared = FromSqliteType(probe.DeclaredType(i))) {
                column.Type = *declared;
            } else {
                const int64_t nonNull = values.Int64(i * 5);
                const int64_t numbers = values.Int64(i * 5 + 1);
                const int64_t dates = values.Int64(i * 5 + 2);
                const int64_t width = values.Int64(i * 5 + 3);
                // With no non-null values there is nothing to infer from: ORA-01723. Values 1 and
                // 2.5 are all numbers, giving NUMBER. If all values have the date shape the type
                // is DATE. Otherwise it is VARCHAR2 of the longest text clamped to 1..4000: 12
                // characters give VARCHAR2(12), 5000 give 4000. A mix of numbers and text ends up
                // as VARCHAR2.
                if (nonNull == 0) {
                    throw OraError(1723, "zero-length columns are not allowed");
                }
                if (numbers == nonNull) {
                    column.Type.Kind = TOracleTypeKind::Number;
                } else if (dates == nonNull) {
                    column.Type.Kind = TOracleTypeKind::Date;
                } else {
                    column.Type.Kind = TOracleTypeKind::Varchar2;
                    column.Type.Length = static_cast<int>(std::clamp<int64_t>(width, 1, 4000));
                }
            }
            model.Columns.push_back(std::move(column));
        }
    }
    tokens.ExpectEnd();
    // Neither column definitions nor a query: the statement fails with the parse error 906.
    if (model.Columns.empty()) {
        tokens.Fail(906, ParseErrorText(906));
    }
    if (model.Columns.size() > 1000) {
        throw OraError(1792, "maximum number of columns in a table or view is 1000");
    }
    // Made in declaration order, each against the model holding all columns and the constraints
    // made before it.
    for (const TConstraintClause& clause : constraints) {
        model.Constraints.push_back(MakeConstraint(clause, model));
    }
    model.Object.Id = catalog.AddObject(model.Object.Owner, model.Object.Name, "TABLE", "VALID");
    catalog.AddTable(model.Object.Id);
    // An identity column takes its values from a sequence of its own, as
    // Oracle's ISEQ$$_ sequences.
    for (const TColumnClause& clause : identities) {
        TSequenceRecord sequence = clause.IdentitySequence;
        CompleteSequence(sequence, clause.IdentityStart, clause.IdentityMinSet,
                         clause.IdentityMaxSet);
        // The name comes from the table's id, so a table has at most one such sequence;
        // DropTableObject finds it by the same name. The column's default becomes
        // owner.ISEQ$$_id.NEXTVAL, which ColumnSql translates like any default.
        const std::string name = "ISEQ$$_" + std::to_string(model.Object.Id);
        catalog.SetSequence(catalog.AddObject(model.Object.Owner, name, "SEQUENCE", "VALID"),
                            sequence);
        TColumnDefinition* column = FindColumn(model.Columns, clause.Name.Name);
        column->DefaultText =
            QuoteIdentifier(model.Object.Owner) + "." + QuoteIdentifier(name) + ".NEXTVAL";
    }
    catalog.SetColumns(model.Object.Id, model.Columns);
    for (const TConstraintRecord& constraint : model.Constraints) {
        catalog.AddConstraint(model.Object.Id, constraint);
    }
    // The SQLite table is created after the catalog rows, and the null-part keys only once the
    // table exists. A query's rows are copied after that, so a duplicate in them fails on a key
    // and is mapped as an INSERT error.
    const std::string sqlName = SqlName(model.Object.Owner, model.Object.Name);
    session_.Db().Exec(CreateSql(sqlName, model));
    CreateNullPartKeys(model);
    if (!selectSql.empty()) {
        std::vector<std::string> names;
        for (const TColumnDefinition& column : model.Columns) {
            names.push_back(column.Name);
        }
        try {
            // Columns were made in the query's result order, so the explicit list lines up with
            // SELECT *.
            session_.Db().Exec("INSERT INTO " + sqlName + " (" + ColumnList(names) +
                               ") SELECT * FROM (" + selectSql + ")");
        } catch (const ESqliteError& error) {
            TErrorContext context;
            context.Verb = "INSERT";
            context.Owner = model.Object.Owner;
            throw MapSqliteError(error, context);
        }
    }
}

// ---- Rebuild ----

void TTableDdl::Rebuild(const TTableModel& old, const TTableModel& updated,
                        const std::map<std::string, std::string>& sources) {
    // Every structural change reaches SQLite here. The scratch table is made from updated, each
    // row is copied using sources (column name to SQL over the old row, NULL when absent), the old
    // table is dropped and the scratch table renamed. Then indexes and null-part keys are rebuilt,
    // foreign keys checked, and updated written to the catalog. Rows pass through the new
    // constraints during the copy, so a violation fails before the old table is touched.
    TSqliteConnection& db = session_.Db();
    const std::string owner = old.Object.Owner;
    const std::string alias = session_.Connection().AttachSchema(owner);
    const std::string oldSql = alias + "." + QuoteIdentifier(old.Object.Name);
    const std::string newSql = alias + "." + QuoteIdentifier(kRebuildTable);
    // A scratch table left behind by a failed rebuild would make the CREATE below fail.
    db.Exec("DROP TABLE IF EXISTS " + newSql);
    db.Exec(CreateSql(newSql, updated));
    std::vector<std::string> names;
    std::string values;
    for (const TColumnDefinition& column : updated.Columns) {
        const auto source = sources.find(column.Name);
        names.push_back(column.Name);
        values += (values.empty() ? "" : ", ") +
                  (source == sources.end() ? std::string("NULL") : source->second);
    }
    try {
        db.Exec("INSERT INTO " + newSql + " (" + ColumnList(names) + ") SELECT " + values +
                " FROM " + oldSql + " AS " + std::string(kOldRow));
    } catch (const ESqliteError& error) {
        const int extended = error.ExtendedCode();
        const std::string detail = error.what();
        // SQLite's message names the table and column at fault. This picks the first constraint of
        // the given types whose first column occurs in the message. A constraint with no columns
        // is searched for by the byte \x01 rather than by an empty string, which every message
        // contains.
        auto constraintFor = [&](const char* type) -> const TConstraintRecord* {
            for (const TConstraintRecord& c : updated.Constraints) {
                if (c.Type.find_first_of(type) != std::string::npos &&
                    detail.find(c.Columns.empty() ? std::string("\x01") : c.Columns.front()) !=
                        std::string::npos) {
                    return &c;
                }
            }
            return nullptr;
        };
        // With no matching constraint the name is reported as '?'. A primary key gives ORA-02437,
        // a unique key ORA-02299.
        if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) {
            const TConstraintRecord* c = constraintFor("PU");
            const std::string name = c != nullptr ? c->Name : std::string("?");
            if (c != nullptr && c->Type == "P") {
                throw OraError(
                    2437, "cannot validate (" + owner + "." + name + ") - primary key violated");
            }
            throw OraError(2299,
                           "cannot validate (" + owner + "." + name + ") - duplicate keys found");
        }
        if (extended == SQLITE_CONSTRAINT_CHECK) {
            // The text after ": " in SQLite's CHECK message is used as the constraint name;
            // without it the name is '?'.
            const std::size_t colon = detail.find(": ");
            throw OraError(2293, "cannot validate (" + owner + "." +
                                     (colon == std::string::npos ? std::string("?")
                                                                 : detail.substr(colon + 2)) +
                                     ") - check constraint violated");
        }
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            throw OraError(2296, "cannot enable (" + owner + ".) - null values found");
        }
        TErrorContext context;
        context.Owner = owner;
        throw MapSqliteError(error, context);
    }
    // The old table is dropped only after the copy succeeds. A failed copy leaves the old table
    // and its rows in place, and the scratch table is dropped by the next rebuild.
    db.Exec("DROP TABLE " + oldSql);
    db.Exec("ALTER TABLE " + newSql + " RENAME TO " + QuoteIdentifier(updated.Object.Name));
    // Dropping the old table took its SQLite indexes with it, so every index of the updated model,
    // with any renamed columns, is made again.
    for (const TIndexRecord& index : updated.Indexes) {
        db.Exec(IndexSql(updated, index));
    }
    CreateNullPartKeys(updated);
    // foreign_key_check covers every foreign key of the table at once. The first enabled foreign
    // key to find a bad row is the one named in the error, even if another key caused it.
    for (const TConstraintRecord& constraint : updated.Constraints) {
        if (constraint.Type == "R" && !constraint.Disabled) {
            CheckForeignKeys(owner, updated.Object.Name, constraint.Name);
        }
    }
    TSandboxCatalog& catalog = session_.Catalog();
    catalog.SetColumns(old.Object.Id, updated.Columns);
    catalog.ReplaceConstraints(old.Object.Id, updated.Constraints);
    // Catalog indexes missing from the updated model, such as ones whose column was dropped, are
    // removed from the catalog.
    for (const TIndexRecord& index : old.Indexes) {
        const bool kept = std::any_of(updated.Indexes.begin(), updated.Indexes.end(),
                                      [&](const TIndexRecord& i) { return i.Id == index.Id; });
        if (!kept) {
            catalog.DropIndex(index.Id);
        }
    }
    for (const TIndexRecord& index : updated.Indexes) {
        catalog.AddIndex(index, index.Name);
    }
}

void TTableDdl::CheckForeignKeys(const std::string& owner, const std::string& table,
                                 const std::string& constraintName) {
    TSqliteStatement check =
        session_.Db().Prepare("PRAGMA " + session_.Connection().AttachSchema(owner) +
                              ".foreign_key_check(" + QuoteLiteral(table) + ")");
    if (check.Step()) {
        throw OraError(
            2298, "cannot validate (" + owner + "." + constraintName + ") - parent keys not found");
    }
}

// ---- ALTER TABLE ----

// What one ALTER TABLE statement changes: its clauses, one after the other,
// change the table's model; the SQLite table is rebuilt from it once, at
// the end.
struct TTableDdl::TAlterPlan {
    // The table as found when the statement began; RENAME COLUMN keeps using its old name for
    // comments.
    TObjectRecord Table;
    // Names the SQLite table as it stands, so HasRows sees the rows as they were before any clause
    // of this statement.
    std::string SqlName;
    // Loaded once. Updated starts as a copy of it, and each clause edits Updated in place.
    TTableModel Old;
    TTableModel Updated;
    // The SQL over the old row that fills each column of the rebuilt table.
    std::map<std::string, std::string> Sources;
    // The columns changed, renamed or dropped: what depends on them becomes invalid.
    std::set<std::string> ChangedColumns;
    // Set by each clause that changes columns or constraints. ENABLE ALL TRIGGERS, TABLE LOCK, ROW
    // MOVEMENT and MOVE leave it false.
    bool Rebuild = false;
};

namespace {

TColumnDefinition& RequireColumn(std::vector<TColumnDefinition>& columns, const TIdent& column) {
    // The reference points into the vector and goes stale once columns are added or erased.
    TColumnDefinition* found = FindColumn(columns, column.Name);
    if (found == nullptr) {
        throw OraError(904, QuotedName(column.Name) + ": invalid identifier", column.Pos.Line,
                       column.Pos.Column);
    }
    return *found;
}

// The name of the table's primary key; empty when it has none.
std::string PrimaryKeyName(const std::vector<TConstraintRecord>& constraints) {
    // An empty result matches no constraint, so MODIFY, ENABLE, DISABLE or DROP PRIMARY KEY on a
    // table without one gets that clause's "no such constraint" error.
    std::string name;
    for (const TConstraintRecord& c : constraints) {
        if (c.Type == "P") {
            name = c.Name;
        }
    }
    return name;
}

// Enables or disables the constraint of that name; false when there is none.
bool SetConstraintDisabled(std::vector<TConstraintRecord>& constraints, const std::string& name,
                           bool disable) {
    // Changes every constraint with that name, not just the first.
    bool found = false;
    for (TConstraintRecord& c : constraints) {
        if (c.Name == name) {
            c.Disabled = disable;
            found = true;
        }
    }
    return found;
}

}  // namespace

// Clauses are parsed one after another; each edits the plan and nothing reaches SQLite until the
// loop ends. RENAME TO must be the last clause and is applied at once, so the function returns
// there. Afterwards the table is rebuilt once, dependants of changed columns are invalidated and
// the table is touched.
void TTableDdl::AlterTable(TTokenStream& tokens) {
    TDdlParser parser(tokens, text_);
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    TAlterPlan plan;
    plan.Table = RequireTable(name);
    plan.Old = Load(plan.Table);
    plan.Updated = plan.Old;
    plan.SqlName = SqlName(plan.Table.Owner, plan.Table.Name);
    // Every existing column starts out copied unchanged from the old row; later clauses replace,
    // move or erase these entries.
    for (const TColumnDefinition& column : plan.Old.Columns) {
        plan.Sources[column.Name] = std::string(kOldRow) + "." + QuoteIdentifier(column.Name);
    }
    bool any = false;
    while (!tokens.AtEnd()) {
        any = true;
        const TToken& at = tokens.Peek();
        // Commas between clauses are optional. A clause that returns NoComma leaves a following
        // comma unconsumed.
        TClauseEnd end = TClauseEnd::MayHaveComma;
        if (tokens.Accept("ADD")) {
            AlterAdd(tokens, parser, plan);
        } else if (tokens.Accept("MODIFY")) {
            AlterModify(tokens, parser, plan, at);
        } else if (tokens.Accept("DROP")) {
            AlterDrop(tokens, plan, at);
        } else if (tokens.Accept("RENAME")) {
            end = AlterRename(tokens, plan);
            if (end == TClauseEnd::TableRenamed) {
                return;
            }
        } else if (tokens.IsWord("ENABLE") || tokens.IsWord("DISABLE")) {
            end = AlterEnableDisable(tokens, plan);
        } else if (tokens.Accept("MOVE")) {
            parser.SkipPhysicalAttributes();
            // After MOVE's physical attributes, further words are skipped until ADD, MODIFY or
            // DROP starts a new clause or a token that is not a word turns up.
            while (!tokens.AtEnd() && tokens.Peek().Kind == TSqlTokenKind::Word &&
                   !tokens.IsWord("ADD") && !tokens.IsWord("MODIFY") && !tokens.IsWord("DROP")) {
                tokens.Next();
            }
        } else if (tokens.IsWord("SET") || tokens.IsWord("SHRINK") || tokens.IsWord("PARTITION") ||
                   tokens.IsWord("ADD_PARTITION")) {
            throw NotSupportedAt("ALTER TABLE " + tokens.Peek().Name(), tokens.Peek());
        } else {
            // An unknown clause is accepted only if SkipPhysicalAttributes consumes something; if
            // it consumes nothing the statement fails with 1735, which also keeps the loop from
            // stalling.
            const int before = tokens.Index();
            parser.SkipPhysicalAttributes();
            if (tokens.Index() == before) {
                tokens.Fail(1735, ParseErrorText(1735));
            }
        }
        if (end == TClauseEnd::MayHaveComma) {
            tokens.AcceptSymbol(",");
        }
    }
    // ALTER TABLE t with no clause at all fails the same way.
    if (!any) {
        tokens.Fail(1735, ParseErrorText(1735));
    }
    TSandboxCatalog& catalog = session_.Catalog();
    // Rebuilding before invalidating means a failed copy leaves the dependants of the changed
    // columns valid.
    if (plan.Rebuild) {
        Rebuild(plan.Old, plan.Updated, plan.Sources);
    }
    if (!plan.ChangedColumns.empty()) {
        catalog.InvalidateDependants(plan.Table.Id, plan.ChangedColumns);
    }
    // Touched even when nothing was rebuilt, for example after ENABLE ALL TRIGGERS.
    catalog.TouchObject(plan.Table.Id, "VALID");
}

// ADD column | ADD (column or constraint, ...) | ADD constraint.
void TTableDdl::AlterAdd(TTokenStream& tokens, TDdlParser& parser, TAlterPlan& plan) {
    auto addColumn = [&] {
        const TColumnClause clause = parser.ParseColumn(true);
        // The token just before the stream's position, the end of the parsed column clause, is
        // where "adding an identity column" is reported.
        AddColumn(plan, clause, tokens.Tokens()[static_cast<std::size_t>(tokens.Index() - 1)]);
    };
    // A list may mix columns and constraints, added in order, so a constraint may name a column
    // added earlier in the same list but not one added later.
    if (tokens.AcceptSymbol("(")) {
        do {
            if (parser.AtTableConstraint()) {
                AddConstraint(plan, parser.ParseTableConstraint());
            } else {
                addColumn();
            }
        } while (tokens.AcceptSymbol(","));
        tokens.ExpectSymbol(")");
    } else if (parser.AtTableConstraint()) {
        AddConstraint(plan, parser.ParseTableConstraint());
    } else {
        tokens.Accept("COLUMN");
        addColumn();
    }
}

// MODIFY CONSTRAINT name | MODIFY PRIMARY KEY (ENABLE, DISABLE) | MODIFY
// column | MODIFY (column, ...).
void TTableDdl::AlterModify(TTokenStream& tokens, TDdlParser& parser, TAlterPlan& plan,
                            const TToken& at) {
    if (tokens.IsWord("CONSTRAINT") || tokens.IsWord("PRIMARY")) {
        std::string constraintName;
        if (tokens.Accept("CONSTRAINT")) {
            constraintName = tokens.ExpectIdentifier().Name;
        } else {
            tokens.Expect("PRIMARY");
            tokens.Expect("KEY");
            constraintName = PrimaryKeyName(plan.Updated.Constraints);
        }
        // ENABLE is tried first; with neither word the constraint is enabled. VALIDATE, NOVALIDATE
        // and CASCADE are accepted any number of times and have no effect.
        const bool disable = !tokens.Accept("ENABLE") && tokens.Accept("DISABLE");
        while (tokens.Accept("VALIDATE") || tokens.Accept("NOVALIDATE") ||
               tokens.Accept("CASCADE")) {
        }
        if (!SetConstraintDisabled(plan.Updated.Constraints, constraintName, disable)) {
            throw OraErrorAt(
                2430, "cannot enable constraint (" + constraintName + ") - no such constraint", at);
        }
        // A rebuild is needed either way: enabling checks the rows against the constraint during
        // the copy, disabling removes it from the SQLite table.
        plan.Rebuild = true;
    } else if (tokens.AcceptSymbol("(")) {
        do {
            ModifyColumn(plan, parser.ParseColumn(false));
        } while (tokens.AcceptSymbol(","));
        tokens.ExpectSymbol(")");
    } else {
        tokens.Accept("COLUMN");
        ModifyColumn(plan, parser.ParseColumn(false));
    }
}

// DROP CONSTRAINT name | DROP PRIMARY KEY | DROP UNIQUE (columns) | DROP
// COLUMN name | DROP (name, ...).
void TTableDdl::AlterDrop(TTokenStream& tokens, TAlterPlan& plan, const TToken& at) {
    if (tokens.Accept("CONSTRAINT")) {
        // Taken before the name is consumed, so the error points at the name.
        const TToken& nameToken = tokens.Peek();
        const std::string constraintName = tokens.ExpectIdentifier().Name;
        const bool cascade = tokens.Accept("CASCADE");
        // KEEP INDEX and DROP INDEX are accepted without effect.
        if (tokens.Accept("KEEP") || tokens.Accept("DROP")) {
            tokens.Expect("INDEX");
        }
        DropConstraint(plan, constraintName, cascade, nameToken);
    } else if (tokens.Accept("PRIMARY")) {
        tokens.Expect("KEY");
        const bool cascade = tokens.Accept("CASCADE");
        // On a table without a primary key the empty name makes DropConstraint fail with
        // ORA-02443.
        DropConstraint(plan, PrimaryKeyName(plan.Updated.Constraints), cascade, at);
    } else if (tokens.Accept("UNIQUE")) {
        std::vector<std::string> columns;
        tokens.ExpectSymbol("(");
        do {
            columns.push_back(tokens.ExpectIdentifier().Name);
        } while (tokens.AcceptSymbol(","));
        tokens.ExpectSymbol(")");
        const bool cascade = tokens.Accept("CASCADE");
        std::string constraintName;
        // The columns must match the unique key's columns exactly and in order; otherwise the name
        // stays empty and DropConstraint fails with ORA-02443.
        for (const TConstraintRecord& c : plan.Updated.Constraints) {
            if (c.Type == "U" && c.Columns == columns) {
                constraintName = c.Name;
            }
        }
        DropConstraint(plan, constraintName, cascade, at);
    } else if (tokens.IsWord("UNUSED")) {
        throw NotSupportedAt("unused columns", tokens.Peek());
    } else {
        // Both DROP (A, B) and DROP COLUMN A are accepted; a bare DROP A fails with 1735. Columns
        // are dropped one at a time, so a list naming every remaining column fails on the last one
        // with ORA-12983.
        if (tokens.AcceptSymbol("(")) {
            do {
                DropColumn(plan, tokens.ExpectIdentifier());
            } while (tokens.AcceptSymbol(","));
            tokens.ExpectSymbol(")");
        } else {
            tokens.Expect("COLUMN", 1735);
            DropColumn(plan, tokens.ExpectIdentifier());
        }
        // CASCADE CONSTRAINTS is accepted; DropColumn removes the constraints on the column either
        // way.
        if (tokens.Accept("CASCADE")) {
            tokens.Expect("CONSTRAINTS");
        }
    }
}

// RENAME TO name | RENAME CONSTRAINT a TO b | RENAME COLUMN a TO b.
TTableDdl::TClauseEnd TTableDdl::AlterRename(TTokenStream& tokens, TAlterPlan& plan) {
    TSandboxCatalog& catalog = session_.Catalog();
    const TObjectRecord& table = plan.Table;
    // Must end the statement. It is applied at once, outside the plan, and AlterTable returns
    // without rebuilding.
    if (tokens.Accept("TO")) {
        const TIdent newName = tokens.ExpectIdentifier();
        tokens.ExpectEnd();
        if (catalog.FindObject(table.Owner, newName.Name, nsObject)) {
            throw OraError(955, "name is already used by an existing object", newName.Pos.Line,
                           newName.Pos.Column);
        }
        RenameTable(table, newName.Name);
        return TClauseEnd::TableRenamed;
    }
    if (tokens.Accept("CONSTRAINT")) {
        const TToken& nameToken = tokens.Peek();
        const std::string from = tokens.ExpectIdentifier().Name;
        tokens.Expect("TO", 946);
        const std::string to = tokens.ExpectIdentifier().Name;
        bool found = false;
        // Renames every constraint of that name. A renamed constraint counts as user-named, so
        // Generated is cleared.
        for (TConstraintRecord& c : plan.Updated.Constraints) {
            if (c.Name == from) {
                found = true;
                c.Name = to;
                c.Generated = false;
            }
        }
        if (!found) {
            throw OraErrorAt(23292, "The constraint does not exist", nameToken);
        }
        // The clash is checked against the catalog only.
        if (catalog.FindConstraint(table.Owner, to)) {
            throw OraErrorAt(2264, "name already used by an existing constraint", nameToken);
        }
        // Constraint names are part of the SQLite table definition, so the table is rebuilt under
        // the new name.
        plan.Rebuild = true;
        return TClauseEnd::NoComma;
    }
    tokens.Expect("COLUMN", 1735);
    const TIdent from = tokens.ExpectIdentifier();
    tokens.Expect("TO", 946);
    const TIdent to = tokens.ExpectIdentifier();
    TColumnDefinition& column = RequireColumn(plan.Updated.Columns, from);
    if (FindColumn(plan.Updated.Columns, to.Name) != nullptr) {
        throw OraError(957, "duplicate column name", to.Pos.Line, to.Pos.Column);
    }
    column.Name = to.Name;
    for (TConstraintRecord& c : plan.Updated.Constraints) {
        std::replace(c.Columns.begin(), c.Columns.end(), from.Name, to.Name);
    }
    // An index key is renamed only when its whole text equals the old column name.
    for (TIndexRecord& index : plan.Updated.Indexes) {
        for (auto& c : index.Columns) {
            if (c.first == from.Name) {
                c.first = to.Name;
            }
        }
    }
    // The source moves with the name: after RENAME COLUMN A TO B, Sources["B"] still reads A's old
    // value. A column added earlier in the statement takes its default expression along in the
    // same way.
    plan.Sources[to.Name] = plan.Sources[from.Name];
    plan.Sources.erase(from.Name);
    catalog.RenameColumnComment(table.Owner, table.Name, from.Name, to.Name);
    // The old name is recorded, since dependants refer to the column by it.
    plan.ChangedColumns.insert(from.Name);
    plan.Rebuild = true;
    return TClauseEnd::MayHaveComma;
}

// ENABLE | DISABLE: ALL TRIGGERS, TABLE LOCK, ROW MOVEMENT, CONSTRAINT name,
// PRIMARY KEY.
TTableDdl::TClauseEnd TTableDdl::AlterEnableDisable(TTokenStream& tokens, TAlterPlan& plan) {
    // The first token decides ENABLE or DISABLE; a VALIDATE or NOVALIDATE after it is optional and
    // has no effect.
    const bool disable = tokens.Next().Is("DISABLE");
    if (!tokens.Accept("VALIDATE")) {
        tokens.Accept("NOVALIDATE");
    }
    // ALL TRIGGERS only sets each trigger's status in the catalog. TABLE LOCK and ROW MOVEMENT are
    // accepted without effect. None of these needs a rebuild.
    if (tokens.Accept("ALL")) {
        tokens.Expect("TRIGGERS");
        TSandboxCatalog& catalog = session_.Catalog();
        for (int64_t trigger : catalog.TriggersOn(plan.Table.Owner, plan.Table.Name)) {
            catalog.SetTriggerStatus(trigger, disable ? "DISABLED" : "ENABLED");
        }
        return TClauseEnd::NoComma;
    }
    if (tokens.Accept("TABLE")) {
        tokens.Expect("LOCK");
        return TClauseEnd::NoComma;
    }
    if (tokens.Accept("ROW")) {
        tokens.Expect("MOVEMENT");
        return TClauseEnd::NoComma;
    }
    std::string constraintName;
    const TToken& nameToken = tokens.Peek();
    if (tokens.Accept("CONSTRAINT")) {
        constraintName = tokens.ExpectIdentifier().Name;
    } else {
        tokens.Expect("PRIMARY");
        tokens.Expect("KEY");
        constraintName = PrimaryKeyName(plan.Updated.Constraints);
    }
    // CASCADE is accepted without effect.
    tokens.Accept("CASCADE");
    if (!SetConstraintDisabled(plan.Updated.Constraints, constraintName, disable)) {
        throw OraErrorAt(2431,
                         "cannot disable constraint (" + constraintName + ") - no such constraint",
                         nameToken);
    }
    plan.Rebuild = true;
    return TClauseEnd::MayHaveComma;
}

bool TTableDdl::HasRows(const TAlterPlan& plan, const std::string& condition) {
    // condition is SQLite SQL over quoted column names, and LIMIT 1 stops at the first match. It
    // reads the stored table, so it sees the rows before any clause of this statement changed
    // them.
    TSqliteStatement probe =
        session_.Db().Prepare("SELECT 1 FROM " + plan.SqlName + " WHERE " + condition + " LIMIT 1");
    return probe.Step();
}

void TTableDdl::AddConstraint(TAlterPlan& plan, const TConstraintClause& clause) {
    // Made against plan.Updated, so it sees the columns and constraints of earlier clauses.
    plan.Updated.Constraints.push_back(MakeConstraint(clause, plan.Updated));
    plan.Rebuild = true;
}

void TTableDdl::AddColumn(TAlterPlan& plan, const TColumnClause& clause, const TToken& end) {
    const TObjectRecord& table = plan.Table;
    // A duplicate is checked here so it fails with ORA-01430, not the ORA-00957 of
    // AddColumnClause.
    if (FindColumn(plan.Updated.Columns, clause.Name.Name) != nullptr) {
        throw OraError(1430, "column being added already exists in table", clause.Name.Pos.Line,
                       clause.Name.Pos.Column);
    }
    if (!clause.Identity.empty()) {
        throw NotSupportedAt("adding an identity column", end);
    }
    AddColumnClause(plan.Updated, clause);
    const TColumnDefinition& column = plan.Updated.Columns.back();
    // A NOT NULL column without a default can only be added to an empty table (HasRows with "1" is
    // true for any row). With ADD (X NUMBER DEFAULT 0 NOT NULL), Sources[X] wraps the translated
    // 0, so each copied row gets 0 and the constraint holds.
    if (!column.Nullable && column.DefaultText.empty() && HasRows(plan, "1")) {
        throw OraError(1758, "table must be empty to add mandatory (NOT NULL) column",
                       clause.Name.Pos.Line, clause.Name.Pos.Column);
    }
    plan.Sources[column.Name] =
        column.DefaultText.empty()
            ? std::string("NULL")
            : "QM_COLUMN_VALUE(" + TranslateExpression(column.DefaultText, table.Owner, false) +
                  ", " + QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, column)) + ")";
    // Inline constraints other than 'N' and 'O' become constraints on the new column.
    for (const TConstraintClause& constraint : clause.Constraints) {
        if (constraint.Type != 'N' && constraint.Type != 'O') {
            AddConstraint(plan, constraint);
        }
    }
    plan.Rebuild = true;
}

void TTableDdl::ModifyColumn(TAlterPlan& plan, const TColumnClause& clause) {
    const TObjectRecord& table = plan.Table;
    TColumnDefinition& column = RequireColumn(plan.Updated.Columns, clause.Name);
    const std::string quoted = QuoteIdentifier(column.Name);
    if (clause.HasType) {
        // A change between two character kinds, such as VARCHAR2 to CHAR, does not count. Any
        // other change of kind needs the column to hold only NULLs (ORA-01439).
        const bool kindChanged = clause.Type.Kind != column.Type.Kind &&
                                 !(clause.Type.IsCharacter() && column.Type.IsCharacter());
        if (kindChanged && HasRows(plan, quoted + " IS NOT NULL")) {
            throw OraError(1439, "column to be modified must be empty to change datatype",
                           clause.Name.Pos.Line, clause.Name.Pos.Column);
        }
        // Narrowing a NUMBER, for example from NUMBER(10,2) to NUMBER(8,2), fails with ORA-01440
        // if the column has any non-null value, whether or not that value would fit.
        if (!kindChanged && clause.Type.Kind == TOracleTypeKind::Number &&
            DecreasesPrecisionOrScale(column.Type, clause.Type) &&
            HasRows(plan, quoted + " IS NOT NULL")) {
            throw OraError(1440,
                           "column to be modified must be empty to decrease precision or scale",
                           clause.Name.Pos.Line, clause.Name.Pos.Column);
        }
        // Fails only when a stored value is too long: VARCHAR2(20) to VARCHAR2(5) fails only if
        // some value has more than 5 characters.
        if (clause.Type.IsCharacter() && clause.Type.Length > 0 &&
            HasRows(plan, "length(" + quoted + ") > " + std::to_string(clause.Type.Length))) {
            throw OraError(1441, "cannot decrease column length because some value is too big",
                           clause.Name.Pos.Line, clause.Name.Pos.Column);
        }
        column.Type = clause.Type;
        // Existing values pass through QM_COLUMN_VALUE with the new column's descriptor as they
        // are copied, the same wrapping a default gets.
        plan.Sources[column.Name] =
            "QM_COLUMN_VALUE(" + std::string(kOldRow) + "." + quoted + ", " +
            QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, column)) + ")";
    }
    if (clause.Default) {
        // DEFAULT NULL, in any case and with surrounding blanks, clears the default. Rows already
        // stored keep their values, because Sources is not changed.
        column.DefaultText =
            ascii::SameText(ascii::Trim(*clause.Default), "NULL") ? std::string() : *clause.Default;
    }
    for (const TConstraintClause& constraint : clause.Constraints) {
        if (constraint.Type == 'N') {
            // Checked against the stored rows (ORA-02296).
            if (HasRows(plan, quoted + " IS NULL")) {
                throw OraError(2296, "cannot enable (" + table.Owner + ".) - null values found",
                               clause.Name.Pos.Line, clause.Name.Pos.Column);
            }
            column.Nullable = false;
        } else if (constraint.Type == 'O') {
            // A primary key column cannot be made nullable (ORA-01451).
            for (const TConstraintRecord& key : plan.Updated.Constraints) {
                if (key.Type == "P" && std::find(key.Columns.begin(), key.Columns.end(),
                                                 column.Name) != key.Columns.end()) {
                    throw OraError(1451, "column to be modified to NULL cannot be modified to NULL",
                                   clause.Name.Pos.Line, clause.Name.Pos.Column);
                }
            }
            column.Nullable = true;
        } else {
            AddConstraint(plan, constraint);
        }
    }
    // Every MODIFY marks the column changed and forces a rebuild, even one that changes only the
    // default.
    plan.ChangedColumns.insert(column.Name);
    plan.Rebuild = true;
}

void TTableDdl::DropConstraint(TAlterPlan& plan, const std::string& constraintName, bool cascade,
                               const TToken& at) {
    std::vector<TConstraintRecord>& constraints = plan.Updated.Constraints;
    const auto found =
        std::find_if(constraints.begin(), constraints.end(),
                     [&](const TConstraintRecord& c) { return c.Name == constraintName; });
    // An empty name, which the callers pass when no key matched, also fails with ORA-02443.
    if (found == constraints.end()) {
        throw OraErrorAt(2443, "Cannot drop constraint  - nonexistent constraint", at);
    }
    if (found->Type == "P" || found->Type == "U") {
        // Any foreign key in the catalog that references this key blocks the drop, including one
        // on the same table. Without CASCADE the error is ORA-02273, with CASCADE ORA-03001.
        for (const TConstraintRecord& child :
             session_.Catalog().ReferencingConstraints(plan.Table.Id)) {
            if (child.ReferencedConstraint != found->Name) {
                continue;
            }
            if (!cascade) {
                throw OraErrorAt(2273, "this unique/primary key is referenced by some foreign keys",
                                 at);
            }
            throw NotSupportedAt("DROP ... CASCADE of a key other tables reference", at);
        }
    }
    constraints.erase(found);
    plan.Rebuild = true;
}

void TTableDdl::DropColumn(TAlterPlan& plan, const TIdent& column) {
    TTableModel& updated = plan.Updated;
    // Checked before anything is erased, so an unknown column fails with ORA-00904.
    RequireColumn(updated.Columns, column);
    if (updated.Columns.size() == 1) {
        throw OraError(12983, "cannot drop all columns in a table", column.Pos.Line,
                       column.Pos.Column);
    }
    std::erase_if(updated.Columns,
                  [&](const TColumnDefinition& c) { return c.Name == column.Name; });
    // Every constraint that includes the column is dropped whole, so dropping B removes UNIQUE (A,
    // B). An index goes when one of its keys is exactly the column name.
    std::erase_if(updated.Constraints, [&](const TConstraintRecord& c) {
        return std::find(c.Columns.begin(), c.Columns.end(), column.Name) != c.Columns.end();
    });
    std::erase_if(updated.Indexes, [&](const TIndexRecord& index) {
        return std::any_of(index.Columns.begin(), index.Columns.end(),
                           [&](const auto& c) { return c.first == column.Name; });
    });
    // Erasing its source means nothing is copied for the column in the rebuild.
    plan.Sources.erase(column.Name);
    plan.ChangedColumns.insert(column.Name);
    plan.Rebuild = true;
}

// ---- DROP, TRUNCATE, RENAME ----

void TTableDdl::DropTable(TTokenStream& tokens) {
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    bool cascade = false;
    if (tokens.Accept("CASCADE")) {
        tokens.Expect("CONSTRAINTS");
        cascade = true;
    }
    // PURGE is accepted without effect.
    tokens.Accept("PURGE");
    tokens.ExpectEnd();
    DropTableObject(RequireTable(name), cascade);
}

void TTableDdl::DropTableObject(const TObjectRecord& table, bool cascadeConstraints) {
    TSandboxCatalog& catalog = session_.Catalog();
    // A foreign key on another table blocks the drop (ORA-02449) unless CASCADE CONSTRAINTS is
    // given. In that case the child table is rebuilt without that key, one rebuild per referencing
    // constraint. A self-reference is skipped because it goes with the table.
    for (const TConstraintRecord& child : catalog.ReferencingConstraints(table.Id)) {
        const int64_t childTable = catalog.ConstraintTable(child.Owner, child.Name);
        if (childTable == table.Id) {
            continue;
        }
        if (!cascadeConstraints) {
            throw OraError(2449, "unique/primary keys in table referenced by foreign keys");
        }
        // The child loses its foreign key.
        const TTableModel old = Load(*catalog.ObjectById(childTable));
        TTableModel updated = old;
        std::erase_if(updated.Constraints,
                      [&](const TConstraintRecord& c) { return c.Name == child.Name; });
        std::map<std::string, std::string> sources;
        for (const TColumnDefinition& column : old.Columns) {
            sources[column.Name] = std::string(kOldRow) + "." + QuoteIdentifier(column.Name);
        }
        Rebuild(old, updated, sources);
    }
    const std::string sqlName = SqlName(table.Owner, table.Name);
    // The catalog is emptied of the table's indexes, triggers, comments and identity sequence
    // before the table itself. The SQLite table is dropped last, which takes its SQLite indexes
    // with it.
    for (const TIndexRecord& index : catalog.Indexes(table.Id)) {
        catalog.DropIndex(index.Id);
    }
    for (int64_t trigger : catalog.TriggersOn(table.Owner, table.Name)) {
        catalog.InvalidateDependants(trigger, std::nullopt);
        catalog.DeleteObject(trigger);
    }
    catalog.DeleteComments(table.Owner, table.Name);
    // Found by the name CreateTable gives it, derived from the table's id.
    if (const auto identity =
            catalog.FindObject(table.Owner, "ISEQ$$_" + std::to_string(table.Id), "SEQUENCE")) {
        catalog.DeleteObject(identity->Id);
    }
    catalog.InvalidateDependants(table.Id, std::nullopt);
    catalog.DeleteObject(table.Id);
    session_.Db().Exec("DROP TABLE " + sqlName);
}

void TTableDdl::TruncateTable(TTokenStream& tokens) {
    tokens.Expect("TABLE");
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(903);
    const TObjectRecord table = RequireTable(name);
    // Storage and materialized view log options are accepted in any order and have no effect.
    while (tokens.Accept("DROP") || tokens.Accept("REUSE") || tokens.Accept("ALL") ||
           tokens.Accept("STORAGE") || tokens.Accept("PRESERVE") || tokens.Accept("PURGE") ||
           tokens.Accept("MATERIALIZED") || tokens.Accept("VIEW") || tokens.Accept("LOG")) {
    }
    const bool cascade = tokens.Accept("CASCADE");
    tokens.ExpectEnd();
    // Another table's enabled foreign key blocks the truncate (ORA-02266) unless CASCADE is given;
    // a disabled key or a self-reference does not.
    for (const TConstraintRecord& child : session_.Catalog().ReferencingConstraints(table.Id)) {
        if (session_.Catalog().ConstraintTable(child.Owner, child.Name) != table.Id && !cascade &&
            !child.Disabled) {
            throw OraError(2266, "unique/primary keys in table referenced by enabled foreign keys");
        }
    }
    // The rows are deleted; the table, its indexes and its catalog entries stay.
    session_.Db().Exec("DELETE FROM " + SqlName(table.Owner, table.Name));
    session_.Catalog().TouchObject(table.Id, "VALID");
}

void TTableDdl::RenameTable(const TObjectRecord& table, const std::string& newName) {
    TSandboxCatalog& catalog = session_.Catalog();
    // Callers check the new name for clashes first. Dependants are invalidated before the catalog
    // rename, and comments move to the new name.
    session_.Db().Exec("ALTER TABLE " + SqlName(table.Owner, table.Name) + " RENAME TO " +
                       QuoteIdentifier(newName));
    catalog.InvalidateDependants(table.Id, std::nullopt);
    catalog.RenameObject(table.Id, newName);
    catalog.RenameComments(table.Owner, table.Name, newName);
}

// ---- Indexes ----

void TTableDdl::CreateIndex(TTokenStream& tokens, bool unique) {
    TSandboxCatalog& catalog = session_.Catalog();
    TDdlParser parser(tokens, text_);
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(953);
    tokens.Expect("ON", 969);
    if (tokens.IsWord("CLUSTER")) {
        throw NotSupportedAt("clusters", tokens.Peek());
    }
    const std::vector<TIdent> tableName = tokens.ExpectQualifiedName(903);
    const TObjectRecord table = RequireTable(tableName);
    const std::string owner = OwnerOf(name);
    // The index must be in its table's schema (ORA-03001); an unqualified index name uses the
    // session schema, not the table's.
    if (owner != table.Owner) {
        throw OraError(3001,
                       "unimplemented feature: an index in another schema than its table is not "
                       "supported by the sandbox",
                       name[0].Pos.Line, name[0].Pos.Column);
    }
    if (catalog.FindObject(owner, name.back().Name, nsIndex)) {
        throw OraError(955, "name is already used by an existing object", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    TTableModel model = Load(table);
    TIndexRecord index;
    index.Owner = owner;
    index.Name = name.back().Name;
    index.TableId = table.Id;
    index.Unique = unique;
    tokens.ExpectSymbol("(");
    do {
        const TToken& start = tokens.Peek();
        std::string expression;
        // A bare name followed by ',', ')', ASC or DESC is a column: it must exist (ORA-00904) and
        // is stored by name, quoted only if it was quoted in the statement. Anything else is
        // stored as expression text and checked only when IndexSql translates it.
        if (start.IsName() && (tokens.IsSymbol(",", 1) || tokens.IsSymbol(")", 1) ||
                               tokens.IsWord("ASC", 1) || tokens.IsWord("DESC", 1))) {
            const TIdent column = tokens.ExpectIdentifier();
            if (FindColumn(model.Columns, column.Name) == nullptr) {
                throw OraError(904, QuotedName(column.Name) + ": invalid identifier",
                               column.Pos.Line, column.Pos.Column);
            }
            expression = column.Quoted ? QuoteIdentifier(column.Name) : column.Name;
        } else {
            expression = parser.ParseExpressionText();
        }
        const bool descending = tokens.Accept("DESC");
        if (!descending) {
            tokens.Accept("ASC");
        }
        index.Columns.emplace_back(expression, descending);
    } while (tokens.AcceptSymbol(","));
    tokens.ExpectSymbol(")");
    parser.SkipPhysicalAttributes();
    tokens.ExpectEnd();
    // Another index with the same key texts and directions in the same order fails with ORA-01408.
    for (const TIndexRecord& other : model.Indexes) {
        if (other.Columns == index.Columns) {
            throw OraError(1408, "such column list already indexed");
        }
    }
    index.Id = catalog.AddObject(owner, index.Name, "INDEX", "VALID");
    catalog.AddIndex(index, index.Name);
    try {
        session_.Db().Exec(IndexSql(model, index));
    } catch (const ESqliteError& error) {
        // A constraint failure while SQLite builds a unique index means the stored rows already
        // hold a duplicate key (ORA-01452); other errors are rethrown.
        if (error.Code() == SQLITE_CONSTRAINT) {
            throw OraError(1452, "cannot CREATE UNIQUE INDEX; duplicate keys found");
        }
        throw;
    }
}

void TTableDdl::DropIndex(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(953);
    // FORCE or ONLINE is accepted without effect.
    if (!tokens.Accept("FORCE")) {
        tokens.Accept("ONLINE");
    }
    tokens.ExpectEnd();
    const auto index = catalog.FindObject(OwnerOf(name), name.back().Name, nsIndex);
    if (!index) {
        throw OraError(1418, "specified index does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    // The SQLite index is dropped first, then its catalog entry.
    session_.Db().Exec("DROP INDEX " + session_.Connection().AttachSchema(index->Owner) + "." +
                       QuoteIdentifier(index->Name));
    catalog.DropIndex(index->Id);
}

void TTableDdl::AlterIndex(TTokenStream& tokens) {
    TSandboxCatalog& catalog = session_.Catalog();
    const std::vector<TIdent> name = tokens.ExpectQualifiedName(953);
    const auto index = catalog.FindObject(OwnerOf(name), name.back().Name, nsIndex);
    if (!index) {
        throw OraError(1418, "specified index does not exist", name.back().Pos.Line,
                       name.back().Pos.Column);
    }
    if (tokens.Accept("RENAME")) {
        tokens.Expect("TO", 946);
        const TIdent newName = tokens.ExpectIdentifier();
        tokens.ExpectEnd();
        if (catalog.FindObject(index->Owner, newName.Name, nsIndex)) {
            throw OraError(955, "name is already used by an existing object", newName.Pos.Line,
                           newName.Pos.Column);
        }
        // SQLite cannot rename an index: it is made again under the new name.
        int64_t tableId = 0;
        TIndexRecord record;
        // The owning table is found by scanning each table of the index's owner for the index id.
        // CreateIndex keeps an index in its table's schema, so the table is among them.
        for (const TObjectRecord& object : catalog.ObjectsOf(index->Owner)) {
            if (object.Type != "TABLE") {
                continue;
            }
            for (const TIndexRecord& candidate : catalog.Indexes(object.Id)) {
                if (candidate.Id == index->Id) {
                    tableId = object.Id;
                    record = candidate;
                }
            }
        }
        // Loaded before the drop; IndexSql takes the owner and table name from it.
        const TTableModel model = Load(*catalog.ObjectById(tableId));
        session_.Db().Exec("DROP INDEX " + session_.Connection().AttachSchema(index->Owner) + "." +
                           QuoteIdentifier(index->Name));
        catalog.RenameObject(index->Id, newName.Name);
        record.Name = newName.Name;
        catalog.AddIndex(record, record.Name);
        session_.Db().Exec(IndexSql(model, record));
        return;
    }
    if (tokens.IsWord("UNUSABLE") || tokens.IsWord("INVISIBLE")) {
        throw NotSupportedAt("ALTER INDEX " + tokens.Peek().Name(), tokens.Peek());
    }
    // REBUILD, COALESCE, MONITORING USAGE and storage options change
    // nothing the sandbox keeps.
    while (!tokens.AtEnd()) {
        tokens.Next();
    }
    catalog.TouchObject(index->Id, "VALID");
}

void TTableDdl::Analyze(TTokenStream& tokens) {
    // ANALYZE INDEX and ANALYZE CLUSTER are accepted and the rest of the statement is skipped.
    if (tokens.Accept("INDEX") || tokens.Accept("CLUSTER")) {
        while (!tokens.AtEnd()) {
            tokens.Next();
        }
        return;
    }
    tokens.Expect("TABLE");
    const TObjectRecord table = RequireTable(tokens.ExpectQualifiedName(903));
    const std::string sqlName = SqlName(table.Owner, table.Name);
    // ESTIMATE counts every row as COMPUTE does, and the exact count is stored through
    // SetTableStatistics.
    if (tokens.Accept("COMPUTE") || tokens.Accept("ESTIMATE")) {
        tokens.Expect("STATISTICS");
        while (!tokens.AtEnd()) {
            tokens.Next();
        }
        TSqliteStatement count = session_.Db().Prepare("SELECT count(*) FROM " + sqlName);
        count.Step();
        session_.Catalog().SetTableStatistics(table.Id, count.Int64(0));
    } else if (tokens.Accept("DELETE")) {
        tokens.Expect("STATISTICS");
        tokens.ExpectEnd();
        // DELETE STATISTICS clears the row count and analysis time directly in the main schema's
        // qm_tables row.
        session_.Db().Exec(
            "UPDATE main.qm_tables SET num_rows = NULL, last_analyzed = NULL "
            "WHERE object_id = " +
            std::to_string(table.Id));
    } else if (tokens.Accept("VALIDATE")) {
        tokens.Expect("STRUCTURE");
        while (!tokens.AtEnd()) {
            tokens.Next();
        }
        // quick_check covers the whole attached schema, not just this table; a first result other
        // than "ok" fails with ORA-01498.
        TSqliteStatement check = session_.Db().Prepare(
            "PRAGMA " + session_.Connection().AttachSchema(table.Owner) + ".quick_check");
        if (check.Step() && check.Text(0) != "ok") {
            throw OraError(1498, "block check failure - see trace file");
        }
    } else {
        // Anything after the table name other than COMPUTE, ESTIMATE, DELETE or VALIDATE fails
        // with the parse error 905.
        tokens.Fail(905, ParseErrorText(905));
    }
}

}  // namespace quillmark::sandbox
