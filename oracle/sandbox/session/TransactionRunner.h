// COMMIT, ROLLBACK [TO SAVEPOINT], SAVEPOINT, SET TRANSACTION and the
// statements that change only the session (ALTER SESSION, SET ROLE, SET
// CONSTRAINTS).
#pragma once

#include <memory>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TTransactionRunner {
public:
    explicit TTransactionRunner(TSessionState& session) : session_(session) {}

    std::unique_ptr<TOracleCursor> Run(const std::vector<TToken>& tokens,
                                       const TStatementInfo& info);
    std::unique_ptr<TOracleCursor> RunSessionStatement(const std::vector<TToken>& tokens,
                                                       const TStatementInfo& info);

private:
    TSessionState& session_;
};

}  // namespace quillmark::sandbox
