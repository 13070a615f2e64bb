// The SQL*Plus commands that change the engine's settings or list the data
// dictionary: SET (with AUTOTRACE), SHOW and DESCRIBE.
#pragma once

namespace quillmark {

class TVlOracleScript;
class TVlOracleCommand;
struct TCommandContext;

// Registers the handlers of SET, SHOW and DESCRIBE with the component.
void RegisterSettingsCommands(TVlOracleScript& script);

// SET option value...: changes one setting and, for most, confirms it in
// navy; SET AUTOTRACE {OFF | ON | TRACE[ONLY]} [EXP[LAIN]] [STAT[ISTICS] [ALL]]
// changes the tracing flags.
void ExecuteSetCommand(TVlOracleScript& script, TVlOracleCommand& command,
                       TCommandContext& context);
// SHOW ERRORS | PARAMETERS [name] | SGA: a dictionary listing in navy.
void ExecuteShowCommand(TVlOracleScript& script, TVlOracleCommand& command,
                        TCommandContext& context);
// DESC[RIBE] [owner.]table: the table's columns; the command's QualifiedName
// becomes the described table.
void ExecuteDescribeCommand(TVlOracleScript& script, TVlOracleCommand& command,
                            TCommandContext& context);

}  // namespace quillmark
