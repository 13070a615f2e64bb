#include "oracle/OracleError.h"

namespace quillmark {

EOracleError::EOracleError(const std::string& message, int errorCode, int errorLine,
                           int errorPosition)
    : std::runtime_error(message),
      errorCode_(errorCode),
      errorLine_(errorLine),
      errorPosition_(errorPosition) {}

EVariableNotDeclared::EVariableNotDeclared(std::string_view name)
    : std::runtime_error("Variable " + std::string(name) + " not declared") {}

EOracleError NotConnectedError() {
    return EOracleError("ORA-03114: not connected to ORACLE", 3114);
}

}  // namespace quillmark
