// SQL inside PL/SQL: embedded statements with the PL/SQL variables they
// name bound as bind variables, SELECT ... INTO, cursor FOR loops and
// EXECUTE IMMEDIATE, all run through the session's SQL path.
#include <set>

#include "base/AsciiText.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlErrors.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// RunSql uses these kinds for three things: to set the block's savepoint, to refuse RETURNING
// INTO, and to take SQL%ROWCOUNT from RowsProcessed.
bool IsDml(const std::string& kind) {
    return kind == "INSERT" || kind == "UPDATE" || kind == "DELETE" || kind == "MERGE";
}

}  // namespace

// Every embedded, cursor and dynamic statement reaches the session's SQL path here, after a check
// for a break request.
std::unique_ptr<TOracleCursor> TInterpreter::RunText(std::string_view text,
                                                     std::vector<TOracleVariable>& binds) {
    CheckBreak();
    // A statement can end the transaction, for example a COMMIT run through EXECUTE IMMEDIATE.
    // That also removes the block's savepoint, so the flag is dropped and EndBlockWork will not
    // roll back to a savepoint that no longer exists. This runs on both success and failure.
    auto settle = [this] {
        if (blockSavepoint_ && !session_.Connection().InTransaction()) {
            blockSavepoint_ = false;
        }
    };
    try {
        auto cursor = runSql_(text, binds);
        settle();
        return cursor;
    } catch (const EOracleError& error) {
        settle();
        // A cancelled call leaves as CancelledError rather than as a PL/SQL exception. Any other
        // Oracle error becomes a TPlSqlException that the block's handlers can match.
        if (error.ErrorCode() == 1013 || session_.Connection().BreakRequested()) {
            throw CancelledError();
        }
        throw TPlSqlException::FromOracle(error);
    }
}

