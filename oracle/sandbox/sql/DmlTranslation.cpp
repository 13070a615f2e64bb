// INSERT, UPDATE, DELETE and MERGE: the target table resolved and every
// value checked against its column as Oracle stores it.
#include "oracle/sandbox/sql/SqlTranslator.h"

#include <algorithm>

#include "oracle/sandbox/functions/SqlFunctions.h"
#include "oracle/sandbox/sql/SqlParser.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/sql/TranslatorInternals.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

using namespace translator;

// Resolves a DML target and accepts only plain tables: a view raises ORA-03001, and a dictionary
// object or DUAL raises ORA-01031. Objects met while resolving are referenced even when it throws.
// A table is also referenced, locked by its SQL name and added as a plan source under the
// statement's exposed name.
TResolvedTable TSqlTranslator::ResolveDmlTarget(const TTableRef& target, TTranslation& result) {
    std::vector<TReferencedObject> via;
    TResolvedTable table = resolver_.ResolveTable(target.Name, schema_, via);
    for (const TReferencedObject& object : via) {
        result.References.insert(object);
    }
    switch (table.Kind) {
        case TResolvedTable::TKind::Table:
            break;
        case TResolvedTable::TKind::View:
            throw OraError(3001,
                           "unimplemented feature: INSERT, UPDATE and DELETE on a view are not "
                           "supported by the sandbox",
                           target.Pos.Line, target.Pos.Column);
        case TResolvedTable::TKind::Dictionary:
        case TResolvedTable::TKind::Dual:
            throw OraError(1031, "insufficient privileges", target.Pos.Line, target.Pos.Column);
    }
    result.References.insert(
        TReferencedObject{table.Owner, table.Name, table.ObjectType, table.ObjectId});
    result.LockedTables.insert(table.SqlName);
    result.Sources.push_back(
        TPlanSource{ExposedName(target), table.Owner, table.Name, table.SqlName, table.ObjectId});
    return table;
}

namespace {

// Compares names exactly and gives null when the table has no such column. RequireColumn turns
// that null into ORA-00904 at the name's position.
const TColumnDefinition* FindColumn(const TResolvedTable& table, const std::string& name) {
    for (const TColumnDefinition& column : table.Columns) {
        if (column.Name == name) {
            return &column;
        }
    }
    return nullptr;
}

const TColumnDefinition& RequireColumn(const TResolvedTable& table, const TIdent& name) {
    const TColumnDefinition* column = FindColumn(table, name.Name);
    if (column == nullptr) {
        throw OraError(904, QuotedName(name.Name) + ": invalid identifier", name.Pos.Line,
                       name.Pos.Column);
    }
    return *column;
}

}  // namespace

namespace {

// Whether a number literal as written goes into a NUMBER column as it
// stands: no exponent, no more digits after the point than the scale
// keeps, no more before it than the precision leaves.
bool NumberFits(std::string_view text, const TOracleType& type) {
    // Any exponent sends the literal through the column check. A NUMBER with neither precision nor
    // scale takes any other literal as written.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c == 'e' || c == 'E'; })) {
        return false;
    }
    if (!type.Precision && !type.Scale) {
        return true;
    }
    const std::size_t point = text.find('.');
    std::string_view integer = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Trailing zeros of the fraction and leading zeros of the integer part take no digits. Example
    // NUMBER(5,2): "123.450" keeps fraction "45" and integer "123".
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    const std::size_t firstDigit = integer.find_first_not_of('0');
    integer =
        firstDigit == std::string_view::npos ? std::string_view() : integer.substr(firstDigit);
    // A negative scale never fits. Otherwise the fraction must have at most scale digits, so
    // "1.234" does not fit NUMBER(5,2).
    const int scale = type.Scale.value_or(0);
    if (scale < 0 || static_cast<int>(fraction.size()) > scale) {
        return false;
    }
    // A missing precision counts as 38. Integer digits may fill what precision leaves after scale:
    // for NUMBER(5,2), "123" fits (3 <= 5 - 2) but "1234.5" does not.
    const int precision = type.Precision.value_or(38);
    return precision < 0 || static_cast<int>(integer.size()) <= precision - scale;
}

