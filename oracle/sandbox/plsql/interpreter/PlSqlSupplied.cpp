// The packages Oracle supplies, as far as the sandbox has them: DBMS_OUTPUT,
// DBMS_APPLICATION_INFO, DBMS_UTILITY, UTL_RECOMP, DBMS_LOCK and
// DBMS_SESSION (SLEEP).
#include <chrono>
#include <thread>

#include "oracle/sandbox/ddl/Recompiler.h"
#include "oracle/sandbox/plsql/interpreter/PlSqlInterpreter.h"
#include "oracle/sandbox/sql/ErrorMapper.h"
#include "oracle/sandbox/state/SessionState.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox::plsql {

namespace {

// The actual parameter for the formal one at Index named Name; null when absent.
const TPlSqlExpr* Argument(const std::vector<TArgument>& arguments, std::size_t index,
                           const std::string& name) {
    // Scans the arguments in order and returns the first match. A named argument matches on its
    // name and a positional one on its index, so PUT_LINE('x') and PUT_LINE(A => 'x') both resolve
    // to the same expression.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].Name.empty() ? i == index : arguments[i].Name == name) {
            return arguments[i].Value.get();
        }
    }
    return nullptr;
}

// Only a two-part name whose first part equals the package matches, so a three-part SYS name must
// already have been stripped.
bool IsPackage(const std::vector<std::string>& names, const char* package) {
    return names.size() == 2 && names[0] == package;
}

}  // namespace