// Called once when the block's work ends. The flag is cleared first, so a later call does nothing.
// With no transaction left, the savepoint went with it. A failed block rolls back to QM$BLOCK and
// then releases it. A block that succeeded only releases it, which keeps its changes in the
// surrounding transaction.
void TInterpreter::EndBlockWork(bool failed) {
    if (!blockSavepoint_) {
        return;
    }
    blockSavepoint_ = false;
    if (!session_.Connection().InTransaction()) {
        return;
    }
    // A ROLLBACK TO a savepoint older than the block's has removed it:
    // then there is nothing left to undo or keep.
    sqlite3* db = session_.Db().Handle();
    if (failed) {
        sqlite3_exec(db, "ROLLBACK TO \"QM$BLOCK\"", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "RELEASE \"QM$BLOCK\"", nullptr, nullptr, nullptr);
}

// On success, At ends on the construct's last token, and the caller's loop increment then moves
// past it. For the tokens v ( 2 ), At goes from v to the closing parenthesis.
TOracleValue TInterpreter::CollectionInSql(const TVariable& variable,
                                           const std::vector<TPlSqlToken>& tokens, std::size_t& at,
                                           std::size_t end, TScope& scope) {
    const TPlCollection& collection = variable.Collection;
    auto is = [&](std::size_t k, const char* symbol) {
        return k < end && tokens[k].IsSymbol(symbol);
    };
    // v(i) with a literal or a variable as the subscript.
    if (is(at + 1, "(") && at + 3 < end && is(at + 3, ")")) {
        const TPlSqlToken& index = tokens[at + 2];
        std::optional<TOracleValue> subscript;
        if (index.Kind == TTokenKind::Number) {
            subscript = ValueNumber(TOracleValue(index.Value));
        } else if (index.Kind == TTokenKind::String) {
            subscript = TOracleValue(index.Value);
        } else if (index.IsName()) {
            const TVariable* named = FindVariable(index.Value, scope);
            if (named != nullptr && named->Type.Kind != TPlTypeKind::Collection &&
                named->Type.Kind != TPlTypeKind::Record && !named->IsException) {
                subscript = named->Value;
            }
        }
        if (subscript) {
            at += 3;
            return collection.Get(*subscript);
        }
    }
    // v.COUNT, v.FIRST, v.LAST, v.LIMIT.
    if (is(at + 1, ".") && at + 2 < end && !is(at + 3, "(")) {
        const std::string& method = tokens[at + 2].Value;
        std::optional<TOracleValue> value;
        if (method == "COUNT") {
            value = TOracleValue(collection.Count());
        } else if (method == "FIRST") {
            value = collection.First();
        } else if (method == "LAST") {
            value = collection.Last();
        } else if (method == "LIMIT") {
            value = collection.Limit();
        }
        if (value) {
            at += 2;
            return *value;
        }
    }
    // v directly inside TABLE( gets its own message; every other unmatched use gets the general
    // one.
    const bool inTable = at >= 2 && tokens[at - 1].IsSymbol("(") && tokens[at - 2].IsWord("TABLE");
    throw Unsupported(
        inTable ? "TABLE() of a PL/SQL collection" : "this use of a collection in SQL",
        tokens[at].Pos);
}

// Builds the statement text to send: the tokens from FirstToken to EndToken, without the INTO
// clause. Each PL/SQL value is replaced by a placeholder from AddBind, and the pieces are joined
// by single spaces, so the source's own spacing is lost.
std::string TInterpreter::SqlText(const TSqlStatement& sql, const TPlSqlUnit& unit, TScope& scope,
                                  std::vector<TOracleVariable>& binds) {
    // Columns of the statement's tables win over PL/SQL variables of the same name.
    std::set<std::string> columns;
    // Only local tables and views named by one or two parts add column names. Remote objects,
    // longer names and unresolved names add none.
    for (const TSqlObjectRef& table : sql.Tables) {
        if (table.Remote || table.Name.size() > 2) {
            continue;
        }
        const std::string owner = table.Name.size() == 2 ? table.Name[0].Name : std::string();
        const auto object =
            resolver_.FindObject(owner, table.Name.back().Name, session_.Schema(), nullptr);
        if (!object) {
            continue;
        }
        if (object->Type == "TABLE") {
            for (const TColumnDefinition& column : session_.Catalog().Columns(object->Id)) {
                columns.insert(column.Name);
            }
        } else if (object->Type == "VIEW") {
            for (const std::string& column : session_.Catalog().ViewColumnNames(object->Id)) {
                columns.insert(column);
            }
        }
    }
    const std::vector<TPlSqlToken>& tokens = unit.Tokens;
    std::string text;
    auto append = [&text](const std::string& piece) {
        if (!text.empty()) {
            text += ' ';
        }
        text += piece;
    };
    for (std::size_t i = sql.FirstToken; i < sql.EndToken; ++i) {
        if (i >= sql.IntoFirst && i < sql.IntoEnd) {
            continue;
        }
        const TPlSqlToken& token = tokens[i];
        // A name after a dot is a qualifier's member, such as t.col or rec.field, so it is never
        // replaced by a variable.
        const bool afterDot = i > sql.FirstToken && tokens[i - 1].IsSymbol(".");
        const bool columnFollows =
            i + 2 < sql.EndToken && tokens[i + 1].IsSymbol(".") && tokens[i + 2].IsName();
        // :NEW.column and :OLD.column in a trigger's body, NEW.column and
        // OLD.column in its WHEN condition.
        const bool rowName =
            token.Kind == TTokenKind::BindVariable ||
            (rowNamesWithoutColon_ && token.IsName() && !afterDot &&
             (ascii::Upper(token.Value) == newName_ || ascii::Upper(token.Value) == oldName_));
        // :NEW . SAL becomes one placeholder. i += 2 skips the dot and the column name.
        if (triggerRow_ != nullptr && rowName && columnFollows) {
            const TTarget target = TriggerRowTarget(token.Value, tokens[i + 2].Value, token.Pos);
            append(AddBind(binds, *target.RowValue));
            i += 2;
            continue;
        }
        // Any other bind variable takes its value from the binds of the call that started the
        // block.
        if (token.Kind == TTokenKind::BindVariable) {
            append(AddBind(binds, BindNamed(token.Value).Value));
            continue;
        }
        if (token.IsName() && !afterDot) {
            TVariable* variable = FindVariable(token.Value, scope);
            const bool dotFollows =
                i + 2 < sql.EndToken && tokens[i + 1].IsSymbol(".") && tokens[i + 2].IsName();
            // For rec.field, if the field name appears twice the last match is used. A field the
            // record lacks raises PLS-00302 at the field's token.
            if (variable != nullptr && variable->Type.Kind == TPlTypeKind::Record && dotFollows &&
                columns.count(token.Value) == 0) {
                const std::string& field = tokens[i + 2].Value;
                const TOracleValue* value = nullptr;
                for (const auto& item : variable->Fields) {
                    if (item.first == field) {
                        value = &item.second;
                    }
                }
                if (value == nullptr) {
                    throw PlsError(tokens[i + 2].Pos,
                                   "PLS-00302: component '" + field + "' must be declared");
                }
                append(AddBind(binds, *value));
                i += 2;
                continue;
            }
            const bool callFollows = i + 1 < sql.EndToken && tokens[i + 1].IsSymbol("(");
            // CollectionInSql advances i past the tokens it consumes, or throws if the use is not
            // one it can handle.
            if (variable != nullptr && variable->Type.Kind == TPlTypeKind::Collection &&
                columns.count(token.Value) == 0) {
                append(AddBind(binds, CollectionInSql(*variable, tokens, i, sql.EndToken, scope)));
                continue;
            }
            // An undeclared bare name that is not a column may be an attribute of the DDL event
            // being handled; if it is, its value is bound.
            if (variable == nullptr && !dotFollows && !callFollows &&
                columns.count(token.Value) == 0) {
                if (const auto attribute = DdlEventAttribute(session_.DdlEvent(), token.Value)) {
                    append(AddBind(binds, *attribute));
                    continue;
                }
            }
            // A plain scalar variable is bound by value. Exceptions, records, names before a dot
            // or parenthesis, and names that are columns all stay as text.
            if (variable != nullptr && !variable->IsException &&
                variable->Type.Kind != TPlTypeKind::Record && !dotFollows && !callFollows &&
                columns.count(token.Value) == 0) {
                append(AddBind(binds, variable->Value));
                continue;
            }
        }
        append(token.Text);
    }
    return text;
}

// A record with no fields, such as cursor%ROWTYPE not yet filled, takes the columns' upper-cased
// names and values, up to the shorter of the two lists. Otherwise the values are assigned by
// position: a 2-field record given a 3-column row raises ORA-00913, and one given a 1-column row
// raises ORA-00947.
void TInterpreter::FillRecord(TVariable& record, const TOracleRow& row,
                              const std::vector<TColumnInfo>& columns) {
    if (record.Fields.empty()) {
        // cursor%ROWTYPE: the fields are the query's columns.
        for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
            record.Fields.emplace_back(ascii::Upper(columns[i].Name), row[i]);
        }
        return;
    }
    if (record.Fields.size() != row.size()) {
        throw TPlSqlException::Oracle(
            row.size() < record.Fields.size() ? 947 : 913,
            row.size() < record.Fields.size() ? "not enough values" : "too many values");
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        record.Fields[i].second = row[i];
    }
}

