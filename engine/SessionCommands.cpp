#include "engine/SessionCommands.h"

#include <stdexcept>

#include "base/Cp1251.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

void RegisterSessionCommands(TVlOracleScript& script) {
    script.SetCommandHandler(ckDefine, ExecuteDefineCommand);
    script.SetCommandHandler(ckUndefine, ExecuteUndefineCommand);
    script.SetCommandHandler(ckVariable, ExecuteVariableCommand);
    script.SetCommandHandler(ckPrint, ExecutePrintCommand);
    script.SetCommandHandler(ckLob, ExecuteLobCommand);
    script.SetCommandHandler(ckConnect, ExecuteConnectCommand);
    script.SetCommandHandler(ckDisconnect, ExecuteDisconnectCommand);
    script.SetCommandHandler(ckPassword, ExecutePasswordCommand);
    script.SetCommandHandler(ckSpool, ExecuteSpoolCommand);
    script.SetCommandHandler(ckPrompt, ExecutePromptCommand);
    script.SetCommandHandler(ckRunScript, ExecuteRunScriptCommand);
    script.SetCommandHandler(ckExtract, ExecuteExtractCommand);
}

TOracleSession& ScriptSession(TVlOracleScript& script) {
    if (script.Session() == nullptr) {
        throw std::runtime_error("Скрипту не задан сеанс базы данных"_cp);
    }
    return *script.Session();
}

}  // namespace quillmark
