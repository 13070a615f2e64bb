// Runs what a session sends as PL/SQL: an anonymous block (BEGIN ...,
// DECLARE ...) or CALL. The block is compiled first by the same front end
// as stored units (a block that does not compile fails with ORA-06550 and
// its PLS- errors), then interpreted; an unhandled exception fails the
// call with Oracle's error and the ORA-06512 lines of its way out, and
// the block's own work is undone.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/StatementClassifier.h"

namespace quillmark::sandbox {

class TPlSqlRunner {
public:
    TPlSqlRunner(TSessionState& session, TSandboxResolver& resolver,
                 plsql::TPlSqlSessionState& state, plsql::TSqlRunner runSql)
        : session_(session), resolver_(resolver), state_(state), runSql_(std::move(runSql)) {}

    std::unique_ptr<TOracleCursor> Run(std::string_view text, const std::vector<TToken>& tokens,
                                       const TStatementInfo& info,
                                       std::vector<TOracleVariable>& binds);
    // A stored function that a SQL statement calls; its errors as the
    // statement reports them (ORA-06575 when it is invalid).
    TOracleValue CallFunction(const std::vector<std::string>& name,
                              const std::vector<TOracleValue>& arguments);

    // The body of a trigger on DDL events (see TDdlTriggers); its errors
    // as a block's, the ORA-06512 lines counted from the body.
    void RunEventTrigger(const TObjectRecord& trigger);
    // The body of a trigger on a table or view for a row or its statement
    // (see TTriggeredDml); the ORA-06512 lines name the trigger.
    void RunTableTrigger(const TObjectRecord& trigger, TTriggerRow& row);

private:
    TSessionState& session_;
    TSandboxResolver& resolver_;
    plsql::TPlSqlSessionState& state_;
    plsql::TSqlRunner runSql_;
};

}  // namespace quillmark::sandbox
