// Reading the client's error records and turning a failed call into
// EOracleError, in one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleError.h"
#include "oracle/oci/OciApi.h"

namespace quillmark::oci {

struct TOciErrorRecord {
    int Code = 0;
    std::string Message;  // «ORA-00942: table or view does not exist», no final line break
};

// Every record the error (or environment) handle holds.
std::vector<TOciErrorRecord> ReadErrorRecords(const TOciApi& api, void* handle, ub4 handleType);

// The exception for a call that returned Status: the records' messages, one
// per line, and the first record's code. Call names the entry point, for the
// rare status that carries no record.
EOracleError ErrorFromRecords(const std::vector<TOciErrorRecord>& records, sword status,
                              std::string_view call);

// Errors after which the connection is gone.
bool IsConnectionLostError(int code);

}  // namespace quillmark::oci
