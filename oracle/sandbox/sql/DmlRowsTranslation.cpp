// The rows of INSERT, UPDATE and DELETE as queries: a statement on a table
// with row triggers reads them first and then writes them one at a time,
// each between its triggers.
#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/sql/TranslatorInternals.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

using namespace translator;

namespace {

// Looks the statement's column name up by exact match among the resolved table's columns. It
// returns a reference into table.Columns, so callers may compare addresses. An unknown name raises
// ORA-00904 at the name's position.
const TColumnDefinition& ColumnNamed(const TResolvedTable& table, const TIdent& name) {
    for (const TColumnDefinition& column : table.Columns) {
        if (column.Name == name.Name) {
            return column;
        }
    }
    throw OraError(904, QuotedName(name.Name) + ": invalid identifier", name.Pos.Line,
                   name.Pos.Column);
}

// The parser gives the DEFAULT keyword in a VALUES list as a Null expression whose text is
// "DEFAULT", and that text is what sets it apart from a written NULL.
bool IsDefaultKeyword(const TExpr& value) {
    return value.Kind == TSqlExprKind::Null && value.Text == "DEFAULT";
}

}  // namespace

// Writes the value a column takes by default: NULL when it has no default text, otherwise the
// default text parsed as an expression and translated by a nested translator in the table owner's
// schema. The nested translator shares result_, so what the default references lands in this
// statement's translation. Its depth_ of 1 keeps WriteColumnValue from turning the default's
// literals into parameters, while the value is still checked against the column like a written
// one.
void TSqlTranslator::WriteColumnDefault(TWriter& out, const TColumnDefinition& column,
                                        const TResolvedTable& table) {
    if (column.DefaultText.empty()) {
        out << "NULL";
        return;
    }
    TTokenStream stream(Tokenize(column.DefaultText));
    TSqlParser parser(stream);
    TExprPtr value = parser.ParseExpression();
    TSqlTranslator inner(resolver_, table.Owner, stream.Tokens());
    inner.result_ = result_;
    inner.depth_ = 1;
    TWriter innerOut;
    inner.WriteColumnValue(innerOut, *value, column, table);
    out << innerOut.Sql;
}

// Resolves the target of a rows query. A table goes through ResolveDmlTarget with its checks,
// locks and plan sources. A view is recorded as referenced, with the objects met on the way, and
// becomes a parenthesised subquery of its own text. Its columns are rebuilt from the query's
// column names alone, so they carry no type or default text.
TResolvedTable TSqlTranslator::ResolveRowsTarget(const TTableRef& target, TTranslation& result) {
    std::vector<TReferencedObject> via;
    TResolvedTable table = resolver_.ResolveTable(target.Name, schema_, via);
    if (table.Kind != TResolvedTable::TKind::View) {
        return ResolveDmlTarget(target, result);
    }
    for (const TReferencedObject& object : via) {
        result.References.insert(object);
    }
    result.References.insert(
        TReferencedObject{table.Owner, table.Name, table.ObjectType, table.ObjectId});
    const std::string query = resolver_.ViewQuery(table);
    table.SqlName = "(" + query + ")";
    table.Columns.clear();
    for (const std::string& name : resolver_.QueryColumns(query)) {
        TColumnDefinition column;
        column.Name = name;
        table.Columns.push_back(std::move(column));
    }
    return table;
}

// View columns have no type to check against, so their values are written as they stand; table
// values go through WriteColumnValue's literal and column checks.
void TSqlTranslator::WriteRowValue(TWriter& out, const TExpr& value,
                                   const TColumnDefinition& column, const TResolvedTable& table) {
    if (table.Kind == TResolvedTable::TKind::View) {
        WriteExpr(out, value);
    } else {
        WriteColumnValue(out, value, column, table);
    }
}

// Starts each UPDATE and DELETE rows query with one leading column, the rowid or NULL for a view,
// followed by every table column's current value in table order. Example: table (A, B) with alias
// T selects T.rowid, T.A, T.B, with the column names quoted.
void TSqlTranslator::WriteRowsHead(TWriter& out, const TResolvedTable& table,
                                   const std::string& alias) {
    // A view's rows have no rowid.
    out << "SELECT "
        << (table.Kind == TResolvedTable::TKind::View ? std::string("NULL") : alias + ".rowid");
    for (const TColumnDefinition& column : table.Columns) {
        out << ", " << alias << "." << QuoteIdentifier(column.Name);
    }
}

