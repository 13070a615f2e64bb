// The fake client library (see FakeOci.h). Every handle is a heap object the
// fake checks on each call, so that a driver passing the wrong handle, type
// or buffer size fails a test (or trips AddressSanitizer) instead of
// passing unnoticed.
#include "tests/oci/FakeOci.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>

namespace quillmark::oci::fake {

namespace {

// ---------------------------------------------------------------- objects

struct TEnv;

struct TObject {
    explicit TObject(ub4 kind, TEnv* env) : kind(kind), env(env) {}
    virtual ~TObject() = default;
    ub4 kind;
    TEnv* env;
};

struct TRecordHolder : TObject {
    using TObject::TObject;
    std::vector<TFakeError> records;
};

struct TEnv : TRecordHolder {
    TEnv() : TRecordHolder(kHtypeEnv, nullptr) {}
    std::set<TObject*> children;
};

struct TError : TRecordHolder {
    using TRecordHolder::TRecordHolder;
};

struct TServer : TObject {
    using TObject::TObject;
    bool attached = false;
    std::string connectId;
};

struct TSession : TObject {
    using TObject::TObject;
    std::string username;
    std::string password;
    bool begun = false;
};

struct TSvcCtx : TObject {
    using TObject::TObject;
    TServer* server = nullptr;
    TSession* session = nullptr;
};

struct TLobData {
    std::string content;
    bool clob = true;
    bool temporary = false;
};

struct TLob : TObject {
    using TObject::TObject;
    std::shared_ptr<TLobData> data;
};

struct TBind : TObject {
    using TObject::TObject;
    std::string name;  // upper case, with ":"
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
};

struct TDefine : TObject {
    using TObject::TObject;
    void* value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    ub2* length = nullptr;
    ub2* returnCode = nullptr;
};

struct TParam : TObject {
    using TObject::TObject;
    TFakeColumn column;
};

struct TStmt : TObject {
    using TObject::TObject;
    TSvcCtx* svc = nullptr;
    std::string sql;
    ub2 type = 0;
    std::vector<TBind*> binds;
    std::map<ub4, TDefine*> defines;
    bool executed = false;
    TFakeReply reply;
    std::size_t position = 0;
    ub4 rowsFetched = 0;
    ub2 errorOffset = 0;
};

// ------------------------------------------------------------------ state

struct TState {
    std::mutex mutex;
    std::condition_variable signal;
    std::map<std::string, std::vector<TFakeReply>> replies;
    std::map<std::string, std::size_t> served;
    struct TAccount {
        std::string password;
        bool expired = false;
        std::string warning;
    };
    std::map<std::string, TAccount> accounts;
    bool externalLogon = false;
    std::string banner =
        "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\n"
        "Version 19.3.0.0.0";
    int clientMajor = 19;
    int clientMinor = 3;
    std::size_t lobPieceLimit = 1 << 20;
    bool loseConnection = false;
    std::vector<TFakeExecution> executions;
    std::vector<std::string> calls;
    std::vector<ub4> fetchSizes;
    std::vector<TFakeEnvironment> environments;
    int strayBreaks = 0;
    int lobReads = 0;
    // Temporary LOBs by the session that made them; the server frees them
    // when the session ends.
    std::map<const void*, int> temporaryLobs;
    int liveObjects = 0;
    int executing = 0;
    bool breakRequested = false;
};

TState& State() {
    static TState state;
    return state;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string FirstWord(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) {
        ++i;
    }
    std::size_t j = i;
    while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) {
        ++j;
    }
    return Upper(sql.substr(i, j - i));
}

ub2 StatementTypeOf(const std::string& sql) {
    static const std::map<std::string, ub2> kTypes = {
        {"SELECT", kStmtSelect}, {"WITH", kStmtSelect},
        {"UPDATE", kStmtUpdate}, {"DELETE", kStmtDelete},
        {"INSERT", kStmtInsert}, {"CREATE", kStmtCreate},
        {"DROP", kStmtDrop},     {"ALTER", kStmtAlter},
        {"BEGIN", kStmtBegin},   {"DECLARE", kStmtDeclare},
        {"CALL", kStmtCall},     {"MERGE", kStmtMerge},
        {"COMMIT", 21},          {"ROLLBACK", 17}};
    const auto found = kTypes.find(FirstWord(sql));
    return found == kTypes.end() ? 0 : found->second;
}

// The placeholders of a text: «:name» outside quotes, upper case.
std::vector<std::string> Placeholders(const std::string& sql) {
    std::vector<std::string> names;
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;
        }
        if (quoted || c != ':' || i + 1 >= sql.size() || (i > 0 && sql[i - 1] == ':')) {
            continue;
        }
        std::size_t j = i + 1;
        while (j < sql.size() &&
               (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) {
            ++j;
        }
        if (j > i + 1) {
            std::string name = Upper(sql.substr(i, j - i));
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

template <typename T>
T* As(const void* handle, ub4 kind) {
    auto* object = static_cast<TObject*>(const_cast<void*>(handle));
    if (object == nullptr || object->kind != kind) {
        return nullptr;
    }
    return dynamic_cast<T*>(object);
}

template <typename T>
T* Make(TEnv* env, ub4 kind) {
    T* object = new T(kind, env);
    env->children.insert(object);
    ++State().liveObjects;
    return object;
}

void Destroy(TObject* object) {
    if (object->env != nullptr) {
        object->env->children.erase(object);
    }
    --State().liveObjects;
    delete object;
}

sword Fail(void* error, int code, const std::string& message, sword status = kError) {
    if (auto* holder = dynamic_cast<TRecordHolder*>(static_cast<TObject*>(error))) {
        holder->records = {TFakeError{code, message, 0}};
    }
    return status;
}

sword Succeed(void* error) {
    if (auto* holder = dynamic_cast<TRecordHolder*>(static_cast<TObject*>(error))) {
        holder->records.clear();
    }
    return kSuccess;
}

// A round trip; fails when the connection was to be lost.
bool Lost(void* error) {
    TState& s = State();
    if (!s.loseConnection) {
        return false;
    }
    s.loseConnection = false;
    Fail(error, 3113, "ORA-03113: end-of-file on communication channel");
    return true;
}

bool LoggedOn(const TSvcCtx* svc) {
    return svc != nullptr && svc->server != nullptr && svc->server->attached &&
           svc->session != nullptr && svc->session->begun;
}

bool ParseDate(const std::string& text, ub1* out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                    &second) < 3) {
        return false;
    }
    const ub1 bytes[7] = {static_cast<ub1>(year / 100 + 100),
                          static_cast<ub1>(year % 100 + 100),
                          static_cast<ub1>(month),
                          static_cast<ub1>(day),
                          static_cast<ub1>(hour + 1),
                          static_cast<ub1>(minute + 1),
                          static_cast<ub1>(second + 1)};
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

std::string DateText(const ub1* bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d",
                  (bytes[0] - 100) * 100 + bytes[1] - 100, bytes[2], bytes[3], bytes[4] - 1,
                  bytes[5] - 1, bytes[6] - 1);
    return text;
}

TLob* LocatorAt(void* value) {
    return As<TLob>(*static_cast<void**>(value), kDtypeLob);
}

// The value a bind holds before the execution.
TFakeValue BoundValue(const TBind& bind) {
    if (bind.indicator != nullptr && *bind.indicator == -1) {
        return std::nullopt;
    }
    switch (bind.type) {
        case kSqltChr: {
            const std::size_t length = bind.length != nullptr ? *bind.length : 0;
            return std::string(static_cast<const char*>(bind.value),
                               std::min<std::size_t>(length, static_cast<std::size_t>(bind.size)));
        }
        case kSqltStr:
            return std::string(
                static_cast<const char*>(bind.value),
                strnlen(static_cast<const char*>(bind.value), static_cast<std::size_t>(bind.size)));
        case kSqltInt: {
            if (bind.size == 8) {
                int64_t number = 0;
                std::memcpy(&number, bind.value, 8);
                return std::to_string(number);
            }
            int32_t number = 0;
            std::memcpy(&number, bind.value, 4);
            return std::to_string(number);
        }
        case kSqltDat:
            return DateText(static_cast<const ub1*>(bind.value));
        case kSqltClob:
        case kSqltBlob: {
            const TLob* lob = LocatorAt(bind.value);
            if (lob == nullptr || !lob->data) {
                return std::nullopt;
            }
            return lob->data->content;
        }
        default:
            return "?type " + std::to_string(bind.type);
    }
}

// Writes a value the statement assigns into a bind; false with the error set.
bool Assign(TBind& bind, const TFakeValue& value, void* error) {
    if (!value) {
        if (bind.indicator != nullptr) {
            *bind.indicator = -1;
        }
        return true;
    }
    if (bind.indicator != nullptr) {
        *bind.indicator = 0;
    }
    switch (bind.type) {
        case kSqltChr:
        case kSqltStr: {
            const std::size_t room =
                static_cast<std::size_t>(bind.size) - (bind.type == kSqltStr ? 1 : 0);
            if (value->size() > room) {
                Fail(error, 6502,
                     "ORA-06502: PL/SQL: numeric or value error: character string buffer too "
                     "small");
                return false;
            }
            std::memcpy(bind.value, value->data(), value->size());
            if (bind.type == kSqltStr) {
                static_cast<char*>(bind.value)[value->size()] = '\0';
            }
            if (bind.length != nullptr) {
                *bind.length = static_cast<ub2>(value->size());
            }
            return true;
        }
        case kSqltInt: {
            const int64_t number = std::stoll(*value);
            if (bind.size == 8) {
                std::memcpy(bind.value, &number, 8);
            } else {
                const auto small = static_cast<int32_t>(number);
                std::memcpy(bind.value, &small, 4);
            }
            return true;
        }
        case kSqltDat:
            return ParseDate(*value, static_cast<ub1*>(bind.value));
        case kSqltClob: {
            TLob* lob = LocatorAt(bind.value);
            if (lob == nullptr) {
                Fail(error, 22275, "ORA-22275: invalid LOB locator specified");
                return false;
            }
            lob->data = std::make_shared<TLobData>(TLobData{*value, true, false});
            return true;
        }
        default:
            Fail(error, 3115, "ORA-03115: unsupported network datatype or representation");
            return false;
    }
}

// Writes one value of a fetched row into a define; sets Info for a NULL or
// a cut value; false with the error set.
bool Put(TDefine& define, std::size_t row, const TFakeValue& value, bool clob, bool& info,
         void* error) {
    char* slot = static_cast<char*>(define.value) + row * static_cast<std::size_t>(define.size);
    sb2* indicator = define.indicator != nullptr ? define.indicator + row : nullptr;
    ub2* length = define.length != nullptr ? define.length + row : nullptr;
    ub2* returnCode = define.returnCode != nullptr ? define.returnCode + row : nullptr;
    if (returnCode != nullptr) {
        *returnCode = 0;
    }
    if (!value) {
        if (indicator == nullptr) {
            Fail(error, 1405, "ORA-01405: fetched column value is NULL");
            return false;
        }
        *indicator = -1;
        info = true;
        return true;
    }
    if (indicator != nullptr) {
        *indicator = 0;
    }
    switch (define.type) {
        case kSqltChr:
        case kSqltStr: {
            const std::size_t room =
                static_cast<std::size_t>(define.size) - (define.type == kSqltStr ? 1 : 0);
            std::size_t copied = value->size();
            if (copied > room) {
                if (indicator == nullptr) {
                    Fail(error, 1406, "ORA-01406: fetched column value was truncated");
                    return false;
                }
                copied = room;
                *indicator = static_cast<sb2>(std::min<std::size_t>(value->size(), 32767));
                if (returnCode != nullptr) {
                    *returnCode = 1406;
                }
                info = true;
            }
            std::memcpy(slot, value->data(), copied);
            if (define.type == kSqltStr) {
                slot[copied] = '\0';
            }
            if (length != nullptr) {
                *length = static_cast<ub2>(copied);
            }
            return true;
        }
        case kSqltDat:
            if (define.size < 7 || !ParseDate(*value, reinterpret_cast<ub1*>(slot))) {
                Fail(error, 1858, "ORA-01858: a non-numeric character was found");
                return false;
            }
            if (length != nullptr) {
                *length = 7;
            }
            return true;
        case kSqltClob:
        case kSqltBlob: {
            TLob* lob = As<TLob>(reinterpret_cast<void**>(define.value)[row], kDtypeLob);
            if (lob == nullptr) {
                Fail(error, 22275, "ORA-22275: invalid LOB locator specified");
                return false;
            }
            lob->data = std::make_shared<TLobData>(TLobData{*value, clob, false});
            return true;
        }
        default:
            Fail(error, 932, "ORA-00932: inconsistent datatypes");
            return false;
    }
}

}  // namespace

