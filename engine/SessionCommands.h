// The SQL*Plus commands of variables, the session, output and files:
// DEFINE, UNDEFINE, VARIABLE, PRINT, LOB, CONNECT, DISCONNECT, PASSWORD,
// SPOOL, PROMPT, "@" and EXTRACT DDL. (REMARK needs no handler: its echo is
// all it does.)
#pragma once

namespace quillmark {

class TOracleSession;
class TVlOracleScript;
class TVlOracleCommand;
struct TCommandContext;

// Registers the handlers below with the component.
void RegisterSessionCommands(TVlOracleScript& script);

// The script's session; raises a message when the component has none.
TOracleSession& ScriptSession(TVlOracleScript& script);

// DEFINE [name [= value]]: sets, shows or lists substitution variables.
void ExecuteDefineCommand(TVlOracleScript& script, TVlOracleCommand& command,
                          TCommandContext& context);
// UNDEFINE name...: removes substitution variables.
void ExecuteUndefineCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context);
// VARIABLE [name type | name = value]: declares, assigns or lists bind variables.
void ExecuteVariableCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context);
// PRINT [name... | &FIELD(n)]: shows bind variables or a field of the last query.
void ExecutePrintCommand(TVlOracleScript& script, TVlOracleCommand& command,
                         TCommandContext& context);
// LOB {READ var | WRITE var | SAVE file | LOAD file | CLEAR} 'query'.
void ExecuteLobCommand(TVlOracleScript& script, TVlOracleCommand& command,
                       TCommandContext& context);
// CONNECT user/password@database [AS mode]; OnLogon completes a partial one.
void ExecuteConnectCommand(TVlOracleScript& script, TVlOracleCommand& command,
                           TCommandContext& context);
// DISCONNECT.
void ExecuteDisconnectCommand(TVlOracleScript& script, TVlOracleCommand& command,
                              TCommandContext& context);
// PASSWORD [user]: OnChangePassword asks for the new password.
void ExecutePasswordCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context);
// SPOOL [file | OFF | OUT].
void ExecuteSpoolCommand(TVlOracleScript& script, TVlOracleCommand& command,
                         TCommandContext& context);
// PROMPT text: prints the rest of the line as written, references replaced.
void ExecutePromptCommand(TVlOracleScript& script, TVlOracleCommand& command,
                          TCommandContext& context);
// @file: runs a script file in a temporary component and appends its output.
void ExecuteRunScriptCommand(TVlOracleScript& script, TVlOracleCommand& command,
                             TCommandContext& context);
// EXTRACT DDL [type] [owner.]name [IN FILE file]: stored source as a script.
void ExecuteExtractCommand(TVlOracleScript& script, TVlOracleCommand& command,
                           TCommandContext& context);

}  // namespace quillmark