// SELECT ... INTO needs exactly one row. With no row, SQL%ROWCOUNT is 0 and NO_DATA_FOUND
// (ORA-01403) is raised. A second row sets it to 2 and raises TOO_MANY_ROWS (ORA-01422) before
// anything is assigned.
void TInterpreter::IntoTargets(const std::vector<TExprPtr>& targets, TOracleCursor& cursor,
                               TScope& scope) {
    TOracleRow row;
    if (!cursor.Fetch(row)) {
        rowCount_ = 0;
        throw PredefinedException(1403);
    }
    TOracleRow extra;
    if (cursor.Fetch(extra)) {
        rowCount_ = 2;
        throw PredefinedException(1422);
    }
    // One record takes the whole row, its fields by the columns' names.
    if (targets.size() == 1) {
        // A single target that is a whole record variable, not one of its fields, takes the whole
        // row. Any other list of targets must match the row's width.
        const TTarget target = ResolveTarget(*targets[0], scope);
        if (target.Variable != nullptr && target.Field.empty() &&
            target.Variable->Type.Kind == TPlTypeKind::Record) {
            FillRecord(*target.Variable, row, cursor.Columns());
            rowCount_ = 1;
            return;
        }
    }
    if (row.size() != targets.size()) {
        throw TPlSqlException::Oracle(
            row.size() < targets.size() ? 947 : 913,
            row.size() < targets.size() ? "not enough values" : "too many values");
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Assign(*targets[i], row[i], scope);
    }
    rowCount_ = 1;
}

