// What the command line does after a logon.
#pragma once

#include "engine/VlOracleScript.h"
#include "oracle/OracleSession.h"

namespace quillmark::cli {

// Runs after every successful logon of the script's session: stores the
// server release in the script's ServerVersion, prints the logon («Подключение:
// QUILLMARK@SANDBOX» and the server banner, in navy) through the script, so
// that it reaches the RTF document too, and sets the session's client info.
// The desktop program's after-logon handler does the same and more (the
// logon history, the window title); the command line keeps no history.
void PrintAfterLogon(TVlOracleScript& script, TOracleSession& session);

}  // namespace quillmark::cli
