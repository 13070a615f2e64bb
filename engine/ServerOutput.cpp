// Server output (DBMS_OUTPUT) around every statement: the buffer is enabled
// before it and the lines it wrote are printed after it.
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

}  // namespace quillmark