// SELECT needs INTO here, and PLS-00428 is raised before any SQL runs.
void TInterpreter::RunSql(const TSqlStatement& sql, TScope& scope) {
    if (sql.BulkCollect) {
        throw Unsupported("BULK COLLECT", sql.Pos);
    }
    if (IsDml(sql.Kind) && sql.IntoFirst != sql.IntoEnd) {
        throw Unsupported("RETURNING ... INTO", sql.Pos);
    }
    if (sql.Kind == "SELECT" && sql.IntoTargets.empty()) {
        throw PlsError(sql.Pos, "PLS-00428: an INTO clause is expected in this SELECT statement");
    }
    std::vector<TOracleVariable> binds;
    // The text is built from the running frame's unit, since the statement's token positions index
    // that unit.
    const std::string text = SqlText(sql, *frames_.back()->Unit, scope, binds);
    // Before the first DML of this interpreter, a transaction is ensured and QM$BLOCK is set. The
    // savepoint comes before the statement runs, so a failed block undoes exactly its own changes.
    // Later DML reuses the same savepoint.
    if (IsDml(sql.Kind) && !blockSavepoint_) {
        session_.EnsureTransaction();
        session_.Db().Exec("SAVEPOINT \"QM$BLOCK\"");
        blockSavepoint_ = true;
    }
    const auto cursor = RunText(text, binds);
    if (sql.Kind == "SELECT") {
        IntoTargets(sql.IntoTargets, *cursor, scope);
    } else if (IsDml(sql.Kind)) {
        rowCount_ = cursor->RowsProcessed();
    } else if (sql.Kind == "COMMIT" || sql.Kind == "ROLLBACK") {
        // The work is ended; a failure later no longer undoes it.
        if (!session_.Connection().InTransaction()) {
            blockSavepoint_ = false;
        }
    }
}

// Only the first part of a name expression is looked up. The variable counts as a cursor only if a
// declaration registered it in cursors_.
TVariable* TInterpreter::DeclaredCursor(const TPlSqlExpr* target, TScope& scope) {
    TVariable* variable =
        target != nullptr && target->Kind == TExprKind::Name && !target->Parts.empty()
            ? FindVariable(target->Parts[0].Name, scope)
            : nullptr;
    return variable != nullptr && cursors_.count(variable) > 0 ? variable : nullptr;
}

