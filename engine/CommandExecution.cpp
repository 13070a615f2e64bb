// Running one command: echo, the OnCommand veto and the dispatch by kind.
#include <exception>

#include "base/Cp1251.h"
#include "engine/CommandEcho.h"
#include "engine/CommandSource.h"
#include "engine/ScriptFiles.h"
#include "engine/ScriptWords.h"
#include "engine/SecretMask.h"
#include "engine/SpoolFile.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

void TVlOracleScript::ExecuteCommand(TVlOracleCommand& command) {
    TCommandContext context;
    if (command.Kind != ckConnect && Echo) {
        // The echo reaches the screen, the RTF document and the spool file:
        // no password in it.
        EchoCommand(output_, MaskPasswords(command.SourceText, false),
                    EchoPrompt(Invitation(), ShowTime));
    }
    if (OnCommand) {
        OnCommand(*this, context.Handled);
        if (context.Handled) {
            return;
        }
    }
    try {
        DispatchCommand(command, context);
    } catch (const EScriptFileError& error) {
        AddLine(error.what(), clRed);
        RecordOsFailure(error.Code());
        // A script file that does not run, or a host command, fails the
        // command; the other file commands keep their status.
        if (command.Kind == ckRunScript || command.Kind == ckStart || command.Kind == ckHost) {
            command.Status = csOracleError;
        }
    } catch (const TSpoolFileError& error) {
        if (command.Kind != ckSpool) {
            throw;
        }
        AddLine(error.what(), clRed);
        RecordOsFailure(0);
    } catch (const EOracleError& error) {
        // A statement that could not even start (no session, say) fails.
        AddLine(error.what(), clRed);
        if (!IsSqlPlusKind(command.Kind) || command.Kind == ckExecute) {
            command.Status = csOracleError;
            Root().sqlCode_ = error.ErrorCode();
        }
    } catch (const std::exception& error) {
        AddLine(error.what(), clRed);
    }
}

bool ReturnsRows(const TVlOracleCommand& command) {
    if (command.Kind == ckSelect) {
        return true;
    }
    if (command.Kind != ckSql) {
        return false;
    }
    // A query that does not begin with SELECT: a WITH clause, or a
    // parenthesised query before UNION and the like.
    const std::string_view caption = command.Caption;
    return caption.starts_with("(") || caption.starts_with("WITH ") || caption == "WITH";
}

void TVlOracleScript::DispatchCommand(TVlOracleCommand& command, TCommandContext& context) {
    switch (command.Kind) {
        case ckRemark:
            return;
        case ckExecute:
            RunExecuteCommand(command, context);
            return;
        default:
            break;
    }
    if (ReturnsRows(command)) {
        context.ListingWidth = CharWidth;
        ExecuteStatement(command, context, command.Text);
        return;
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
    // The call as written: its string literals keep their case and blanks.
    const std::string call = ArgumentsAsWritten(command);
    command.Text = "BEGIN \r\n" + call + ";\r\nEND;";
    ExecuteStatement(command, context, command.Text);
}

}  // namespace quillmark
