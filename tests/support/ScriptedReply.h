// What the scripted session does with a statement a test expects: the rows it
// returns, the outcome it reports, the error it raises, the values it assigns
// to bind variables and the DBMS_OUTPUT lines it writes. Every setter returns
// the reply, so a test states it in one expression:
//
//   session.On("SELECT ename, sal FROM emp")
//       .Columns({{"ENAME", ftString, 10}, {"SAL", ftInteger}})
//       .Row({"KING", 5000})
//       .Row({"BLAKE", NullValue})
//       .FunctionCode(4);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleError.h"
#include "oracle/OracleValue.h"

namespace quillmark {

class TScriptedReply {
public:
    TScriptedReply& Columns(std::vector<TColumnInfo> columns);
    // One value per column. A text in a CLOB or BLOB column becomes a LOB
    // holding it.
    TScriptedReply& Row(TOracleRow values);
    TScriptedReply& FunctionCode(int code);
    // Rows the statement changed; without it a query reports the rows
    // fetched so far and any other statement 0.
    TScriptedReply& RowsProcessed(int64_t count);
    TScriptedReply& WarningFlags(int flags);
    // The statement fails with this error (Oracle message text and number,
    // error line and position).
    TScriptedReply& Error(std::string message, int code, int errorLine = 0, int errorPosition = 0);
    // After the statement the bind variable Name (with or without ":") holds
    // Value; a CLOB variable's locator gets Value as its content. The
    // statement must bind the variable.
    TScriptedReply& Assigns(std::string name, TOracleValue value);
    // DBMS_OUTPUT lines the statement writes (kept only while DBMS_OUTPUT is
    // enabled in the session, as on a server).
    TScriptedReply& Prints(std::vector<std::string> lines);
    // The statement runs until the session's Break and then fails with
    // ORA-01013; a Break that came first is kept for it.
    TScriptedReply& WaitsForBreak();

private:
    friend class TScriptedSession;
    friend class TScriptedCursor;

    std::vector<TColumnInfo> columns_;
    std::vector<TOracleRow> rows_;
    int functionCode_ = 0;
    std::optional<int64_t> rowsProcessed_;
    int warningFlags_ = 0;
    std::optional<EOracleError> error_;
    std::vector<std::pair<std::string, TOracleValue>> assignments_;
    std::vector<std::string> outputLines_;
    bool waitsForBreak_ = false;
};

}  // namespace quillmark
