// Runs DDL: every CREATE, ALTER and DROP, TRUNCATE, RENAME, COMMENT,
// GRANT, REVOKE, ANALYZE and PURGE. DDL commits the open transaction before
// it runs and is committed itself (or undone as a whole when it fails).
// The triggers on the DDL of the user's schema and of the database fire
// inside that transaction when the runner is given their bodies' runner.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/sandbox/ddl/DdlTriggers.h"
#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TDdlRunner {
public:
    TDdlRunner(TSessionState& session, TSandboxResolver& resolver,
               TTriggerBodyRunner triggerBodies = {})
        : session_(session), resolver_(resolver), triggerBodies_(std::move(triggerBodies)) {}

    std::unique_ptr<TOracleCursor> Run(std::string_view text, const std::vector<TToken>& tokens,
                                       const TStatementInfo& info);

private:
    int Create(TTokenStream& tokens, const TStatementInfo& info);
    int Alter(TTokenStream& tokens, const TStatementInfo& info);
    void Drop(TTokenStream& tokens, const TStatementInfo& info);
    void CreateSequence(TTokenStream& tokens);
    void AlterSequence(TTokenStream& tokens);
    void CreateSynonym(TTokenStream& tokens, bool orReplace, bool isPublic);
    int CompileSynonym(TTokenStream& tokens);
    void CreateUser(TTokenStream& tokens);
    void AlterUser(TTokenStream& tokens);
    void DropUser(TTokenStream& tokens);
    void Rename(TTokenStream& tokens);
    void Comment(TTokenStream& tokens);
    void Grant(TTokenStream& tokens, bool revoke);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    TTriggerBodyRunner triggerBodies_;
    std::string_view text_;
    std::string schemaFileToDelete_;
};

}  // namespace quillmark::sandbox
