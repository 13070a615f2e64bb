// The password of a logon whose connect string names a user but no
// password: from the environment (for unattended runs) or asked on the
// terminal, so that it never has to stand on the command line, where every
// local user sees it in the process list.
#pragma once

#include "cli/TerminalInput.h"
#include "oracle/ConnectString.h"

namespace quillmark::cli {

// The environment variable a password may come from.
inline constexpr const char* kPasswordVariable = "QUILLMARK_PASSWORD";

// When Logon names a user without a password, sets the password to
// Environment (the variable's value, UTF-8; null when unset) or else to what
// the user types on Terminal (not echoed). Raises TCliError when neither
// gives one: no terminal, or the end of input instead of a password.
// A logon without a user name ("/ as sysdba") is left as it is.
void CompletePassword(TConnectString& logon, const char* environment, TTerminalInput* terminal);

// CompletePassword with the variable kPasswordVariable, which is then
// removed from the program's environment: the programs it starts (lp) do
// not inherit the password.
void CompletePasswordFromEnvironment(TConnectString& logon, TTerminalInput* terminal);

}  // namespace quillmark::cli
