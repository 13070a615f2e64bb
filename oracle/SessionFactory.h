// Chooses the driver that serves a database name and makes a session of it.
// The session interface (qm_oracle) knows no driver; this file, in its own
// library qm_drivers, is where the drivers of a build come together.
#pragma once

#include <memory>
#include <string_view>

#include "oracle/DatabaseKind.h"
#include "oracle/OracleSession.h"

namespace quillmark {

// The database of a logon that names none: the default embedded sandbox.
inline constexpr std::string_view kDefaultDatabase = "SANDBOX";

// A new session, not connected and with empty logon fields, of the driver
// that serves Database: the embedded sandbox for a sandbox name, the Oracle
// client for any other. Raises EOracleError (a Windows-1251 message) when
// that driver is not part of this build.
std::unique_ptr<TOracleSession> CreateSession(std::string_view database);

// A session, not connected, that chooses its driver at each logon by the
// logon's database (TSwitchingSession over CreateSession); its aliases are
// the sandbox names and those of the Oracle client.
std::unique_ptr<TOracleSession> CreateSwitchingSession();

}  // namespace quillmark