// ------------------------------------------------------------ control API

void Reset() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.replies.clear();
    s.served.clear();
    s.accounts.clear();
    s.externalLogon = false;
    s.banner =
        "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\n"
        "Version 19.3.0.0.0";
    s.clientMajor = 19;
    s.clientMinor = 3;
    s.lobPieceLimit = 1 << 20;
    s.loseConnection = false;
    s.executions.clear();
    s.calls.clear();
    s.fetchSizes.clear();
    s.environments.clear();
    s.strayBreaks = 0;
    s.lobReads = 0;
    s.breakRequested = false;
}

void On(const std::string& sql, TFakeReply reply) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.replies[sql].push_back(std::move(reply));
}

void AddAccount(const std::string& username, const std::string& password, bool expired,
                const std::string& warning) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.accounts[Upper(username)] = {password, expired, warning};
}

std::string PasswordOf(const std::string& username) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.accounts[Upper(username)].password;
}

void AllowExternalLogon(bool allowed) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.externalLogon = allowed;
}

void SetBanner(const std::string& versionText) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.banner = versionText;
}

void SetClientVersion(int major, int minor) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.clientMajor = major;
    s.clientMinor = minor;
}

void SetLobPieceLimit(std::size_t limit) {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.lobPieceLimit = limit;
}

