// Running one command: echo, the OnCommand veto and the dispatch by kind.
#include <exception>

#include "base/Cp1251.h"
#include "engine/CommandEcho.h"
#include "engine/ScriptWords.h"
#include "engine/VlOracleScript.h"

namespace quillmark {

void TVlOracleScript::ExecuteCommand(TVlOracleCommand& command) {
    TCommandContext context;
    if (command.Kind != ckConnect && Echo) {
        EchoCommand(output_, command.SourceText, EchoPrompt(Invitation(), ShowTime));
    }
    if (OnCommand) {
        OnCommand(*this, context.Handled);
        if (context.Handled) {
            return;
        }
    }
    try {
        DispatchCommand(command, context);
    } catch (const std::exception& error) {
        AddLine(error.what(), clRed);
    }
}

void TVlOracleScript::DispatchCommand(TVlOracleCommand& command, TCommandContext& context) {
    switch (command.Kind) {
        case ckRemark:
            return;
        case ckExecute:
            RunExecuteCommand(command, context);
            return;
        case ckSelect:
            context.ListingWidth = CharWidth;
            ExecuteStatement(command, context, command.Text);
            return;
        default:
            break;
    }
    if (IsSqlPlusKind(command.Kind)) {
        const auto handler = commandHandlers_.find(command.Kind);
        if (handler == commandHandlers_.end()) {
            throw std::runtime_error("Неподдерживаемая команда: "_cp + command.Caption);
        }
        handler->second(*this, command, context);
        return;
    }
    ExecuteStatement(command, context, command.Text);
}

// EXEC[UTE] runs the rest of its line as an anonymous block; the command's
// text becomes that block.
void TVlOracleScript::RunExecuteCommand(TVlOracleCommand& command, TCommandContext& context) {
    const std::size_t start = WordStart(command.Text, 2);
    const std::string call = start <= command.Text.size() ? command.Text.substr(start - 1) : "";
    command.Text = "BEGIN \r\n" + call + ";\r\nEND;";
    ExecuteStatement(command, context, command.Text);
}

}  // namespace quillmark
