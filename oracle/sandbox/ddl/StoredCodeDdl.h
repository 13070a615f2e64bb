// Stored code: CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE [BODY],
// TRIGGER, TYPE [BODY] and LIBRARY, ALTER ... COMPILE and DROP. The source
// is kept line by line as DBA_SOURCE shows it; the unit checker compiles it
// into errors (DBA_ERRORS) and the objects it uses (dependencies). A unit
// with errors is created INVALID and the statement succeeds with the
// warning «compiled with errors».
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oracle/sandbox/sql/StatementClassifier.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TStoredCodeDdl {
public:
    TStoredCodeDdl(TSessionState& session, TSandboxResolver& resolver, std::string_view text)
        : session_(session), resolver_(resolver), text_(text) {}

    // The whole CREATE statement; returns the warning flags.
    int Create(const std::vector<TToken>& tokens);
    // ALTER <type> name COMPILE ...; the stream stands after the type words.
    int Alter(TTokenStream& tokens, const std::string& type);
    // DROP <type> name; the stream stands after the type words.
    void Drop(TTokenStream& tokens, const std::string& type);
    // Compiles a stored unit again; returns the warning flags.
    int Compile(const TObjectRecord& unit);

private:
    struct TChecked {
        std::vector<TUnitErrorRecord> Errors;
        std::vector<TDependencyRecord> Dependencies;
        bool HasErrors = false;
    };

    TChecked Check(const std::string& owner, const std::string& name, const std::string& type,
                   const std::vector<std::string>& lines, int64_t unitId);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    std::string_view text_;
};

// The source lines of a unit's text as DBA_SOURCE keeps them: each line but
// the last ends with a line feed.
std::vector<std::string> SourceLines(std::string_view text);

}  // namespace quillmark::sandbox