void LoseConnection() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    s.loseConnection = true;
}

std::vector<TFakeExecution> Executions() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.executions;
}

std::vector<std::string> Calls() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

std::vector<ub4> FetchSizes() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fetchSizes;
}

std::vector<TFakeEnvironment> Environments() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.environments;
}

int StrayBreaks() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.strayBreaks;
}

int LobReads() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.lobReads;
}

int LiveTemporaryLobs() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    int count = 0;
    for (const auto& [session, lobs] : s.temporaryLobs) {
        count += lobs;
    }
    return count;
}

int LiveObjects() {
    TState& s = State();
    std::lock_guard lock(s.mutex);
    return s.liveObjects;
}

void WaitUntilExecuting() {
    TState& s = State();
    std::unique_lock lock(s.mutex);
    s.signal.wait(lock, [&] { return s.executing > 0; });
}

}  // namespace quillmark::oci::fake

// -------------------------------------------------------- OCI entry points

using namespace quillmark::oci;
using namespace quillmark::oci::fake;

#define QM_FAKE_LOCK     \
    TState& s = State(); \
    std::unique_lock lock(s.mutex)

extern "C" {

sword OCIEnvNlsCreate(void** env, ub4 mode, void*, void*, void*, void*, size_t, void**, ub2 charset,
                      ub2 ncharset) {
    QM_FAKE_LOCK;
    auto* created = new TEnv();
    ++s.liveObjects;
    *env = created;
    s.environments.push_back({mode, charset, ncharset});
    return kSuccess;
}

sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**) {
    QM_FAKE_LOCK;
    auto* env = As<TEnv>(parent, kHtypeEnv);
    if (env == nullptr || handle == nullptr) {
        return kInvalidHandle;
    }
    switch (type) {
        case kHtypeError:
            *handle = Make<TError>(env, type);
            return kSuccess;
        case kHtypeServer:
            *handle = Make<TServer>(env, type);
            return kSuccess;
        case kHtypeSvcCtx:
            *handle = Make<TSvcCtx>(env, type);
            return kSuccess;
        case kHtypeSession:
            *handle = Make<TSession>(env, type);
            return kSuccess;
        default:
            return Fail(env, 24315, "ORA-24315: illegal attribute type");
    }
}

