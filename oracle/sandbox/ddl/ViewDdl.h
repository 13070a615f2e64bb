// CREATE [OR REPLACE] [FORCE] VIEW and ALTER VIEW ... COMPILE. A view is
// kept as its query text; compiling it translates the text in the owner's
// schema, records its columns, the objects it uses (for a table: the
// columns it reads) and, when it does not compile, its errors and the
// status INVALID.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/OracleError.h"
#include "oracle/sandbox/sql/TokenStream.h"
#include "oracle/sandbox/state/SandboxResolver.h"
#include "oracle/sandbox/state/SessionState.h"

namespace quillmark::sandbox {

class TViewDdl {
public:
    TViewDdl(TSessionState& session, TSandboxResolver& resolver, std::string_view text)
        : session_(session), resolver_(resolver), text_(text) {}

    // The stream stands after VIEW. Returns the warning flags.
    int CreateView(TTokenStream& tokens, bool orReplace, bool force);
    // ALTER VIEW name COMPILE; the stream stands after VIEW.
    int AlterView(TTokenStream& tokens);
    // Compiles a stored view again and records the outcome; returns the warning flags.
    int Recompile(const TObjectRecord& view);

private:
    struct TCompiled {
        std::optional<EOracleError> Error;
        std::vector<TColumnDefinition> Columns;
        std::vector<TDependencyRecord> Dependencies;
    };

    TCompiled Compile(const std::string& owner, const std::string& text,
                      const std::vector<std::string>& columnNames);
    int Record(int64_t id, const TCompiled& compiled);

    TSessionState& session_;
    TSandboxResolver& resolver_;
    std::string_view text_;
};

}  // namespace quillmark::sandbox
