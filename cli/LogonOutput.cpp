#include "cli/LogonOutput.h"

#include <string>

#include "app/LogonHandlers.h"
#include "app/LogonHistory.h"
#include "app/ServerVersion.h"
#include "oracle/OracleError.h"

namespace quillmark::cli {

void PrintAfterLogon(TVlOracleScript& script, TOracleSession& session) {
    const std::string banner = session.ServerVersion();
    script.ServerVersion = ServerVersionNumber(banner);
    THistoryItems logons;
    PrintLogon(script, RecordLogon(logons, session), banner);
    try {
        session.SetClientInfo("Quillmark");
    } catch (const EOracleError&) {
        // The client info only labels the session in the server's session
        // list; a server that refuses it is no reason to stop the run.
    }
}

}  // namespace quillmark::cli
