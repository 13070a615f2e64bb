// Oracle's SQL functions as SQLite application-defined functions, with
// Oracle's semantics (an empty text is Null, SUBSTR counts from the end for
// a negative position, MOD keeps the dividend's sign, ...), and the
// functions the translator emits for Oracle's operators (date arithmetic,
// division, concatenation) and for column values (type checks).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleValue.h"
#include "oracle/sandbox/types/DateTime.h"
#include "oracle/sandbox/types/NlsSettings.h"
#include "oracle/sandbox/types/OracleTypes.h"

namespace quillmark::sandbox {

// The most operands QM_ADD and QM_SUBTRACT take in one call: a long chain of
// + or - is written as one call (folded from the left) rather than as calls
// nested as deep as the chain is long.
inline constexpr int kMaxChainOperands = 100;

// What the functions read from the session that runs the statement.
class TFunctionSession {
public:
    virtual ~TFunctionSession() = default;
    virtual std::string SessionUser() const = 0;
    virtual std::string CurrentSchema() const = 0;
    virtual int64_t UserId() const = 0;
    virtual int64_t AuditSessionId() const = 0;
    virtual int64_t SessionSid() const = 0;
    virtual std::string ClientInfo() const = 0;
    virtual std::string Module() const = 0;
    virtual std::string Action() const = 0;
    // The time the running statement started (SYSDATE is the same for all its rows).
    virtual TDateTime StatementTime() const = 0;
    // Sequence values; raise EOracleError.
    virtual double NextValue(const std::string& owner, const std::string& name) = 0;
    virtual double CurrentValue(const std::string& owner, const std::string& name) = 0;
    // A stored PL/SQL function called by a statement, named as the statement
    // writes it ([owner.][package.]function); raises EOracleError. Without
    // PL/SQL the call is not supported.
    virtual TOracleValue CallStoredFunction(const std::vector<std::string>& name,
                                            const std::vector<TOracleValue>& arguments);
    // The formats and numeric characters of implicit conversions.
    virtual const TNlsSettings& Nls() const { return DefaultNls(); }
    // Whether a break asks the running statement to stop. Functions of a
    // writing statement check it: SQLite's own interruption of a write
    // would roll the whole transaction back.
    virtual bool BreakRequested() const { return false; }
};

// How the translator may call an Oracle function.
struct TSqlFunctionInfo {
    std::string_view OracleName;
    std::string_view SqlName;  // the SQLite function the call becomes
    int MinArgs = 0;
    int MaxArgs = 0;          // -1: any number
    bool Aggregate = false;   // may take DISTINCT; is an aggregate without OVER
    bool WindowOnly = false;  // needs OVER
    TTypeHint Result = TTypeHint::Unknown;
};

// The function of that name (upper case), or null when Oracle SQL has none
// the sandbox knows.
const TSqlFunctionInfo* FindSqlFunction(std::string_view oracleName);

// Whether the registered function of that SQLite name surely runs no
// statement of its own (a pure computation or a conversion by the session's
// settings); false for any other name.
bool CallsNoStatement(std::string_view sqlName);

// Registers every function on Db for Session, which must outlive Db's use,
// and the collations of CHAR and date columns.
void RegisterSqlFunctions(sqlite3* db, TFunctionSession* session);

// The collation of CHAR columns: texts compare as if the shorter were
// padded with blanks to the longer one's length.
inline constexpr std::string_view kBlankPaddedCollation = "QM_CHAR";
// The collation of DATE and TIMESTAMP columns: a text that is no stored
// date is read in the session's NLS date or timestamp format.
inline constexpr std::string_view kDateCollation = "QM_DATE";

// The descriptor of a column that QM_COLUMN_VALUE checks values against:
// «owner.table.column» and the type.
std::string ColumnValueDescriptor(const std::string& owner, const std::string& table,
                                  const TColumnDefinition& column);

}  // namespace quillmark::sandbox