// The parameters live in a scope of their own whose parent is the caller's scope, so the query
// sees both and the parameters shadow the caller's names. Arguments come from a call in the second
// name part, as in c(1, 'X'). Each argument is matched by position when unnamed and by name
// otherwise; if several match, the last one wins.
std::string TInterpreter::CursorQuery(TVariable& variable, const TPlSqlExpr& target, TScope& scope,
                                      std::vector<TOracleVariable>& binds) {
    const TCursor& found = cursors_.at(&variable);
    const TPlSqlDeclaration& cursor = *found.Declaration;
    TScope parameters;
    parameters.Parent = &scope;
    const std::vector<TArgument> none;
    const std::vector<TArgument>& arguments =
        target.Parts.size() > 1 && target.Parts[1].Kind == TNamePart::TKind::Call
            ? target.Parts[1].Arguments
            : none;
    for (std::size_t i = 0; i < cursor.Parameters.size(); ++i) {
        const TParameter& parameter = cursor.Parameters[i];
        auto value = std::make_shared<TVariable>();
        value->Type = TypeOf(parameter.Type, scope);
        const TPlSqlExpr* actual = nullptr;
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            if (arguments[k].Name.empty() ? k == i : arguments[k].Name == parameter.Name.Name) {
                actual = arguments[k].Value.get();
            }
        }
        // Arguments and defaults are evaluated in the caller's scope and converted to the
        // parameter's type. A parameter with neither keeps the value a new TVariable starts with.
        if (actual != nullptr) {
            value->Value = ConvertTo(value->Type, Eval(*actual, scope));
        } else if (parameter.Default) {
            value->Value = ConvertTo(value->Type, Eval(*parameter.Default, scope));
        }
        parameters.Variables[parameter.Name.Name] = value;
    }
    // The query is rendered against the unit that declared the cursor, because its token positions
    // belong to that unit.
    return SqlText(*cursor.Query, *found.Unit, parameters, binds);
}

void TInterpreter::RunCursorStatement(const TPlSqlStatement& s, TScope& scope) {
    TVariable* variable = DeclaredCursor(s.Target.get(), scope);
    if (variable == nullptr || s.BulkCollect) {
        throw Unsupported(s.BulkCollect ? "BULK COLLECT" : "this cursor", s.Pos);
    }
    // The entry is created on first use; an open cursor is one whose Rows is set. OPEN of an open
    // cursor raises ORA-06511, and FETCH or CLOSE of a closed one raises ORA-01001.
    TOpenCursor& open = openCursors_[variable];
    if (s.Kind == TStatementKind::Open) {
        if (open.Rows) {
            throw PredefinedException(6511);
        }
        std::vector<TOracleVariable> binds;
        const std::string text = CursorQuery(*variable, *s.Target, scope, binds);
        open.Rows = RunText(text, binds);
        open.Count = 0;
        open.Fetched = false;
        open.Found = false;
        return;
    }
    if (!open.Rows) {
        throw PredefinedException(1001);
    }
    if (s.Kind == TStatementKind::Close) {
        // Closing drops the rows and the counters, so a reopened cursor starts afresh.
        openCursors_.erase(variable);
        return;
    }
    TOracleRow row;
    open.Fetched = true;
    open.Found = open.Rows->Fetch(row);
    // When no row is left, the INTO targets keep their values; only Fetched and Found record the
    // attempt. Count grows by one for each row fetched.
    if (!open.Found) {
        return;
    }
    ++open.Count;
    const TTarget record = s.Into.size() == 1 ? ResolveTarget(*s.Into[0], scope) : TTarget{};
    if (record.Variable != nullptr && record.Field.empty() &&
        record.Variable->Type.Kind == TPlTypeKind::Record) {
        FillRecord(*record.Variable, row, open.Rows->Columns());
        return;
    }
    if (row.size() != s.Into.size()) {
        throw TPlSqlException::Oracle(
            row.size() < s.Into.size() ? 947 : 913,
            row.size() < s.Into.size() ? "not enough values" : "too many values");
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        Assign(*s.Into[i], row[i], scope);
    }
}

