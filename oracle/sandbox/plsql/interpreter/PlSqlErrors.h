// An exception raised while PL/SQL runs: Oracle's error number and message,
// or a user-defined exception, with the ORA-06512 lines that name the places
// it passed on its way out of units and blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleError.h"
#include "oracle/sandbox/plsql/PlSqlToken.h"

namespace quillmark::sandbox::plsql {

class TPlSqlException {
public:
    // ORA-nnnnn: text.
    static TPlSqlException Oracle(int code, std::string_view text);
    // ORA-06502: PL/SQL: numeric or value error[: detail].
    static TPlSqlException ValueError(std::string_view detail);
    // A user-defined exception; Key tells it from others of the same name.
    static TPlSqlException User(std::string key, int code);
    // An error of a SQL statement or of the session.
    static TPlSqlException FromOracle(const EOracleError& error);

    // Oracle's number (1403 for NO_DATA_FOUND, 20001, ...); 1 for a
    // user-defined exception without EXCEPTION_INIT.
    int Code() const { return code_; }
    const std::string& Key() const { return key_; }
    // SQLCODE and SQLERRM.
    int SqlCode() const;
    std::string SqlErrm() const;
    // "ORA-06512: at ..." lines, innermost first.
    void AddTrace(std::string line) { trace_.push_back(std::move(line)); }
    // The error as the session reports it, with the trace.
    EOracleError ToOracleError() const;

private:
    int code_ = 0;
    std::string message_;
    std::string key_;
    std::vector<std::string> trace_;
};

// The number of a predefined exception (NO_DATA_FOUND: 1403), 0 for other names.
int PredefinedExceptionCode(std::string_view upperName);
// The predefined exception as RAISE raises it, with Oracle's message.
TPlSqlException PredefinedException(int code);

// ORA-06550 at Pos with Text, a PLS- error found as the block runs.
EOracleError PlsError(TSourcePos pos, const std::string& text);
// PlsError followed by Oracle's "PL/SQL: Statement ignored" at the same place.
EOracleError PlsStatementError(TSourcePos pos, const std::string& text);

// ORA-03001 naming What, a construct the interpreter does not run, at Pos.
EOracleError Unsupported(const std::string& what, TSourcePos pos);

}  // namespace quillmark::sandbox::plsql