// Returns true when the name denotes a member of one of the supplied packages and the call was
// carried out, and false when the name is not one of them, so the caller can resolve it elsewhere.
// An unsupported member of a known package raises ORA-03001 instead of returning false.
bool TInterpreter::CallSupplied(const std::vector<std::string>& fullNames,
                                const std::vector<TArgument>& arguments, TScope& scope,
                                TOracleValue* result, TSourcePos pos) {
    std::vector<std::string> names = fullNames;
    // SYS.DBMS_OUTPUT.PUT_LINE becomes DBMS_OUTPUT.PUT_LINE, so both spellings reach the same
    // branches. Any other length is not treated as supplied.
    if (names.size() == 3 && names[0] == "SYS") {
        names.erase(names.begin());
    }
    if (names.size() != 2) {
        return false;
    }
    const std::string& member = names[1];
    // An omitted argument evaluates to a null value, which gives optional IN parameters a NULL
    // default.
    auto value = [&](std::size_t index, const std::string& name) {
        const TPlSqlExpr* argument = Argument(arguments, index, name);
        return argument != nullptr ? Eval(*argument, scope) : TOracleValue();
    };
    auto text = [&](std::size_t index, const std::string& name) {
        return ValueText(value(index, name));
    };
    // Returns the unevaluated expression rather than its value, so OUT parameters such as LINE or
    // STATUS can be assigned through it. A missing argument raises PLS-00306 with the member name.
    auto required = [&](std::size_t index, const std::string& name) -> const TPlSqlExpr& {
        const TPlSqlExpr* argument = Argument(arguments, index, name);
        if (argument == nullptr) {
            throw PlsStatementError(
                pos, "PLS-00306: wrong number or types of arguments in call to '" + member + "'");
        }
        return *argument;
    };
    auto unknown = [&]() {
        return OraError(3001, "unimplemented feature: " + names[0] + "." + member +
                                  " is not supported by the sandbox's PL/SQL");
    };
    // Error 1013 is rethrown as it is. Every other Oracle error raised by the work is converted
    // with TPlSqlException::FromOracle into a PL/SQL exception.
    auto guarded = [&](const auto& work) {
        try {
            work();
        } catch (const EOracleError& error) {
            if (error.ErrorCode() == 1013) {
                throw;
            }
            throw TPlSqlException::FromOracle(error);
        }
    };

    if (IsPackage(names, "DBMS_OUTPUT")) {
        TDbmsOutput& output = session_.Output();
        if (member == "PUT_LINE") {
            // The argument is evaluated outside guarded, so only errors from the output buffer
            // itself are converted there.
            const std::string line = ValueText(Eval(required(0, "A"), scope));
            guarded([&] { output.PutLine(line); });
        } else if (member == "PUT") {
            const std::string piece = ValueText(Eval(required(0, "A"), scope));
            guarded([&] { output.Put(piece); });
        } else if (member == "NEW_LINE") {
            guarded([&] { output.NewLine(); });
        } else if (member == "ENABLE") {
            // ENABLE(NULL): no limit.
            const TOracleValue size = Argument(arguments, 0, "BUFFER_SIZE") != nullptr
                                          ? value(0, "BUFFER_SIZE")
                                          : TOracleValue(20000);
            // An omitted BUFFER_SIZE passes 20000 and an explicit NULL passes 0. For example,
            // ENABLE(1000000) passes 1000000.
            const int bytes = size.IsNull() ? 0 : static_cast<int>(ValueNumber(size).AsInteger());
            output.Enable(bytes);
        } else if (member == "DISABLE") {
            output.Disable();
        } else if (member == "GET_LINE") {
            const TPlSqlExpr& line = required(0, "LINE");
            const TPlSqlExpr& status = required(1, "STATUS");
            // An empty result means no line was buffered: LINE is then set to NULL and STATUS to
            // 1, and otherwise STATUS is 0.
            const std::optional<std::string> next = output.GetLine();
            Assign(line, next ? TOracleValue(*next) : TOracleValue(), scope);
            Assign(status, TOracleValue(next ? 0 : 1), scope);
        } else if (member == "GET_LINES") {
            GetOutputLines(required(0, "LINES"), required(1, "NUMLINES"), scope);
        } else {
            throw unknown();
        }
        return true;
    }
    if (IsPackage(names, "DBMS_APPLICATION_INFO")) {
        if (member == "SET_CLIENT_INFO") {
            session_.SetClientInfo(text(0, "CLIENT_INFO"));
        } else if (member == "SET_MODULE") {
            // SET_MODULE always sets the action as well, to the text of a null value when
            // ACTION_NAME is omitted.
            session_.SetModule(text(0, "MODULE_NAME"));
            session_.SetAction(text(1, "ACTION_NAME"));
        } else if (member == "SET_ACTION") {
            session_.SetAction(text(0, "ACTION_NAME"));
        } else if (member == "READ_CLIENT_INFO") {
            // The READ_ members return early because they change no session state, so the catalog
            // update below runs only after a setter.
            Assign(required(0, "CLIENT_INFO"), TOracleValue(session_.ClientInfo()), scope);
            return true;
        } else if (member == "READ_MODULE") {
            Assign(required(0, "MODULE_NAME"), TOracleValue(session_.Module()), scope);
            Assign(required(1, "ACTION_NAME"), TOracleValue(session_.Action()), scope);
            return true;
        } else {
            throw unknown();
        }
        // The catalog copy of the session is refreshed with all its values, so it mirrors what the
        // setters just changed.
        guarded([&] {
            session_.Catalog().UpdateSession(session_.Sid(), session_.Schema(),
                                             session_.ClientInfo(), session_.Module(),
                                             session_.Action());
        });
        return true;
    }
    if (IsPackage(names, "DBMS_UTILITY")) {
        if (member == "GET_TIME") {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            // Milliseconds of the steady clock divided by 10 give hundredths of a second, reduced
            // modulo 2147483647. For example, 123456789 ms gives 12345678.
            const auto hundredths =
                std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 10;
            *result = TOracleValue(static_cast<int64_t>(hundredths % 2147483647));
        } else if (member == "COMPILE_SCHEMA") {
            const std::string owner = text(0, "SCHEMA");
            const TPlSqlExpr* all = Argument(arguments, 1, "COMPILE_ALL");
            // COMPILE_ALL defaults to true when omitted; when given, it is tested with IsTrue.
            const bool compileAll = all == nullptr || IsTrue(Eval(*all, scope));
            // An empty or unknown schema raises ORA-20000 before anything is recompiled.
            if (owner.empty() || !session_.Catalog().FindUser(owner)) {
                throw TPlSqlException::Oracle(20000, "Unable to compile schema: schema " + owner +
                                                         " does not exist or insufficient "
                                                         "privileges");
            }
            blockSavepoint_ = false;
            guarded([&] { RecompileUnits(session_, resolver_, owner, compileAll); });
        } else if (member == "FORMAT_ERROR_STACK") {
            *result = handling_.empty() ? TOracleValue()
                                        : TOracleValue(handling_.back()->SqlErrm() + "\n");
        } else {
            throw unknown();
        }
        return true;
    }
    if (IsPackage(names, "UTL_RECOMP")) {
        if (member != "RECOMP_SERIAL") {
            throw unknown();
        }
        const std::string owner = text(0, "SCHEMA");
        // Unlike COMPILE_SCHEMA, an empty schema is accepted and handed to RecompileUnits. Only a
        // nonempty unknown name raises ORA-20001, and compileAll is always false here.
        if (!owner.empty() && !session_.Catalog().FindUser(owner)) {
            throw TPlSqlException::Oracle(20001, "Invalid schema name: " + owner);
        }
        blockSavepoint_ = false;
        guarded([&] { RecompileUnits(session_, resolver_, owner, false); });
        return true;
    }
    if ((IsPackage(names, "DBMS_LOCK") || IsPackage(names, "DBMS_SESSION")) && member == "SLEEP") {
        const TOracleValue seconds = ValueNumber(value(0, "SECONDS"));
        // ValueNumber turns empty text into null, so SLEEP('') and SLEEP(NULL) both raise a value
        // error.
        if (seconds.IsNull()) {
            throw TPlSqlException::ValueError("");
        }
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(static_cast<int64_t>(ValueNumber(seconds).AsFloat() * 1000));
        // Sleeps in short steps, so that a break from another thread ends it at once.
        while (std::chrono::steady_clock::now() < until) {
            // Each step lasts at most 10 ms, and the break check runs before each one. For
            // example, SLEEP(0.025) sleeps 10, 10 and then 5 ms.
            CheckBreak();
            const auto left = until - std::chrono::steady_clock::now();
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
        }
        // The final check catches a break that arrives during the last step after the loop
        // condition has already failed.
        CheckBreak();
        return true;
    }
    // Any remaining member of these packages raises ORA-03001 rather than returning false, so it
    // cannot be resolved as a user routine.
    if (names[0] == "DBMS_OUTPUT" || names[0] == "DBMS_APPLICATION_INFO" ||
        names[0] == "DBMS_UTILITY" || names[0] == "UTL_RECOMP" || names[0] == "DBMS_LOCK" ||
        names[0] == "DBMS_SESSION") {
        throw unknown();
    }
    // The name is not a supplied package, so the caller resolves it in another way.
    return false;
}

}  // namespace quillmark::sandbox::plsql