// Builds a query yielding one row per row to insert, with a value for every table column in table
// order and defaults filled in for columns the statement leaves out.
TTranslation TSqlTranslator::TranslateInsertRows(const TInsert& insert) {
    TTranslation result;
    result_ = &result;
    bindIndexes_.clear();
    const TResolvedTable table = ResolveRowsTarget(*insert.Target, result);
    const bool view = table.Kind == TResolvedTable::TKind::View;
    if (!view) {
        // The checks of the statement itself (columns, counts, identities).
        TranslateInsert(insert);
        // TranslateInsert pointed result_ at its own local translation, which is gone once it
        // returns, and it may have numbered literal parameters of its own. Both are reset so this
        // query's parameters start from 1 in this translation.
        result_ = &result;
        bindIndexes_.clear();
    } else if (!insert.Query) {
        const std::size_t count =
            insert.Columns.empty() ? table.Columns.size() : insert.Columns.size();
        if (insert.Values.size() < count) {
            throw OraError(947, "not enough values", insert.Target->Pos.Line,
                           insert.Target->Pos.Column);
        }
        if (insert.Values.size() > count) {
            const TSqlPos pos = insert.Values[count]->Pos;
            throw OraError(913, "too many values", pos.Line, pos.Column);
        }
    }
    // Which value goes into each column of the table, by its place in the
    // statement's column list (none: the default).
    std::vector<int> given(table.Columns.size(), -1);
    // Example: table (A, B, C) with INSERT (C, A) gives given = {1, -1, 0}, so A takes the second
    // value, B its default and C the first. ColumnNamed runs for each pair, so an unknown name
    // still raises ORA-00904 here.
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        if (insert.Columns.empty()) {
            given[c] = static_cast<int>(c);
            continue;
        }
        for (std::size_t k = 0; k < insert.Columns.size(); ++k) {
            if (&ColumnNamed(table, insert.Columns[k]) == &table.Columns[c]) {
                given[c] = static_cast<int>(k);
            }
        }
    }
    TWriter out;
    out << "SELECT ";
    if (!insert.Query) {
        for (std::size_t c = 0; c < table.Columns.size(); ++c) {
            out << (c > 0 ? ", " : "");
            const int k = given[c];
            // A column missing from the list, or given the DEFAULT keyword, takes its default. The
            // VALUES branch yields a single-row SELECT with no FROM.
            if (k < 0 || IsDefaultKeyword(*insert.Values[static_cast<std::size_t>(k)])) {
                WriteColumnDefault(out, table.Columns[c], table);
            } else {
                WriteRowValue(out, *insert.Values[static_cast<std::size_t>(k)], table.Columns[c],
                              table);
            }
        }
        return Finish(out);
    }
    // Descends through Inner and Left to the leftmost query block of a compound query, whose
    // select list is inspected for a star.
    const TQuery* first = insert.Query.get();
    while (!first->Block) {
        first = first->Inner ? first->Inner.get() : first->Left.get();
    }
    for (const TSelectItem& item : first->Block->Items) {
        if (item.Expr->Kind == TSqlExprKind::Star) {
            throw NotSupported("INSERT ... SELECT * into a table with row triggers");
        }
    }
    // The query's columns are renamed QM$1, QM$2 and so on by their place in the statement's
    // column list, so the outer SELECT can pick each by name and put them in table order.
    // forcedNames_ holds those names only around this WriteQuery call.
    std::vector<std::string> names;
    const std::size_t count = insert.Columns.empty() ? table.Columns.size() : insert.Columns.size();
    for (std::size_t k = 0; k < count; ++k) {
        names.push_back("QM$" + std::to_string(k + 1));
    }
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        out << (c > 0 ? ", " : "");
        if (given[c] < 0) {
            WriteColumnDefault(out, table.Columns[c], table);
            continue;
        }
        const std::string name = QuoteIdentifier(names[static_cast<std::size_t>(given[c])]);
        if (view) {
            out << name;
            continue;
        }
        // Every selected value is checked against its table column by QM_COLUMN_VALUE, since a
        // query's values are not known while translating. A view takes them as they are.
        out << "QM_COLUMN_VALUE(" << name << ", "
            << QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, table.Columns[c]))
            << ")";
    }
    forcedNames_ = names;
    out << " FROM (";
    WriteQuery(out, *insert.Query, true);
    out << ")";
    forcedNames_.clear();
    return Finish(out);
}

// Builds the UPDATE rows query: the rowid, every current column value, then one new value per SET
// clause in clause order, under the statement's condition. Example: UPDATE T SET B = 1 on table
// (A, B) selects rowid, A, B and then the new B.
TTranslation TSqlTranslator::TranslateUpdateRows(const TUpdate& update) {
    TTranslation result;
    result_ = &result;
    bindIndexes_.clear();
    const TResolvedTable table = ResolveRowsTarget(*update.Target, result);
    const std::string alias = QuoteIdentifier(ExposedName(*update.Target));
    TWriter out;
    WriteRowsHead(out, table, alias);
    for (const TSetClause& set : update.Sets) {
        if (set.Columns.size() > 1) {
            throw NotSupported("a SET of several columns on a table with row triggers");
        }
        const TColumnDefinition& column = ColumnNamed(table, set.Columns[0]);
        if (column.Identity == "ALWAYS") {
            throw OraError(32796, "cannot update a generated always identity column",
                           set.Columns[0].Pos.Line, set.Columns[0].Pos.Column);
        }
        out << ", ";
        if (set.IsDefault) {
            WriteColumnDefault(out, column, table);
        } else {
            WriteRowValue(out, *set.Value, column, table);
        }
    }
    out << " FROM " << table.SqlName << " AS " << alias;
    WriteDmlCondition(out, update.Where.get());
    return Finish(out);
}

// Builds the DELETE rows query, which is only the rowid and the current values of each row the
// condition matches.
TTranslation TSqlTranslator::TranslateDeleteRows(const TDelete& remove) {
    TTranslation result;
    result_ = &result;
    bindIndexes_.clear();
    const TResolvedTable table = ResolveRowsTarget(*remove.Target, result);
    const std::string alias = QuoteIdentifier(ExposedName(*remove.Target));
    TWriter out;
    WriteRowsHead(out, table, alias);
    out << " FROM " << table.SqlName << " AS " << alias;
    WriteDmlCondition(out, remove.Where.get());
    return Finish(out);
}

}  // namespace quillmark::sandbox
