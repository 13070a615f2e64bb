// The embedded SQL of an anonymous block resolved against the dictionary
// before the block runs, as Oracle compiles a whole block before running
// any of it: a statement naming a table or column that does not exist, or
// giving too many or too few values, is a compilation error of the block
// ("PL/SQL: ORA-00904: ..." at the name, "PL/SQL: SQL Statement ignored"
// at the statement). PL/SQL names in a statement (variables, parameters,
// record fields, bind variables) stand for values; only errors that the
// statement would raise whatever those values are count.
#pragma once

#include <vector>

#include "oracle/sandbox/plsql/PlSqlUnit.h"
#include "oracle/sandbox/plsql/UnitChecker.h"

namespace quillmark::sandbox {

class TSessionState;
class TSandboxResolver;

std::vector<TUnitError> CheckEmbeddedSql(const plsql::TPlSqlUnit& unit, TSessionState& session,
                                         TSandboxResolver& resolver);

}  // namespace quillmark::sandbox
