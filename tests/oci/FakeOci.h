// A small stand-in for the Oracle client library, built as a shared library
// that exports the OCI entry points the driver uses. The driver loads it
// exactly as it loads the real client (by path, through
// QUILLMARK_OCI_LIBRARY); tests link it too, to script it with the calls
// below and to read what the driver did.
//
// The fake keeps one state per process. A statement's reply is looked up by
// its text exactly as the driver sends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "oracle/oci/OciApi.h"

namespace quillmark::oci::fake {

// A column of a scripted query, as a describe reports it.
struct TFakeColumn {
    std::string Name;
    ub2 Type = kSqltChr;  // VARCHAR2
    ub2 Size = 0;         // bytes
    ub2 CharSize = 0;     // characters of a character column
    sb2 Precision = 0;
    sb1 Scale = 0;
};

// A value: nothing is NULL. Dates are «YYYY-MM-DD HH:MM:SS»; LOBs their content.
using TFakeValue = std::optional<std::string>;
using TFakeRow = std::vector<TFakeValue>;

struct TFakeError {
    int Code = 0;
    std::string Message;  // «ORA-00942: table or view does not exist»
    int Offset = 0;       // the parse error offset
};

struct TFakeReply {
    std::vector<TFakeColumn> Columns;
    std::vector<TFakeRow> Rows;
    // The execution fails with it.
    std::optional<TFakeError> Error;
    // The execution succeeds with this information.
    std::optional<TFakeError> Warning;
    // The fetch that reaches row FetchErrorAtRow (from 0) delivers the rows
    // before it and fails with it.
    std::optional<TFakeError> FetchError;
    std::size_t FetchErrorAtRow = 0;
    int FunctionCode = 0;
    int RowCount = 0;
    // Values the statement assigns to its bind variables («:X»).
    std::vector<std::pair<std::string, TFakeValue>> Assigns;
    // The execution waits for a break and then fails with ORA-01013.
    bool WaitsForBreak = false;
};

// A bind variable as bound when the statement ran.
struct TFakeBind {
    std::string Name;  // as the driver named it
    ub2 Type = 0;
    sb4 Size = 0;
    TFakeValue Value;  // decoded: text, decimal integer, «YYYY-MM-DD HH:MM:SS», LOB content
};

struct TFakeExecution {
    std::string Sql;
    ub4 Iterations = 0;
    std::vector<TFakeBind> Binds;
};

struct TFakeEnvironment {
    ub4 Mode = 0;
    ub2 Charset = 0;
    ub2 Ncharset = 0;
};

// Forgets everything: replies, accounts, records. Handles still alive stay
// valid.
void Reset();
// Adds a reply to Sql; replies to one text are served in turn and the last
// one serves every execution after it.
void On(const std::string& sql, TFakeReply reply);
// An account the fake server accepts; Warning makes the logon succeed with
// that information («ORA-28002: …»).
void AddAccount(const std::string& username, const std::string& password, bool expired = false,
                const std::string& warning = "");
// The password an account has now.
std::string PasswordOf(const std::string& username);
// Whether a logon with the operating system's credentials succeeds.
void AllowExternalLogon(bool allowed);
void SetBanner(const std::string& versionText);
void SetClientVersion(int major, int minor);
// The most characters (CLOB) or bytes (BLOB) one LOB read returns.
void SetLobPieceLimit(std::size_t limit);
// The next server round trip after this one reports the connection lost.
void LoseConnection();

std::vector<TFakeExecution> Executions();
// The calls that matter, in order: «Attach ORCL», «SessionBegin SCOTT cred 1
// mode 0», «PasswordChange SCOTT mode 8», «Commit», «Rollback», «SessionEnd»,
// «Detach», «Break». Passwords never appear.
std::vector<std::string> Calls();
// The rows each fetch call asked for.
std::vector<ub4> FetchSizes();
std::vector<TFakeEnvironment> Environments();
// OCIBreak calls that came while no execution ran.
int StrayBreaks();
// LOB reads, and temporary LOBs not freed yet.
int LobReads();
int LiveTemporaryLobs();
// Handles and descriptors not freed.
int LiveObjects();
// Blocks until an execution is waiting for a break.
void WaitUntilExecuting();

}  // namespace quillmark::oci::fake
