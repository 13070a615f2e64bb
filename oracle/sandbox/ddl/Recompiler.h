// Recompiles stored code and views as DBMS_UTILITY.COMPILE_SCHEMA and
// UTL_RECOMP.RECOMP_SERIAL do: the units of a schema (or of every schema),
// each after the units and views it depends on.
#pragma once

#include <string>

namespace quillmark::sandbox {

class TSessionState;
class TSandboxResolver;

// Owner empty: every schema. All: every unit, not only the invalid ones.
// Runs as DDL (commits). Returns how many units were compiled.
int RecompileUnits(TSessionState& session, TSandboxResolver& resolver, const std::string& owner,
                   bool all);

}  // namespace quillmark::sandbox
