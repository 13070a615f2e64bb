#include "oracle/SessionFactory.h"

#include <string>

#include "oracle/OracleError.h"
#include "oracle/SwitchingSession.h"

// The drivers' sessions, once their libraries are part of the build.
#if QM_HAVE_SANDBOX && __has_include("oracle/sandbox/session/SandboxSession.h")
#include "oracle/sandbox/session/SandboxSession.h"
#define QM_SANDBOX_SESSION 1
#else
#define QM_SANDBOX_SESSION 0
#endif
#if QM_HAVE_OCI && __has_include("oracle/oci/OciSession.h")
#include "oracle/oci/OciSession.h"
#define QM_OCI_SESSION 1
#else
#define QM_OCI_SESSION 0
#endif

namespace quillmark {

namespace {

// The messages are Windows-1251 like every other text of the core; the byte
// strings below spell them.
// «Встроенная база SANDBOX в этой сборке недоступна.»
constexpr std::string_view kSandboxMissing =
    "\xC2\xF1\xF2\xF0\xEE\xE5\xED\xED\xE0\xFF \xE1\xE0\xE7\xE0 SANDBOX \xE2 \xFD\xF2\xEE\xE9 "
    "\xF1\xE1\xEE\xF0\xEA\xE5 \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xED\xE0.";
// «Драйвер клиента Oracle в этой сборке недоступен (база данных "»
constexpr std::string_view kOracleMissingHead =
    "\xC4\xF0\xE0\xE9\xE2\xE5\xF0 \xEA\xEB\xE8\xE5\xED\xF2\xE0 Oracle \xE2 \xFD\xF2\xEE\xE9 "
    "\xF1\xE1\xEE\xF0\xEA\xE5 \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xE5\xED (\xE1\xE0\xE7\xE0 "
    "\xE4\xE0\xED\xED\xFB\xF5 \"";
// «"); доступна встроенная база SANDBOX (SANDBOX, SANDBOX:каталог, SANDBOX:MEMORY).»
constexpr std::string_view kOracleMissingTail =
    "\"); \xE4\xEE\xF1\xF2\xF3\xEF\xED\xE0 \xE2\xF1\xF2\xF0\xEE\xE5\xED\xED\xE0\xFF "
    "\xE1\xE0\xE7\xE0 SANDBOX (SANDBOX, SANDBOX:\xEA\xE0\xF2\xE0\xEB\xEE\xE3, SANDBOX:MEMORY).";

}  // namespace

std::unique_ptr<TOracleSession> CreateSession(std::string_view database) {
    if (IsSandboxDatabase(database)) {
#if QM_SANDBOX_SESSION
        return std::make_unique<sandbox::TSandboxSession>();
#else
        throw EOracleError(std::string(kSandboxMissing), 0);
#endif
    }
#if QM_OCI_SESSION
    // Made without a client library: the logon looks for one and says so
    // when there is none.
    return CreateOciSession();
#else
    throw EOracleError(
        std::string(kOracleMissingHead) + std::string(database) + std::string(kOracleMissingTail),
        0);
#endif
}

std::unique_ptr<TOracleSession> CreateSwitchingSession() {
    return std::make_unique<TSwitchingSession>(
        [](std::string_view database) { return CreateSession(database); });
}

}  // namespace quillmark
