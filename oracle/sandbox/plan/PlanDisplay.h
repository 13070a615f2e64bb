// DBMS_XPLAN.DISPLAY: the lines that show a plan of the plan table as a
// table of steps, the way Oracle's package formats them.
#pragma once

#include <string>
#include <vector>

#include "oracle/sandbox/sql/SqlTranslator.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

// The lines of the plan Call asks for: the latest one of the table, or the
// latest one of the statement id. A missing plan gives Oracle's error line.
std::vector<std::string> PlanDisplayLines(TSessionState& session, TSandboxResolver& resolver,
                                          const TPlanDisplayCall& call);

// Replaces the session's DBMS_XPLAN lines (kPlanOutputSqlName) by those of Call.
void WritePlanDisplay(TSessionState& session, TSandboxResolver& resolver,
                      const TPlanDisplayCall& call);

}  // namespace quillmark::sandbox