sword OCIHandleFree(void* handle, ub4 type) {
    QM_FAKE_LOCK;
    auto* object = static_cast<TObject*>(handle);
    if (object == nullptr || object->kind != type) {
        return kInvalidHandle;
    }
    if (auto* env = dynamic_cast<TEnv*>(object)) {
        for (TObject* child : std::set<TObject*>(env->children)) {
            Destroy(child);
        }
        --s.liveObjects;
        delete env;
        return kSuccess;
    }
    if (auto* stmt = dynamic_cast<TStmt*>(object)) {
        for (TBind* bind : stmt->binds) {
            Destroy(bind);
        }
        for (auto& [position, define] : stmt->defines) {
            Destroy(define);
        }
    }
    Destroy(object);
    return kSuccess;
}

sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**) {
    QM_FAKE_LOCK;
    auto* env = As<TEnv>(parent, kHtypeEnv);
    if (env == nullptr || descriptor == nullptr || type != kDtypeLob) {
        return kInvalidHandle;
    }
    *descriptor = Make<TLob>(env, type);
    return kSuccess;
}

sword OCIDescriptorFree(void* descriptor, ub4 type) {
    QM_FAKE_LOCK;
    auto* object = static_cast<TObject*>(descriptor);
    if (object == nullptr || object->kind != type || (type != kDtypeLob && type != kDtypeParam)) {
        return kInvalidHandle;
    }
    Destroy(object);
    return kSuccess;
}

