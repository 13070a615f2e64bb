// The SQL*Plus commands that steer a run or talk to the user: WHENEVER,
// EXIT and QUIT, START, ACCEPT, COLUMN, HOST (refused) and the commands
// that mean nothing here (skipped with a note).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class TVlOracleScript;
class TVlOracleCommand;
struct TCommandContext;

// Registers the handlers of kinds 18 to 24 with the component.
void RegisterRunControlCommands(TVlOracleScript& script);

// The words of a text as SQL*Plus reads command arguments: split at blanks,
// a single- or double-quoted word may hold blanks and loses its quotes
// ('it''s' gives it's).
std::vector<std::string> ArgumentWords(std::string_view text);

// Defines (or redefines) the substitution variable Name (upper-cased).
void DefineVariable(TVlOracleScript& script, const std::string& name, const std::string& value);

}  // namespace quillmark
