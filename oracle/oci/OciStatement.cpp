#include "oracle/oci/OciStatement.h"

#include <algorithm>

#include "oracle/oci/ErrorPosition.h"
#include "oracle/oci/OciBinds.h"
#include "oracle/oci/OciCursor.h"

namespace quillmark::oci {

namespace {

constexpr int kCompilationWarning = 24344;

// Oracle's SQL command codes of the statement types that name one command;
// CREATE, DROP and ALTER name no object here, so they get none.
constexpr int kCodeInsert = 3;
constexpr int kCodeSelect = 4;
constexpr int kCodeUpdate = 5;
constexpr int kCodeDelete = 9;
constexpr int kCodePlSql = 34;
constexpr int kCodeCommit = 54;
constexpr int kCodeRollback = 55;
constexpr ub2 kStmtRollback = 17;
constexpr ub2 kStmtCommit = 21;

ub2 StatementType(TOciConnection& c, void* statement) {
    ub2 type = 0;
    if (c.Api().AttrGet(statement, kHtypeStmt, &type, nullptr, kAttrStmtType, c.Error()) !=
        kSuccess) {
        return 0;
    }
    return type;
}

bool IsPlSql(ub2 type) {
    return type == kStmtBegin || type == kStmtDeclare || type == kStmtCall;
}

// DDL takes no bind variables: a trigger's «:new» is no bind.
bool TakesBinds(ub2 type) {
    return type != kStmtCreate && type != kStmtDrop && type != kStmtAlter;
}

// The execution's failure with the place of the error in Text.
EOracleError PlacedFailure(TOciConnection& c, void* statement, sword status,
                           std::string_view text) {
    const EOracleError failure = c.Failure(status, "OCIStmtExecute");
    ub2 offset = 0;
    if (c.Api().AttrGet(statement, kHtypeStmt, &offset, nullptr, kAttrParseErrorOffset,
                        c.Error()) != kSuccess) {
        offset = 0;
    }
    const std::optional<TTextPosition> position = ErrorPosition(text, failure.what(), offset);
    if (!position) {
        return failure;
    }
    return EOracleError(failure.what(), failure.ErrorCode(), position->Line, position->Column);
}

}  // namespace

std::string StatementText(std::string_view text) {
    std::string sent;
    sent.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            sent += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            sent += '\n';
        }
    }
    return sent;
}

int FunctionCodeOfStatementType(ub2 statementType) {
    switch (statementType) {
        case kStmtSelect:
            return kCodeSelect;
        case kStmtUpdate:
            return kCodeUpdate;
        case kStmtDelete:
            return kCodeDelete;
        case kStmtInsert:
            return kCodeInsert;
        case kStmtBegin:
        case kStmtDeclare:
        case kStmtCall:
            return kCodePlSql;
        case kStmtCommit:
            return kCodeCommit;
        case kStmtRollback:
            return kCodeRollback;
        default:
            return 0;
    }
}

int WarningFlagsOf(const std::vector<TOciErrorRecord>& warnings) {
    const bool compiledWithErrors = std::any_of(
        warnings.begin(), warnings.end(),
        [](const TOciErrorRecord& record) { return record.Code == kCompilationWarning; });
    return compiledWithErrors ? wfCompiledWithErrors : 0;
}

std::unique_ptr<TOracleCursor> ExecuteStatement(const std::shared_ptr<TOciConnection>& connection,
                                                std::string_view text,
                                                std::vector<TOracleVariable>& binds) {
    TOciConnection& c = *connection;
    const TOciApi& api = c.Api();
    auto lock = c.Lock();
    c.CheckAlive();
    const std::string sql = StatementText(text);
    void* prepared = nullptr;
    const sword prepareStatus = api.StmtPrepare2(
        c.ServiceContext(), &prepared, c.Error(), reinterpret_cast<const oratext*>(sql.data()),
        static_cast<ub4>(sql.size()), nullptr, 0, kNtvSyntax, kDefault);
    auto statement = std::make_unique<TOciStatementHandle>(connection, prepared);
    c.Check(prepareStatus, "OCIStmtPrepare2");
    const ub2 type = StatementType(c, prepared);
    std::vector<TOracleVariable> none;
    auto bindSet = std::make_unique<TOciBinds>(connection, TakesBinds(type) ? binds : none, sql,
                                               IsPlSql(type));
    bindSet->Bind(prepared);
    const bool query = type == kStmtSelect;
    const sword status = c.Interruptible([&] {
        return api.StmtExecute(c.ServiceContext(), prepared, c.Error(), query ? 0 : 1, 0, nullptr,
                               nullptr, kDefault);
    });
    if (status != kSuccess && status != kSuccessWithInfo && status != kNoData) {
        throw PlacedFailure(c, prepared, status, sql);
    }
    const int warningFlags = WarningFlagsOf(c.Check(status, "OCIStmtExecute", kNoData));
    ub2 code = 0;
    if (api.AttrGet(prepared, kHtypeStmt, &code, nullptr, kAttrSqlFnCode, c.Error()) != kSuccess ||
        code == 0) {
        code = static_cast<ub2>(FunctionCodeOfStatementType(type));
    }
    bindSet->ReadBack();
    if (query) {
        return std::make_unique<TOciCursor>(std::move(statement), std::move(bindSet), code,
                                            warningFlags);
    }
    ub4 rows = 0;
    if (api.AttrGet(prepared, kHtypeStmt, &rows, nullptr, kAttrRowCount, c.Error()) != kSuccess) {
        rows = 0;
    }
    return std::make_unique<TOciCursor>(code, static_cast<int64_t>(rows), warningFlags);
}

}  // namespace quillmark::oci
