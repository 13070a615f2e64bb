#include "engine/SettingsCommands.h"

#include "engine/VlOracleScript.h"

namespace quillmark {

void RegisterSettingsCommands(TVlOracleScript& script) {
    script.SetCommandHandler(ckSet, ExecuteSetCommand);
    script.SetCommandHandler(ckShow, ExecuteShowCommand);
    script.SetCommandHandler(ckDescribe, ExecuteDescribeCommand);
}

}  // namespace quillmark
