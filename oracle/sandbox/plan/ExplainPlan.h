// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [schema.]table] FOR statement:
// translates the statement as if it were to run, asks SQLite for its query
// plan and writes that plan, in Oracle's operations, into the plan table
// (PLAN_TABLE by default). The rows belong to the session's transaction.
#pragma once

#include <memory>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/sandbox/sql/SqlTokenizer.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TExplainRunner {
public:
    TExplainRunner(TSessionState& session, TSandboxResolver& resolver)
        : session_(session), resolver_(resolver) {}

    std::unique_ptr<TOracleCursor> Run(const std::vector<TToken>& tokens);

private:
    TSessionState& session_;
    TSandboxResolver& resolver_;
};

}  // namespace quillmark::sandbox