// Whether a literal goes into the column as it stands, so that the check of
// QM_COLUMN_VALUE can be left out (the common case of INSERT scripts).
bool LiteralFits(TSqlExprKind kind, std::string_view text, std::string_view typeName,
                 const TOracleType& type) {
    // NULL fits any column, but the DEFAULT keyword never counts as fitting. A string fits only a
    // character column, and only within its declared length when one is set, with 0 taken as no
    // limit. A date literal fits only a column declared DATE. A number always fits the float
    // types. Every other kind goes through the check.
    switch (kind) {
        case TSqlExprKind::Null:
            return text != "DEFAULT";
        case TSqlExprKind::String:
            return (type.Kind == TOracleTypeKind::Varchar2 ||
                    type.Kind == TOracleTypeKind::NVarchar2 || type.Kind == TOracleTypeKind::Clob ||
                    type.Kind == TOracleTypeKind::NClob) &&
                   (type.Length == 0 || static_cast<int>(text.size()) <= type.Length);
        case TSqlExprKind::DateLiteral:
            return type.Kind == TOracleTypeKind::Date && typeName == "DATE";
        case TSqlExprKind::Number:
            if (type.Kind == TOracleTypeKind::Float || type.Kind == TOracleTypeKind::BinaryDouble ||
                type.Kind == TOracleTypeKind::BinaryFloat) {
                return true;
            }
            return type.Kind == TOracleTypeKind::Number && NumberFits(text, type);
        default:
            return false;
    }
}

bool LiteralFits(const TExpr& value, const TOracleType& type) {
    return LiteralFits(value.Kind, value.Text, value.TypeName, type);
}

}  // namespace

// Example: 'N' and 3 give "#N3". WriteColumnValue uses N for a number, S for a string, M for a
// negated number, D for a date and T for a timestamp.
std::string LiteralParameterName(char kind, int ordinal) {
    return std::string("#") + kind + std::to_string(ordinal);
}

namespace {

// The ordinal of the literal token at Offset among the number and text
// tokens; -1 when there is none.
int LiteralOrdinal(const std::vector<TToken>& tokens, int offset) {
    // Counts only Number and String tokens before the one at Offset. Example: in VALUES (1, 'a',
    // x) the 'a' token has ordinal 1. The result is -1 when the token there is not a literal or no
    // token starts there.
    int ordinal = 0;
    for (const TToken& token : tokens) {
        const bool literal =
            token.Kind == TSqlTokenKind::Number || token.Kind == TSqlTokenKind::String;
        if (token.Offset == offset) {
            return literal ? ordinal : -1;
        }
        ordinal += literal ? 1 : 0;
    }
    return -1;
}

}  // namespace

// Makes the file-local literal check available to other translation units, either for an
// expression or for its kind, text and type name.
bool LiteralFitsColumn(const TExpr& value, const TOracleType& type) {
    return LiteralFits(value, type);
}

bool LiteralFitsColumn(TSqlExprKind kind, std::string_view text, std::string_view typeName,
                       const TOracleType& type) {
    return LiteralFits(kind, text, typeName, type);
}

