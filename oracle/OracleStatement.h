// What queries and datasets share: the statement text, the declared
// variables, the fields of the result and the outcome of the last execution.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleField.h"
#include "oracle/OracleVariables.h"

namespace quillmark {

class TOracleSession;

class TOracleStatement {
public:
    explicit TOracleStatement(TOracleSession* session = nullptr) : session_(session) {}
    TOracleStatement(const TOracleStatement&) = delete;
    TOracleStatement& operator=(const TOracleStatement&) = delete;
    virtual ~TOracleStatement() = default;

    TOracleSession* Session() const { return session_; }
    // Closes the statement object and binds it to another session.
    void SetSession(TOracleSession* session);

    // The statement text as lines joined by CR LF.
    std::string SQL() const;
    // Sets the text (split at CR LF, LF or CR; a final line break adds no
    // empty line) and closes the statement object, as do the other setters.
    void SetSQL(std::string_view text);
    const std::vector<std::string>& SQLLines() const { return sqlLines_; }
    void SetSQLLines(std::vector<std::string> lines);
    // Replaces line Index (from 0); raises std::out_of_range past the last line.
    void SetSQLLine(int index, std::string line);

    TOracleVariables& Variables() { return variables_; }
    const TOracleVariables& Variables() const { return variables_; }

    // Fields of the result of the last execution, read at the current row.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Index in [0, FieldCount()); raises std::out_of_range otherwise.
    TOracleField& Field(int index) { return fields_.at(static_cast<std::size_t>(index)); }
    const TOracleField& Field(int index) const {
        return fields_.at(static_cast<std::size_t>(index));
    }
    // Index of the field of that name (ASCII case ignored); -1 when none.
    int FieldIndex(std::string_view name) const;
    // Raises std::out_of_range naming the field when there is none.
    TOracleField& FieldByName(std::string_view name);

    // Outcome of the last execution; 0 before the first and after a failure.
    int FunctionCode() const { return functionCode_; }
    int64_t RowsProcessed() const { return rowsProcessed_; }
    int WarningFlags() const { return warningFlags_; }
    // Where the last execution failed (1-based); 0 when it did not or when
    // the server did not say.
    int ErrorLine() const { return errorLine_; }
    int ErrorPosition() const { return errorPosition_; }

    // Raised at the start of every execution, on the thread that runs it.
    std::function<void(TOracleStatement&)> BeforeQuery;

    // Releases the result: fields, rows and the server cursor. The outcome
    // of the last execution stays readable.
    virtual void Close();

protected:
    // Runs the statement through the session: raises BeforeQuery, pastes the
    // substitution variables, executes, copies the values the statement
    // assigned back into the variables and makes the fields. The result's
    // rows are fetched with FetchRow. Autonomous: the statement runs as an
    // autonomous transaction (TOracleSession::DoExecuteAutonomous).
    void Run(bool autonomous = false);
    // The next row of the result into Row; false when no row is left.
    bool FetchRow(TOracleRow& row);
    // The row the fields read; null for none. The row must stay in place
    // until the next call or Close.
    void SetCurrentRow(const TOracleRow* row) { currentRow_ = row; }
    bool HasCursor() const { return cursor_ != nullptr; }

private:
    TOracleSession* session_;
    std::vector<std::string> sqlLines_;
    TOracleVariables variables_;
    std::unique_ptr<TOracleCursor> cursor_;
    std::vector<TOracleField> fields_;
    const TOracleRow* currentRow_ = nullptr;
    int functionCode_ = 0;
    int64_t rowsProcessed_ = 0;
    int warningFlags_ = 0;
    int errorLine_ = 0;
    int errorPosition_ = 0;
};

}  // namespace quillmark