sword OCIAttrSet(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute, void* error) {
    QM_FAKE_LOCK;
    if (As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (auto* svc = As<TSvcCtx>(target, targetType); svc && targetType == kHtypeSvcCtx) {
        if (attribute == kAttrServer && As<TServer>(value, kHtypeServer)) {
            svc->server = As<TServer>(value, kHtypeServer);
            return Succeed(error);
        }
        if (attribute == kAttrSession && As<TSession>(value, kHtypeSession)) {
            svc->session = As<TSession>(value, kHtypeSession);
            return Succeed(error);
        }
    }
    if (auto* session = As<TSession>(target, targetType); session && targetType == kHtypeSession) {
        const std::string text(static_cast<const char*>(value), size);
        if (attribute == kAttrUsername) {
            session->username = text;
            return Succeed(error);
        }
        if (attribute == kAttrPassword) {
            session->password = text;
            return Succeed(error);
        }
    }
    return Fail(error, 24315, "ORA-24315: illegal attribute type");
}

sword OCIAttrGet(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                 void* error) {
    QM_FAKE_LOCK;
    if (As<TError>(error, kHtypeError) == nullptr || value == nullptr) {
        return kInvalidHandle;
    }
    const auto put = [&](auto number) {
        std::memcpy(value, &number, sizeof number);
        if (size != nullptr) {
            *size = sizeof number;
        }
        return Succeed(error);
    };
    if (auto* stmt = As<TStmt>(target, kHtypeStmt); stmt && targetType == kHtypeStmt) {
        switch (attribute) {
            case kAttrStmtType:
                return put(static_cast<ub2>(stmt->type));
            case kAttrParamCount:
                if (!stmt->executed) {
                    return Fail(error, 24338, "ORA-24338: statement handle not executed");
                }
                return put(static_cast<ub4>(stmt->reply.Columns.size()));
            case kAttrRowCount:
                return put(static_cast<ub4>(stmt->type == kStmtSelect ? stmt->position
                                                                      : stmt->reply.RowCount));
            case kAttrSqlFnCode:
                return put(static_cast<ub2>(stmt->reply.FunctionCode));
            case kAttrParseErrorOffset:
                return put(static_cast<ub2>(stmt->errorOffset));
            case kAttrRowsFetched:
                return put(static_cast<ub4>(stmt->rowsFetched));
            default:
                break;
        }
    }
    if (auto* param = As<TParam>(target, kDtypeParam); param && targetType == kDtypeParam) {
        const TFakeColumn& column = param->column;
        switch (attribute) {
            case kAttrName:
                *static_cast<const char**>(value) = column.Name.c_str();
                if (size != nullptr) {
                    *size = static_cast<ub4>(column.Name.size());
                }
                return Succeed(error);
            case kAttrDataType:
                return put(static_cast<ub2>(column.Type));
            case kAttrDataSize:
                return put(static_cast<ub2>(column.Size));
            case kAttrCharSize:
                return put(static_cast<ub2>(column.CharSize));
            case kAttrPrecision:
                return put(static_cast<sb2>(column.Precision));
            case kAttrScale:
                return put(static_cast<sb1>(column.Scale));
            case kAttrCharsetForm:
                return put(static_cast<ub1>(1));
            default:
                break;
        }
    }
    if (auto* env = As<TEnv>(target, kHtypeEnv); env && attribute == kAttrCharsetId) {
        return put(static_cast<ub2>(s.environments.empty() ? 0 : s.environments.back().Charset));
    }
    if (auto* server = As<TServer>(target, kHtypeServer);
        server && attribute == kAttrServerStatus) {
        return put(static_cast<ub4>(server->attached ? kServerNormal : 0));
    }
    return Fail(error, 24315, "ORA-24315: illegal attribute type");
}

sword OCIErrorGet(void* handle, ub4 record, oratext*, sb4* code, oratext* buffer, ub4 bufferSize,
                  ub4 handleType) {
    QM_FAKE_LOCK;
    auto* holder = dynamic_cast<TRecordHolder*>(static_cast<TObject*>(handle));
    if (holder == nullptr || holder->kind != handleType || record == 0) {
        return kInvalidHandle;
    }
    if (record > holder->records.size()) {
        return kNoData;
    }
    const TFakeError& error = holder->records[record - 1];
    *code = error.Code;
    // The client ends every message with a line break.
    const std::string text = error.Message + "\n";
    const std::size_t copied = std::min<std::size_t>(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = 0;
    return kSuccess;
}

sword OCIServerAttach(void* server, void* error, const oratext* connectId, sb4 length, ub4) {
    QM_FAKE_LOCK;
    auto* srv = As<TServer>(server, kHtypeServer);
    if (srv == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    srv->connectId.assign(reinterpret_cast<const char*>(connectId),
                          static_cast<std::size_t>(length));
    s.calls.push_back("Attach " + srv->connectId);
    if (srv->connectId == "NOWHERE") {
        return Fail(error, 12154,
                    "ORA-12154: TNS:could not resolve the connect identifier specified");
    }
    srv->attached = true;
    return Succeed(error);
}

sword OCIServerDetach(void* server, void* error, ub4) {
    QM_FAKE_LOCK;
    auto* srv = As<TServer>(server, kHtypeServer);
    if (srv == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    s.calls.push_back("Detach");
    srv->attached = false;
    return Succeed(error);
}

sword OCISessionBegin(void* serviceContext, void* error, void* session, ub4 credentials, ub4 mode) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    auto* ses = As<TSession>(session, kHtypeSession);
    if (svc == nullptr || ses == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    s.calls.push_back("SessionBegin " + Upper(ses->username) + " cred " +
                      std::to_string(credentials) + " mode " + std::to_string(mode));
    if (svc->server == nullptr || !svc->server->attached || svc->session != ses) {
        return Fail(error, 24313, "ORA-24313: user already authenticated or not attached");
    }
    if (credentials == kCredExt) {
        if (!s.externalLogon) {
            return Fail(error, 1017, "ORA-01017: invalid username/password; logon denied");
        }
        ses->begun = true;
        return Succeed(error);
    }
    const auto account = s.accounts.find(Upper(ses->username));
    if (account == s.accounts.end() || account->second.password != ses->password) {
        return Fail(error, 1017, "ORA-01017: invalid username/password; logon denied");
    }
    if (account->second.expired) {
        return Fail(error, 28001, "ORA-28001: the password has expired");
    }
    ses->begun = true;
    if (!account->second.warning.empty()) {
        Fail(error, 28002, account->second.warning);
        return kSuccessWithInfo;
    }
    return Succeed(error);
}

sword OCISessionEnd(void* serviceContext, void* error, void* session, ub4) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    auto* ses = As<TSession>(session, kHtypeSession);
    if (svc == nullptr || ses == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!ses->begun) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    s.calls.push_back("SessionEnd");
    ses->begun = false;
    s.temporaryLobs.erase(ses);
    return Succeed(error);
}

sword OCIPasswordChange(void* serviceContext, void* error, const oratext* username,
                        ub4 usernameLength, const oratext* oldPassword, ub4 oldLength,
                        const oratext* newPassword, ub4 newLength, ub4 mode) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    if (svc == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    const std::string user =
        Upper(std::string(reinterpret_cast<const char*>(username), usernameLength));
    const std::string oldText(reinterpret_cast<const char*>(oldPassword), oldLength);
    const std::string newText(reinterpret_cast<const char*>(newPassword), newLength);
    s.calls.push_back("PasswordChange " + user + " mode " + std::to_string(mode));
    if (svc->server == nullptr || !svc->server->attached || svc->session == nullptr) {
        return Fail(error, 24313, "ORA-24313: user already authenticated or not attached");
    }
    if ((mode & kAuth) == 0 && !svc->session->begun) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    const auto account = s.accounts.find(user);
    if (account == s.accounts.end() || account->second.password != oldText) {
        return Fail(error, 1017, "ORA-01017: invalid username/password; logon denied");
    }
    if (newText.empty()) {
        return Fail(error, 988, "ORA-00988: missing or invalid password(s)");
    }
    account->second.password = newText;
    account->second.expired = false;
    if ((mode & kAuth) != 0) {
        svc->session->begun = true;
    }
    return Succeed(error);
}

sword OCIServerVersion(void* handle, void* error, oratext* buffer, ub4 bufferSize, ub1 handleType) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(handle, kHtypeSvcCtx);
    if (svc == nullptr || handleType != kHtypeSvcCtx || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!LoggedOn(svc)) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    const std::size_t copied = std::min<std::size_t>(s.banner.size(), bufferSize - 1);
    std::memcpy(buffer, s.banner.data(), copied);
    buffer[copied] = 0;
    return Succeed(error);
}

void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate) {
    QM_FAKE_LOCK;
    *major = s.clientMajor;
    *minor = s.clientMinor;
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

static sword EndTransaction(void* serviceContext, void* error, const char* name) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    if (svc == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!LoggedOn(svc)) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    if (Lost(error)) {
        return kError;
    }
    s.calls.push_back(name);
    return Succeed(error);
}

sword OCITransCommit(void* serviceContext, void* error, ub4) {
    return EndTransaction(serviceContext, error, "Commit");
}

sword OCITransRollback(void* serviceContext, void* error, ub4) {
    return EndTransaction(serviceContext, error, "Rollback");
}

sword OCIBreak(void* handle, void* error) {
    QM_FAKE_LOCK;
    if (As<TSvcCtx>(handle, kHtypeSvcCtx) == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    s.calls.push_back("Break");
    if (s.executing == 0) {
        ++s.strayBreaks;
    } else {
        s.breakRequested = true;
        s.signal.notify_all();
    }
    return Succeed(error);
}

// A client too old for this driver lacks OCIStmtPrepare2; the variant of
// the fake built so keeps it out of its exports.
#ifdef QM_FAKE_OCI_WITHOUT_PREPARE2
#define QM_FAKE_PREPARE2_VISIBILITY __attribute__((visibility("hidden")))
#else
#define QM_FAKE_PREPARE2_VISIBILITY
#endif
QM_FAKE_PREPARE2_VISIBILITY sword OCIStmtPrepare2(void* serviceContext, void** statement,
                                                  void* error, const oratext* text, ub4 length,
                                                  const oratext*, ub4, ub4 language, ub4) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    if (svc == nullptr || As<TError>(error, kHtypeError) == nullptr || statement == nullptr) {
        return kInvalidHandle;
    }
    if (!LoggedOn(svc)) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    if (language != kNtvSyntax) {
        return Fail(error, 1003, "ORA-01003: no statement parsed");
    }
    auto* stmt = Make<TStmt>(svc->env, kHtypeStmt);
    stmt->svc = svc;
    stmt->sql.assign(reinterpret_cast<const char*>(text), length);
    stmt->type = StatementTypeOf(stmt->sql);
    *statement = stmt;
    return Succeed(error);
}

sword OCIStmtRelease(void* statement, void* error, const oratext*, ub4, ub4) {
    QM_FAKE_LOCK;
    auto* stmt = As<TStmt>(statement, kHtypeStmt);
    if (stmt == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    for (TBind* bind : stmt->binds) {
        Destroy(bind);
    }
    for (auto& [position, define] : stmt->defines) {
        Destroy(define);
    }
    Destroy(stmt);
    return Succeed(error);
}

sword OCIBindByName(void* statement, void** bind, void* error, const oratext* name, sb4 nameLength,
                    void* value, sb4 valueSize, ub2 dataType, void* indicator, ub2* actualLength,
                    ub2*, ub4 maxArrayLength, ub4*, ub4) {
    QM_FAKE_LOCK;
    auto* stmt = As<TStmt>(statement, kHtypeStmt);
    if (stmt == nullptr || As<TError>(error, kHtypeError) == nullptr || bind == nullptr) {
        return kInvalidHandle;
    }
    std::string key = Upper(
        std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(nameLength)));
    if (key.empty() || key.front() != ':') {
        key = ":" + key;
    }
    const std::vector<std::string> placeholders = Placeholders(stmt->sql);
    if (std::find(placeholders.begin(), placeholders.end(), key) == placeholders.end()) {
        return Fail(error, 1036, "ORA-01036: illegal variable name/number");
    }
    if (maxArrayLength != 0 || value == nullptr || valueSize <= 0) {
        return Fail(error, 1480, "ORA-01480: bad bind buffer");
    }
    auto* created = Make<TBind>(stmt->env, kHtypeBind);
    created->name = key;
    created->value = value;
    created->size = valueSize;
    created->type = dataType;
    created->indicator = static_cast<sb2*>(indicator);
    created->length = actualLength;
    stmt->binds.push_back(created);
    *bind = created;
    return Succeed(error);
}

sword OCIDefineByPos(void* statement, void** define, void* error, ub4 position, void* value,
                     sb4 valueSize, ub2 dataType, void* indicator, ub2* returnedLength,
                     ub2* returnCode, ub4) {
    QM_FAKE_LOCK;
    auto* stmt = As<TStmt>(statement, kHtypeStmt);
    if (stmt == nullptr || As<TError>(error, kHtypeError) == nullptr || define == nullptr) {
        return kInvalidHandle;
    }
    if (!stmt->executed || position == 0 || position > stmt->reply.Columns.size()) {
        return Fail(error, 1007, "ORA-01007: variable not in select list");
    }
    if (valueSize <= 0 || value == nullptr) {
        return Fail(error, 1480, "ORA-01480: bad define buffer");
    }
    TDefine*& slot = stmt->defines[position];
    if (slot == nullptr) {
        slot = Make<TDefine>(stmt->env, kHtypeDefine);
    }
    slot->value = value;
    slot->size = valueSize;
    slot->type = dataType;
    slot->indicator = static_cast<sb2*>(indicator);
    slot->length = returnedLength;
    slot->returnCode = returnCode;
    *define = slot;
    return Succeed(error);
}

sword OCIStmtExecute(void* serviceContext, void* statement, void* error, ub4 iterations, ub4,
                     const void*, void*, ub4) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    auto* stmt = As<TStmt>(statement, kHtypeStmt);
    if (svc == nullptr || stmt == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!LoggedOn(svc) || stmt->svc != svc) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    TFakeExecution execution{stmt->sql, iterations, {}};
    for (const TBind* bind : stmt->binds) {
        execution.Binds.push_back({bind->name, bind->type, bind->size, BoundValue(*bind)});
    }
    s.executions.push_back(execution);
    if (Lost(error)) {
        return kError;
    }
    const auto replies = s.replies.find(stmt->sql);
    if (replies == s.replies.end() || replies->second.empty()) {
        return Fail(error, 942, "ORA-00942: table or view does not exist (no reply scripted)");
    }
    std::size_t& served = s.served[stmt->sql];
    stmt->reply = replies->second[std::min(served, replies->second.size() - 1)];
    ++served;
    stmt->errorOffset = 0;
    const bool query = stmt->type == kStmtSelect;
    if (query ? iterations != 0 : iterations == 0) {
        return Fail(error, 24333, "ORA-24333: zero iteration count");
    }
    if (stmt->type != kStmtCreate && stmt->type != kStmtAlter && stmt->type != kStmtDrop) {
        for (const std::string& placeholder : Placeholders(stmt->sql)) {
            const bool bound = std::any_of(stmt->binds.begin(), stmt->binds.end(),
                                           [&](const TBind* b) { return b->name == placeholder; });
            if (!bound) {
                return Fail(error, 1008, "ORA-01008: not all variables bound");
            }
        }
    }
    const TFakeReply& reply = stmt->reply;
    if (reply.WaitsForBreak) {
        ++s.executing;
        s.signal.notify_all();
        s.signal.wait(lock, [&] { return s.breakRequested; });
        s.breakRequested = false;
        --s.executing;
        return Fail(error, 1013, "ORA-01013: user requested cancel of current operation");
    }
    if (reply.Error) {
        stmt->errorOffset = static_cast<ub2>(reply.Error->Offset);
        Fail(error, reply.Error->Code, reply.Error->Message);
        return kError;
    }
    for (const auto& assignment : reply.Assigns) {
        const std::string key = Upper(assignment.first);
        const auto bind = std::find_if(stmt->binds.begin(), stmt->binds.end(),
                                       [&](const TBind* b) { return b->name == key; });
        if (bind == stmt->binds.end()) {
            return Fail(error, 1008, "ORA-01008: not all variables bound (" + key + ")");
        }
        if (!Assign(**bind, assignment.second, error)) {
            return kError;
        }
    }
    stmt->executed = true;
    stmt->position = 0;
    if (reply.Warning) {
        Fail(error, reply.Warning->Code, reply.Warning->Message);
        return kSuccessWithInfo;
    }
    return Succeed(error);
}