// Writes a value bound for a column. When literalParameters_ is set, a top-level translator
// (depth_ 0) replaces a number, string, negated number or DATE/TIMESTAMP literal with a numbered
// parameter named by its kind and token ordinal, and records the column's type for it in
// LiteralColumns. Otherwise a literal that fits is written as it stands, and anything else is
// wrapped in QM_COLUMN_VALUE with a descriptor of owner, table and column.
void TSqlTranslator::WriteColumnValue(TWriter& out, const TExpr& value,
                                      const TColumnDefinition& column,
                                      const TResolvedTable& table) {
    if (literalParameters_ && depth_ == 0) {
        char kind = 0;
        int ordinal = -1;
        if (value.Kind == TSqlExprKind::Number || value.Kind == TSqlExprKind::String) {
            kind = value.Kind == TSqlExprKind::Number ? 'N' : 'S';
            ordinal = LiteralOrdinal(tokens_, value.Pos.Offset);
        } else if (value.Kind == TSqlExprKind::Unary && value.Text == "-" &&
                   value.Args.size() == 1 && value.Args[0]->Kind == TSqlExprKind::Number) {
            kind = 'M';
            ordinal = LiteralOrdinal(tokens_, value.Args[0]->Pos.Offset);
        } else if (value.Kind == TSqlExprKind::DateLiteral) {
            // The text follows the DATE or TIMESTAMP word.
            const auto word = std::find_if(tokens_.begin(), tokens_.end(), [&](const TToken& t) {
                return t.Offset == value.Pos.Offset;
            });
            // For a date literal the parameter is named by the ordinal of the text token after the
            // word. When that token is not found, ordinal stays -1 and the value takes the plain
            // path below.
            if (word != tokens_.end() && word + 1 != tokens_.end()) {
                kind = value.TypeName == "TIMESTAMP" ? 'T' : 'D';
                ordinal = LiteralOrdinal(tokens_, (word + 1)->Offset);
            }
        }
        if (ordinal >= 0) {
            const std::string name = LiteralParameterName(kind, ordinal);
            // A literal reached twice keeps its number, and a new one takes the next, so
            // parameters are numbered 1, 2 and so on in order of first use. Example: "#N0" then
            // "#S1" become ?1 and ?2.
            auto found = bindIndexes_.find(name);
            if (found == bindIndexes_.end()) {
                found = bindIndexes_.emplace(name, static_cast<int>(bindIndexes_.size()) + 1).first;
            }
            out.Mark(value.Pos);
            out << "?" << std::to_string(found->second);
            result_->LiteralColumns[name] = column.Type;
            return;
        }
    }
    if (LiteralFits(value, column.Type)) {
        WriteExpr(out, value);
        return;
    }
    out << "QM_COLUMN_VALUE(";
    WriteExpr(out, value);
    out << ", " << QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, column)) << ")";
}

TTranslation TSqlTranslator::TranslateInsert(const TInsert& insert) {
    TTranslation result;
    result_ = &result;
    const TResolvedTable table = ResolveDmlTarget(*insert.Target, result);
    std::vector<const TColumnDefinition*> columns;
    // With no column list every table column is a target, so any INSERT of this form into a table
    // with an identity ALWAYS column is refused.
    if (insert.Columns.empty()) {
        for (const TColumnDefinition& column : table.Columns) {
            if (column.Identity == "ALWAYS") {
                throw OraError(32795, "cannot insert into a generated always identity column",
                               insert.Target->Pos.Line, insert.Target->Pos.Column);
            }
            columns.push_back(&column);
        }
    } else {
        for (const TIdent& name : insert.Columns) {
            const TColumnDefinition& column = RequireColumn(table, name);
            if (column.Identity == "ALWAYS") {
                throw OraError(32795, "cannot insert into a generated always identity column",
                               name.Pos.Line, name.Pos.Column);
            }
            // A column named twice is caught by address, since RequireColumn returns references
            // into table.Columns.
            if (std::find(columns.begin(), columns.end(), &column) != columns.end()) {
                throw OraError(957, "duplicate column name", name.Pos.Line, name.Pos.Column);
            }
            columns.push_back(&column);
        }
    }
    TWriter out;
    out << "INSERT INTO " << table.SqlName;
    if (!insert.Query) {
        if (insert.Values.size() < columns.size()) {
            // The error points at the last value, or at the target when VALUES is empty.
            const TSqlPos pos =
                insert.Values.empty() ? insert.Target->Pos : insert.Values.back()->Pos;
            throw OraError(947, "not enough values", pos.Line, pos.Column);
        }
        if (insert.Values.size() > columns.size()) {
            const TSqlPos pos = insert.Values[columns.size()]->Pos;
            throw OraError(913, "too many values", pos.Line, pos.Column);
        }
        std::vector<std::size_t> given;
        // Values written as DEFAULT are left out of the column list so the stored default applies.
        // Example: columns (A, B, C) with VALUES (1, DEFAULT, 'x') give given = {0, 2}, which
        // writes (A, C) VALUES (1, 'x') with each value checked.
        for (std::size_t i = 0; i < insert.Values.size(); ++i) {
            if (!(insert.Values[i]->Kind == TSqlExprKind::Null &&
                  insert.Values[i]->Text == "DEFAULT")) {
                given.push_back(i);
            }
        }
        // With every value DEFAULT there is no column to list, so DEFAULT VALUES is written
        // instead.
        if (given.empty()) {
            out << " DEFAULT VALUES";
            return Finish(out);
        }
        out << " (";
        for (std::size_t k = 0; k < given.size(); ++k) {
            out << (k > 0 ? ", " : "") << QuoteIdentifier(columns[given[k]]->Name);
        }
        out << ") VALUES (";
        for (std::size_t k = 0; k < given.size(); ++k) {
            if (k > 0) {
                out << ", ";
            }
            WriteColumnValue(out, *insert.Values[given[k]], *columns[given[k]], table);
        }
        out << ")";
        return Finish(out);
    }
    out << " (";
    for (std::size_t k = 0; k < columns.size(); ++k) {
        out << (k > 0 ? ", " : "") << QuoteIdentifier(columns[k]->Name);
    }
    out << ") ";
    // The query's columns are named positionally and every value is
    // checked against its column; with «*» the count is not known here and
    // the values go in as they are.
    const TQuery* first = insert.Query.get();
    while (!first->Block) {
        first = first->Inner ? first->Inner.get() : first->Left.get();
    }
    const bool hasStar =
        std::any_of(first->Block->Items.begin(), first->Block->Items.end(),
                    [](const TSelectItem& i) { return i.Expr->Kind == TSqlExprKind::Star; });
    if (hasStar) {
        out << "SELECT * FROM (";
        WriteQuery(out, *insert.Query, false);
        out << ") WHERE QM_CONTINUE()";
        return Finish(out);
    }
    std::vector<std::string> names;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        names.push_back("QM$" + std::to_string(k + 1));
    }
    // forcedNames_ holds the positional names only while the query is written and is cleared
    // afterwards.
    forcedNames_ = names;
    out << "SELECT ";
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0) {
            out << ", ";
        }
        out << "QM_COLUMN_VALUE(" << QuoteIdentifier(names[k]) << ", "
            << QuoteLiteral(ColumnValueDescriptor(table.Owner, table.Name, *columns[k])) << ")";
    }
    out << " FROM (";
    WriteQuery(out, *insert.Query, true);
    out << ")";
    forcedNames_.clear();
    return Finish(out);
}

