#include "oracle/sandbox/plsql/interpreter/PlSqlRunner.h"

#include "base/AsciiText.h"
#include "oracle/sandbox/ddl/StoredCodeDdl.h"
#include "oracle/sandbox/plsql/PlSqlParser.h"
#include "oracle/sandbox/plsql/UnitChecker.h"
#include "oracle/sandbox/plsql/interpreter/EmbeddedSqlCheck.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxCursor.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// The dictionary as the compiler of blocks sees it.
class TBlockLookup : public TObjectLookup {
public:
    explicit TBlockLookup(TSandboxCatalog& catalog) : catalog_(catalog) {}

    std::string ObjectType(const std::string& owner, const std::string& name) const override {
        const auto object = catalog_.FindObject(owner, name, nsObject);
        return object ? object->Type : std::string();
    }

private:
    TSandboxCatalog& catalog_;
};

// ORA-06550 with each compilation error, each "PL/SQL: ... ignored" note
// after the error that caused it, as Oracle lists them. The checker gives
// them ordered by place, the note (at the statement's start) first.
EOracleError CompilationFailed(const std::vector<TUnitError>& errors) {
    auto note = [](const TUnitError& error) {
        return error.Text.rfind("PL/SQL: ", 0) == 0 && error.Text.rfind("PL/SQL: ORA-", 0) != 0;
    };
    std::vector<TUnitError> ordered;
    std::vector<TUnitError> held;
    for (const TUnitError& error : errors) {
        if (note(error)) {
            held.push_back(error);
            continue;
        }
        ordered.push_back(error);
        ordered.insert(ordered.end(), held.begin(), held.end());
        held.clear();
    }
    ordered.insert(ordered.end(), held.begin(), held.end());
    std::string text;
    for (const TUnitError& error : ordered) {
        if (!text.empty()) {
            text += "\n";
        }
        text += "ORA-06550: line " + std::to_string(error.Line) + ", column " +
                std::to_string(error.Position) + ":\n" + error.Text;
    }
    return EOracleError(text, 6550, ordered.front().Line, ordered.front().Position);
}

// Blocks and functions that run SQL that runs PL/SQL again, on this thread.
thread_local int recursionLevel = 0;

struct TRecursion {
    TRecursion() {
        if (++recursionLevel > 50) {
            --recursionLevel;
            throw OraError(36, "maximum number of recursive SQL levels (50) exceeded");
        }
    }
    ~TRecursion() { --recursionLevel; }
    TRecursion(const TRecursion&) = delete;
    TRecursion& operator=(const TRecursion&) = delete;
};

// CALL routine(...) as the block that runs it.
std::string CallAsBlock(std::string_view text, const std::vector<TToken>& tokens) {
    for (const TToken& token : tokens) {
        if (token.Is("INTO")) {
            throw NotSupportedAt("CALL ... INTO", token);
        }
    }
    std::string call(text.substr(static_cast<std::size_t>(tokens[1].Offset)));
    while (!call.empty() && (ascii::IsBlank(call.back()) || call.back() == ';')) {
        call.pop_back();
    }
    return "BEGIN " + call + "; END;";
}

void EndFailedBlockWork(plsql::TInterpreter& interpreter) {
    try {
        interpreter.EndBlockWork(true);
    } catch (...) {
        // The first error is the one to report.
    }
}

// Runs Work on Interpreter and ends the block's work: kept when Work
// succeeds, undone when it fails. A PL/SQL exception leaves as the Oracle
// error it stands for; an Oracle error raised by Work itself goes through
// OnOracleError first (which may throw another instead); any other error
// leaves as it is.
template <typename TWork, typename TOnOracleError>
void RunBlockWork(plsql::TInterpreter& interpreter, TWork&& work, TOnOracleError&& onOracleError) {
    try {
        work();
    } catch (const plsql::TPlSqlException& error) {
        interpreter.EndBlockWork(true);
        throw error.ToOracleError();
    } catch (const EOracleError& error) {
        EndFailedBlockWork(interpreter);
        onOracleError(error);
        throw;
    } catch (...) {
        EndFailedBlockWork(interpreter);
        throw;
    }
    interpreter.EndBlockWork(false);
}

template <typename TWork>
void RunBlockWork(plsql::TInterpreter& interpreter, TWork&& work) {
    RunBlockWork(interpreter, work, [](const EOracleError&) {});
}

}  // namespace

std::unique_ptr<TOracleCursor> TPlSqlRunner::Run(std::string_view text,
                                                 const std::vector<TToken>& tokens,
                                                 const TStatementInfo& info,
                                                 std::vector<TOracleVariable>& binds) {
    const TRecursion recursion;
    const std::string block =
        tokens[0].Is("CALL") && tokens.size() > 1 ? CallAsBlock(text, tokens) : std::string(text);
    const std::vector<std::string> lines = SourceLines(block);
    TBlockLookup lookup(session_.Catalog());
    const TUnitCheckResult checked = CheckAnonymousBlock(session_.Schema(), lines, lookup);
    std::vector<TUnitError> errors;
    for (const TUnitError& error : checked.Errors) {
        if (error.Text.rfind("PLW-", 0) != 0) {
            errors.push_back(error);
        }
    }
    if (!errors.empty()) {
        throw CompilationFailed(errors);
    }
    std::vector<plsql::TPlSqlDiagnostic> diagnostics;
    const plsql::TPlSqlUnit unit = plsql::ParsePlSqlBlock(lines, diagnostics);
    // The whole block compiles before any of it runs.
    const std::vector<TUnitError> sqlErrors = CheckEmbeddedSql(unit, session_, resolver_);
    if (!sqlErrors.empty()) {
        throw CompilationFailed(sqlErrors);
    }
    plsql::TInterpreter interpreter(session_, resolver_, state_, runSql_, binds);
    RunBlockWork(interpreter, [&] { interpreter.RunAnonymousBlock(unit); });
    return std::make_unique<TSandboxCursor>(info.FunctionCode, 1);
}

void TPlSqlRunner::RunEventTrigger(const TObjectRecord& trigger) {
    const TRecursion recursion;
    std::vector<TOracleVariable> binds;
    plsql::TInterpreter interpreter(session_, resolver_, state_, runSql_, binds);
    RunBlockWork(interpreter, [&] { interpreter.RunEventTrigger(trigger); });
}

void TPlSqlRunner::RunTableTrigger(const TObjectRecord& trigger, TTriggerRow& row) {
    const TRecursion recursion;
    std::vector<TOracleVariable> binds;
    plsql::TInterpreter interpreter(session_, resolver_, state_, runSql_, binds);
    RunBlockWork(interpreter, [&] { interpreter.RunTableTrigger(trigger, row); });
}

TOracleValue TPlSqlRunner::CallFunction(const std::vector<std::string>& name,
                                        const std::vector<TOracleValue>& arguments) {
    const TRecursion recursion;
    std::vector<TOracleVariable> binds;
    plsql::TInterpreter interpreter(session_, resolver_, state_, runSql_, binds);
    TOracleValue result;
    RunBlockWork(
        interpreter, [&] { result = interpreter.CallFunction(name, arguments); },
        [&](const EOracleError& error) {
            if (std::string(error.what()).find("PLS-00905") != std::string::npos) {
                throw OraError(6575,
                               "Package or function " + name.back() + " is in an invalid state");
            }
        });
    return result;
}

}  // namespace quillmark::sandbox