// The query comes from inline SQL or from a declared cursor. It runs once, before the first
// iteration.
void TInterpreter::RunCursorFor(const TPlSqlStatement& s, TScope& scope, TFlow& flow) {
    std::vector<TOracleVariable> binds;
    std::string text;
    if (s.Sql) {
        text = SqlText(*s.Sql, *frames_.back()->Unit, scope, binds);
    } else {
        TVariable* variable = DeclaredCursor(s.Target.get(), scope);
        if (variable == nullptr) {
            throw Unsupported("this cursor FOR loop", s.Pos);
        }
        text = CursorQuery(*variable, *s.Target, scope, binds);
    }
    const auto cursor = RunText(text, binds);
    std::vector<std::string> names;
    for (const TColumnInfo& column : cursor->Columns()) {
        names.push_back(ascii::Upper(column.Name));
    }
    // The loop index is a record in a scope of its own, so it shadows outer names and is gone
    // after the loop. It starts with no fields.
    TScope loop;
    loop.Parent = &scope;
    auto record = std::make_shared<TVariable>();
    record->Type.Kind = TPlTypeKind::Record;
    loop.Variables[s.Index.Name] = record;
    // Each iteration fetches one row and rebuilds the record's fields from the column names. When
    // the rows run out, the loop ends.
    flow = RunLoop(s, loop, [&](TScope&) {
        TOracleRow row;
        if (!cursor->Fetch(row)) {
            return false;
        }
        record->Fields.clear();
        for (std::size_t i = 0; i < names.size() && i < row.size(); ++i) {
            record->Fields.emplace_back(names[i], row[i]);
        }
        return true;
    });
}

// The statement text is the value of the expression, with trailing blanks removed. Text that is
// empty after that raises ORA-00900.
void TInterpreter::RunExecuteImmediate(const TPlSqlStatement& s, TScope& scope) {
    if (s.BulkCollect) {
        throw Unsupported("BULK COLLECT", s.Pos);
    }
    if (!s.Returning.empty()) {
        throw Unsupported("RETURNING INTO of EXECUTE IMMEDIATE", s.Pos);
    }
    std::string text = ValueText(Eval(*s.Value, scope));
    while (!text.empty() && ascii::IsBlank(text.back())) {
        text.pop_back();
    }
    if (text.empty()) {
        throw TPlSqlException::Oracle(900, "invalid SQL statement");
    }
    // USING binds the placeholders in the order they first appear.
    std::vector<TOracleVariable> binds;
    // Placeholders are collected once each, in order of first appearance. For :a, :b, :a there are
    // two names, so USING needs exactly two values, and the repeated :a shares the first one.
    // Tokenizer errors become PL/SQL exceptions.
    std::vector<std::string> names;
    try {
        for (const TToken& token : Tokenize(text)) {
            if (token.Kind == TSqlTokenKind::Bind &&
                std::find(names.begin(), names.end(), token.Text) == names.end()) {
                names.push_back(token.Text);
            }
        }
    } catch (const EOracleError& error) {
        throw TPlSqlException::FromOracle(error);
    }
    // Fewer USING values than names raises ORA-01008; more raises ORA-01006.
    if (s.Using.size() < names.size()) {
        throw TPlSqlException::Oracle(1008, "not all variables bound");
    }
    if (s.Using.size() > names.size()) {
        throw TPlSqlException::Oracle(1006, "bind variable does not exist");
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        TOracleVariable bind;
        bind.Name = ":" + ascii::Upper(names[i]);
        // An OUT argument is not evaluated; its bind starts empty. The bind type follows the
        // value: integer, then date, else string.
        if (s.Using[i].Mode != TParameterMode::Out) {
            bind.Value = Eval(*s.Using[i].Value, scope);
        }
        bind.Type = bind.Value.IsInteger() ? vtInteger : (bind.Value.IsDate() ? vtDate : vtString);
        binds.push_back(bind);
    }
    const auto cursor = RunText(text, binds);
    // With INTO, the one-row rules of IntoTargets apply. Without it, only the listed statement
    // function codes update SQL%ROWCOUNT.
    if (!s.Into.empty()) {
        IntoTargets(s.Into, *cursor, scope);
    } else if (cursor->FunctionCode() == 2 || cursor->FunctionCode() == 3 ||
               cursor->FunctionCode() == 6 || cursor->FunctionCode() == 7 ||
               cursor->FunctionCode() == 189) {
        rowCount_ = cursor->RowsProcessed();
    }
    // After the statement runs, OUT and IN OUT arguments receive their bind's value, in USING
    // order.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (s.Using[i].Mode != TParameterMode::In) {
            Assign(*s.Using[i].Value, binds[i].Value, scope);
        }
    }
}

}  // namespace quillmark::sandbox::plsql
