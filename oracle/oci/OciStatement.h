// Runs one statement on a connection: prepare, bind, execute, and the
// outcome as a cursor; errors carry the line and column the server names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleCursor.h"
#include "oracle/OracleVariables.h"
#include "oracle/oci/OciConnection.h"

namespace quillmark::oci {

// The text as it is sent: line breaks as LF alone, so that the server's
// offsets count one byte for each.
std::string StatementText(std::string_view text);

// The function code a statement type stands for, for a client that does not
// report the code itself.
int FunctionCodeOfStatementType(ub2 statementType);

// ORA-24344 («success with compilation error») among the warnings of an
// execution sets wfCompiledWithErrors; other warnings set nothing.
int WarningFlagsOf(const std::vector<TOciErrorRecord>& warnings);

std::unique_ptr<TOracleCursor> ExecuteStatement(const std::shared_ptr<TOciConnection>& connection,
                                                std::string_view text,
                                                std::vector<TOracleVariable>& binds);

}  // namespace quillmark::oci