// Every DML condition starts with QM_CONTINUE(). The user's condition is parenthesised so that an
// OR inside it cannot bind looser than the AND and get past QM_CONTINUE.
void TSqlTranslator::WriteDmlCondition(TWriter& out, const TExpr* where) {
    // QM_CONTINUE lets a break stop the statement between rows.
    out << " WHERE QM_CONTINUE()";
    if (where != nullptr) {
        out << " AND (";
        WriteExpr(out, *where);
        out << ")";
    }
}

TTranslation TSqlTranslator::TranslateUpdate(const TUpdate& update) {
    TTranslation result;
    result_ = &result;
    const TResolvedTable table = ResolveDmlTarget(*update.Target, result);
    TWriter out;
    out << "UPDATE " << table.SqlName << " AS " << QuoteIdentifier(ExposedName(*update.Target))
        << " SET ";
    for (std::size_t i = 0; i < update.Sets.size(); ++i) {
        const TSetClause& set = update.Sets[i];
        if (i > 0) {
            out << ", ";
        }
        // A SET of several columns is written as a tuple assignment. The columns must exist, and
        // the value is written with WriteExpr rather than WriteColumnValue.
        if (set.Columns.size() > 1) {
            out << "(";
            for (std::size_t c = 0; c < set.Columns.size(); ++c) {
                RequireColumn(table, set.Columns[c]);
                out << (c > 0 ? ", " : "") << QuoteIdentifier(set.Columns[c].Name);
            }
            out << ") = ";
            WriteExpr(out, *set.Value);
            continue;
        }
        const TColumnDefinition& column = RequireColumn(table, set.Columns[0]);
        if (column.Identity == "ALWAYS") {
            throw OraError(32796, "cannot update a generated always identity column",
                           set.Columns[0].Pos.Line, set.Columns[0].Pos.Column);
        }
        out << QuoteIdentifier(column.Name) << " = ";
        // SET column = DEFAULT writes NULL when there is no default text. Otherwise the parsed
        // default is checked against the column, with its literals never turned into parameters.
        if (set.IsDefault) {
            if (column.DefaultText.empty()) {
                out << "NULL";
            } else {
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
            continue;
        }
        WriteColumnValue(out, *set.Value, column, table);
    }
    WriteDmlCondition(out, update.Where.get());
    return Finish(out);
}

TTranslation TSqlTranslator::TranslateDelete(const TDelete& remove) {
    TTranslation result;
    result_ = &result;
    const TResolvedTable table = ResolveDmlTarget(*remove.Target, result);
    TWriter out;
    out << "DELETE FROM " << table.SqlName << " AS "
        << QuoteIdentifier(ExposedName(*remove.Target));
    WriteDmlCondition(out, remove.Where.get());
    return Finish(out);
}

// MERGE becomes up to two statements, the UPDATE first and the INSERT second, each with its own
// translation and parameter numbering. The order matters: the INSERT takes only source rows with
// no matching target row, so running it first would let the UPDATE then change rows it had just
// inserted.
std::vector<TTranslation> TSqlTranslator::TranslateMerge(const TMerge& merge) {
    std::vector<TTranslation> statements;
    const std::string targetAlias = QuoteIdentifier(ExposedName(*merge.Target));
    if (merge.HasUpdate) {
        TTranslation result;
        result_ = &result;
        bindIndexes_.clear();
        const TResolvedTable table = ResolveDmlTarget(*merge.Target, result);
        TWriter out;
        out << "UPDATE " << table.SqlName << " AS " << targetAlias << " SET ";
        for (std::size_t i = 0; i < merge.UpdateSets.size(); ++i) {
            const TSetClause& set = merge.UpdateSets[i];
            // Only single-column SETs that are not DEFAULT are translated.
            if (set.Columns.size() != 1 || set.IsDefault) {
                throw NotSupported("this SET clause in MERGE");
            }
            const TColumnDefinition& column = RequireColumn(table, set.Columns[0]);
            out << (i > 0 ? ", " : "") << QuoteIdentifier(column.Name) << " = ";
            WriteColumnValue(out, *set.Value, column, table);
        }
        // The source is joined through UPDATE ... FROM. The ON condition, plus the update's own
        // condition when present, picks the target rows to change.
        out << " FROM ";
        WriteTableRef(out, *merge.Source);
        out << " WHERE ";
        WriteExpr(out, *merge.On);
        if (merge.UpdateWhere) {
            out << " AND ";
            WriteExpr(out, *merge.UpdateWhere);
        }
        statements.push_back(Finish(out));
    }
    if (merge.HasInsert) {
        TTranslation result;
        result_ = &result;
        bindIndexes_.clear();
        const TResolvedTable table = ResolveDmlTarget(*merge.Target, result);
        std::vector<const TColumnDefinition*> columns;
        if (merge.InsertColumns.empty()) {
            for (const TColumnDefinition& column : table.Columns) {
                columns.push_back(&column);
            }
        } else {
            for (const TIdent& name : merge.InsertColumns) {
                columns.push_back(&RequireColumn(table, name));
            }
        }
        // These count errors carry no position.
        if (merge.InsertValues.size() < columns.size()) {
            throw OraError(947, "not enough values");
        }
        if (merge.InsertValues.size() > columns.size()) {
            throw OraError(913, "too many values");
        }
        TWriter out;
        out << "INSERT INTO " << table.SqlName << " (";
        for (std::size_t k = 0; k < columns.size(); ++k) {
            out << (k > 0 ? ", " : "") << QuoteIdentifier(columns[k]->Name);
        }
        out << ") SELECT ";
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0) {
                out << ", ";
            }
            WriteColumnValue(out, *merge.InsertValues[k], *columns[k], table);
        }
        out << " FROM ";
        WriteTableRef(out, *merge.Source);
        // The NOT EXISTS subquery names the target by the statement's alias, so the ON condition's
        // references to the target resolve inside it.
        out << " WHERE NOT EXISTS (SELECT 1 FROM " << table.SqlName << " AS " << targetAlias
            << " WHERE ";
        WriteExpr(out, *merge.On);
        out << ")";
        if (merge.InsertWhere) {
            out << " AND ";
            WriteExpr(out, *merge.InsertWhere);
        }
        // SQLite reads «SELECT ... FROM x WHERE ... ON CONFLICT» ambiguously
        // without it.
        out << " AND 1";
        statements.push_back(Finish(out));
    }
    return statements;
}

// Translates one expression on its own into a translation of its own, with no target resolved.
TTranslation TSqlTranslator::TranslateStandaloneExpression(const TExpr& expr) {
    TTranslation result;
    result_ = &result;
    TWriter out;
    WriteExpr(out, expr);
    return Finish(out);
}

}  // namespace quillmark::sandbox