sword OCIStmtFetch2(void* statement, void* error, ub4 rows, ub2 orientation, sb4, ub4) {
    QM_FAKE_LOCK;
    auto* stmt = As<TStmt>(statement, kHtypeStmt);
    if (stmt == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    s.fetchSizes.push_back(rows);
    if (!stmt->executed || stmt->type != kStmtSelect || orientation != kFetchNext || rows == 0) {
        return Fail(error, 1002, "ORA-01002: fetch out of sequence");
    }
    // A client may read the bind buffers again as long as the statement
    // lives; they must still be there.
    for (const TBind* bind : stmt->binds) {
        BoundValue(*bind);
    }
    const TFakeReply& reply = stmt->reply;
    if (stmt->defines.size() != reply.Columns.size()) {
        return Fail(error, 24374, "ORA-24374: define not done before fetch or execute and fetch");
    }
    bool info = false;
    ub4 count = 0;
    while (count < rows && stmt->position < reply.Rows.size()) {
        if (reply.FetchError && stmt->position == reply.FetchErrorAtRow) {
            stmt->rowsFetched = count;
            Fail(error, reply.FetchError->Code, reply.FetchError->Message);
            return kError;
        }
        const TFakeRow& row = reply.Rows[stmt->position];
        for (std::size_t column = 0; column < reply.Columns.size(); ++column) {
            TDefine& define = *stmt->defines[static_cast<ub4>(column + 1)];
            const bool clob = reply.Columns[column].Type != kSqltBlob;
            if (!Put(define, count, row.at(column), clob, info, error)) {
                stmt->rowsFetched = count;
                return kError;
            }
        }
        ++count;
        ++stmt->position;
    }
    stmt->rowsFetched = count;
    if (count < rows) {
        Succeed(error);
        return kNoData;
    }
    if (info) {
        Fail(error, 24345, "ORA-24345: A Truncation or null fetch error occurred");
        return kSuccessWithInfo;
    }
    return Succeed(error);
}

sword OCIParamGet(const void* handle, ub4 handleType, void* error, void** parameter, ub4 position) {
    QM_FAKE_LOCK;
    auto* stmt = As<TStmt>(handle, kHtypeStmt);
    if (stmt == nullptr || handleType != kHtypeStmt || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!stmt->executed || position == 0 || position > stmt->reply.Columns.size()) {
        return Fail(error, 24334, "ORA-24334: no descriptor for this position");
    }
    auto* param = Make<TParam>(stmt->env, kDtypeParam);
    param->column = stmt->reply.Columns[position - 1];
    *parameter = param;
    return Succeed(error);
}

static TLob* LobOf(void* serviceContext, void* error, void* locator, sword& status) {
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    auto* lob = As<TLob>(locator, kDtypeLob);
    if (svc == nullptr || lob == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        status = kInvalidHandle;
        return nullptr;
    }
    if (!LoggedOn(svc)) {
        status = Fail(error, 1012, "ORA-01012: not logged on");
        return nullptr;
    }
    if (!lob->data) {
        status = Fail(error, 22275, "ORA-22275: invalid LOB locator specified");
        return nullptr;
    }
    return lob;
}

sword OCILobRead2(void* serviceContext, void* error, void* locator, ub8* bytes, ub8* chars,
                  ub8 offset, void* buffer, ub8 bufferLength, ub1 piece, void*, void*, ub2,
                  ub1 charsetForm) {
    QM_FAKE_LOCK;
    sword status = kSuccess;
    TLob* lob = LobOf(serviceContext, error, locator, status);
    if (lob == nullptr) {
        return status;
    }
    if (piece != kOnePiece || charsetForm != kSqlcsImplicit || offset == 0) {
        return Fail(error, 24801, "ORA-24801: illegal parameter value in OCI lob function");
    }
    ++s.lobReads;
    const std::string& content = lob->data->content;
    const ub8 wanted = lob->data->clob ? *chars : *bytes;
    ub8 count = std::min<ub8>({wanted, bufferLength, s.lobPieceLimit});
    count = offset - 1 >= content.size() ? 0 : std::min<ub8>(count, content.size() - (offset - 1));
    if (count > 0) {
        std::memcpy(buffer, content.data() + (offset - 1), count);
    }
    *bytes = count;
    *chars = lob->data->clob ? count : 0;
    return Succeed(error);
}

sword OCILobWrite2(void* serviceContext, void* error, void* locator, ub8* bytes, ub8* chars,
                   ub8 offset, void* buffer, ub8 bufferLength, ub1 piece, void*, void*, ub2, ub1) {
    QM_FAKE_LOCK;
    sword status = kSuccess;
    TLob* lob = LobOf(serviceContext, error, locator, status);
    if (lob == nullptr) {
        return status;
    }
    if (piece != kOnePiece || offset == 0 || *bytes > bufferLength) {
        return Fail(error, 24801, "ORA-24801: illegal parameter value in OCI lob function");
    }
    std::string& content = lob->data->content;
    const std::size_t start = offset - 1;
    if (content.size() < start) {
        content.resize(start, lob->data->clob ? ' ' : '\0');
    }
    const std::string_view data(static_cast<const char*>(buffer), *bytes);
    content.replace(start, std::min(data.size(), content.size() - start), data);
    *chars = lob->data->clob ? *bytes : 0;
    return Succeed(error);
}

sword OCILobTrim2(void* serviceContext, void* error, void* locator, ub8 newLength) {
    QM_FAKE_LOCK;
    sword status = kSuccess;
    TLob* lob = LobOf(serviceContext, error, locator, status);
    if (lob == nullptr) {
        return status;
    }
    if (newLength > lob->data->content.size()) {
        return Fail(error, 22926,
                    "ORA-22926: specified trim length is greater than current LOB "
                    "value's length");
    }
    lob->data->content.resize(newLength);
    return Succeed(error);
}

sword OCILobGetLength2(void* serviceContext, void* error, void* locator, ub8* length) {
    QM_FAKE_LOCK;
    sword status = kSuccess;
    TLob* lob = LobOf(serviceContext, error, locator, status);
    if (lob == nullptr) {
        return status;
    }
    *length = lob->data->content.size();
    return Succeed(error);
}

sword OCILobCreateTemporary(void* serviceContext, void* error, void* locator, ub2, ub1 charsetForm,
                            ub1 lobType, boolean, ub2 duration) {
    QM_FAKE_LOCK;
    auto* svc = As<TSvcCtx>(serviceContext, kHtypeSvcCtx);
    auto* lob = As<TLob>(locator, kDtypeLob);
    if (svc == nullptr || lob == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (!LoggedOn(svc)) {
        return Fail(error, 1012, "ORA-01012: not logged on");
    }
    if (charsetForm != kSqlcsImplicit || duration != kDurationSession ||
        (lobType != kTempClob && lobType != kTempBlob)) {
        return Fail(error, 24801, "ORA-24801: illegal parameter value in OCI lob function");
    }
    lob->data = std::make_shared<TLobData>(TLobData{"", lobType == kTempClob, true});
    ++s.temporaryLobs[svc->session];
    return Succeed(error);
}

sword OCILobFreeTemporary(void* serviceContext, void* error, void* locator) {
    QM_FAKE_LOCK;
    sword status = kSuccess;
    TLob* lob = LobOf(serviceContext, error, locator, status);
    if (lob == nullptr) {
        return status;
    }
    if (!lob->data->temporary) {
        return Fail(error, 22275, "ORA-22275: invalid LOB locator specified");
    }
    lob->data->temporary = false;
    --s.temporaryLobs[As<TSvcCtx>(serviceContext, kHtypeSvcCtx)->session];
    return Succeed(error);
}

sword OCILobLocatorIsInit(void* env, void* error, const void* locator, boolean* isInitialized) {
    QM_FAKE_LOCK;
    auto* lob = As<TLob>(locator, kDtypeLob);
    if (As<TEnv>(env, kHtypeEnv) == nullptr || lob == nullptr ||
        As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    *isInitialized = lob->data ? 1 : 0;
    return Succeed(error);
}

sword OCILobIsTemporary(void* env, void* error, void* locator, boolean* isTemporary) {
    QM_FAKE_LOCK;
    auto* lob = As<TLob>(locator, kDtypeLob);
    if (As<TEnv>(env, kHtypeEnv) == nullptr || lob == nullptr ||
        As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    *isTemporary = lob->data && lob->data->temporary ? 1 : 0;
    return Succeed(error);
}

ub2 OCINlsCharSetNameToId(void* env, const oratext* name) {
    QM_FAKE_LOCK;
    if (As<TEnv>(env, kHtypeEnv) == nullptr) {
        return 0;
    }
    const std::string text = Upper(reinterpret_cast<const char*>(name));
    if (text == "CL8MSWIN1251") {
        return kCharsetCl8MsWin1251;
    }
    return text == "AL32UTF8" ? 873 : 0;
}

sword OCINlsNumericInfoGet(void* env, void* error, sb4* value, ub2 item) {
    QM_FAKE_LOCK;
    if (As<TEnv>(env, kHtypeEnv) == nullptr || As<TError>(error, kHtypeError) == nullptr) {
        return kInvalidHandle;
    }
    if (item != kNlsCharsetMaxByteSize) {
        return Fail(error, 24315, "ORA-24315: illegal attribute type");
    }
    *value = 1;
    return Succeed(error);
}

void OCIThreadProcessInit() {}

}  // extern "C"

// The fake's entry points have exactly the driver's declared types.
#define QM_FAKE_CHECK_TYPE(member, symbol) \
    static_assert(std::is_same_v<decltype(&OCI##member), TOCI##member>, symbol);
QM_OCI_REQUIRED_FUNCTIONS(QM_FAKE_CHECK_TYPE)
QM_OCI_OPTIONAL_FUNCTIONS(QM_FAKE_CHECK_TYPE)
