// Server output (DBMS_OUTPUT) around every statement, and the hooks of
// automatic tracing.
#include <optional>

#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

void TVlOracleScript::EnableServerOutput() {
    if (session_ == nullptr) {
        throw NotConnectedError();
    }
    session_->EnableDbmsOutput(ServerOutputSize);
}

void TVlOracleScript::PrintServerOutput() {
    if (session_ == nullptr) {
        throw NotConnectedError();
    }
    AddSmallBlankLine();
    while (const std::optional<std::string> line = session_->DbmsOutputGetLine()) {
        AddLine(*line, clBlack);
    }
}

// Statistics and execution plans are printed by the AUTOTRACE support, which
// hooks in here; until SET AUTOTRACE turns them on these do nothing.
void TVlOracleScript::SnapshotStatistics(TVlOracleCommand&, TCommandContext&) {}
void TVlOracleScript::CollectStatistics(TVlOracleCommand&, TCommandContext&) {}
void TVlOracleScript::PrintStatistics(TVlOracleCommand&, TCommandContext&) {}
void TVlOracleScript::PrintExplainPlan(TVlOracleCommand&, TCommandContext&) {}

}  // namespace quillmark
