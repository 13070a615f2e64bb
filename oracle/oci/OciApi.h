// Our own declarations of the parts of the Oracle Call Interface this driver
// uses: the C types, the constants and the entry points, which the loader
// (OciLibrary) resolves at run time. Nothing here needs Oracle software to
// build. Handles and descriptors are opaque pointers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillmark::oci {

using sword = int32_t;
using ub1 = uint8_t;
using sb1 = int8_t;
using ub2 = uint16_t;
using sb2 = int16_t;
using ub4 = uint32_t;
using sb4 = int32_t;
using ub8 = uint64_t;
using oratext = unsigned char;
using boolean = int32_t;

// Return codes.
inline constexpr sword kSuccess = 0;
inline constexpr sword kSuccessWithInfo = 1;
inline constexpr sword kNeedData = 99;
inline constexpr sword kNoData = 100;
inline constexpr sword kError = -1;
inline constexpr sword kInvalidHandle = -2;
inline constexpr sword kStillExecuting = -3123;

// Handle types.
inline constexpr ub4 kHtypeEnv = 1;
inline constexpr ub4 kHtypeError = 2;
inline constexpr ub4 kHtypeSvcCtx = 3;
inline constexpr ub4 kHtypeStmt = 4;
inline constexpr ub4 kHtypeBind = 5;
inline constexpr ub4 kHtypeDefine = 6;
inline constexpr ub4 kHtypeDescribe = 7;
inline constexpr ub4 kHtypeServer = 8;
inline constexpr ub4 kHtypeSession = 9;

// Descriptor types.
inline constexpr ub4 kDtypeLob = 50;
inline constexpr ub4 kDtypeParam = 53;

// Attributes; a number means something only with its handle type.
inline constexpr ub4 kAttrDataSize = 1;            // parameter, ub2
inline constexpr ub4 kAttrDataType = 2;            // parameter, ub2
inline constexpr ub4 kAttrName = 4;                // parameter, text
inline constexpr ub4 kAttrPrecision = 5;           // parameter, sb2 in a select list
inline constexpr ub4 kAttrServer = 6;              // service context
inline constexpr ub4 kAttrScale = 6;               // parameter, sb1
inline constexpr ub4 kAttrSession = 7;             // service context
inline constexpr ub4 kAttrIsNull = 7;              // parameter, ub1
inline constexpr ub4 kAttrRowCount = 9;            // statement, ub4
inline constexpr ub4 kAttrSqlFnCode = 10;          // statement, ub2
inline constexpr ub4 kAttrParamCount = 18;         // statement, ub4
inline constexpr ub4 kAttrUsername = 22;           // session, text
inline constexpr ub4 kAttrPassword = 23;           // session, text
inline constexpr ub4 kAttrStmtType = 24;           // statement, ub2
inline constexpr ub4 kAttrCharsetId = 31;          // environment, ub2
inline constexpr ub4 kAttrCharsetForm = 32;        // parameter, ub1
inline constexpr ub4 kAttrParseErrorOffset = 129;  // statement, ub2
inline constexpr ub4 kAttrServerStatus = 143;      // server, ub4
inline constexpr ub4 kAttrRowsFetched = 197;       // statement, ub4
inline constexpr ub4 kAttrCharSize = 286;          // parameter, ub2

// External data types (SQLT_*), as they appear in binds, defines and
// describes.
inline constexpr ub2 kSqltChr = 1;
inline constexpr ub2 kSqltNum = 2;
inline constexpr ub2 kSqltInt = 3;
inline constexpr ub2 kSqltFlt = 4;
inline constexpr ub2 kSqltStr = 5;
inline constexpr ub2 kSqltVnu = 6;
inline constexpr ub2 kSqltLng = 8;
inline constexpr ub2 kSqltVcs = 9;
inline constexpr ub2 kSqltRid = 11;
inline constexpr ub2 kSqltDat = 12;
inline constexpr ub2 kSqltBfloat = 21;
inline constexpr ub2 kSqltBdouble = 22;
inline constexpr ub2 kSqltBin = 23;
inline constexpr ub2 kSqltLbi = 24;
inline constexpr ub2 kSqltAfc = 96;
inline constexpr ub2 kSqltAvc = 97;
inline constexpr ub2 kSqltIbfloat = 100;
inline constexpr ub2 kSqltIbdouble = 101;
inline constexpr ub2 kSqltRdd = 104;
inline constexpr ub2 kSqltNty = 108;
inline constexpr ub2 kSqltClob = 112;
inline constexpr ub2 kSqltBlob = 113;
inline constexpr ub2 kSqltBfilee = 114;
inline constexpr ub2 kSqltRset = 116;
inline constexpr ub2 kSqltOdt = 156;
inline constexpr ub2 kSqltDate = 184;
inline constexpr ub2 kSqltTimestamp = 187;
inline constexpr ub2 kSqltTimestampTz = 188;
inline constexpr ub2 kSqltIntervalYm = 189;
inline constexpr ub2 kSqltIntervalDs = 190;
inline constexpr ub2 kSqltTimestampLtz = 232;
inline constexpr ub2 kSqltBol = 252;

// Modes and flags.
inline constexpr ub4 kDefault = 0;
inline constexpr ub4 kEnvThreaded = 1;
inline constexpr ub4 kCredRdbms = 1;
inline constexpr ub4 kCredExt = 2;
inline constexpr ub4 kSysDba = 2;
inline constexpr ub4 kSysOper = 4;
inline constexpr ub4 kNtvSyntax = 1;
inline constexpr ub2 kFetchNext = 2;
inline constexpr ub4 kAuth = 8;
inline constexpr ub4 kCpwSysDba = 0x10;
inline constexpr ub4 kCpwSysOper = 0x20;
inline constexpr ub1 kTempBlob = 1;
inline constexpr ub1 kTempClob = 2;
inline constexpr ub2 kDurationSession = 10;
inline constexpr ub1 kOnePiece = 0;
inline constexpr ub1 kSqlcsImplicit = 1;
inline constexpr ub4 kServerNormal = 1;
inline constexpr ub2 kNlsCharsetMaxByteSize = 91;

// Statement types (OCI_ATTR_STMT_TYPE).
inline constexpr ub2 kStmtSelect = 1;
inline constexpr ub2 kStmtUpdate = 2;
inline constexpr ub2 kStmtDelete = 3;
inline constexpr ub2 kStmtInsert = 4;
inline constexpr ub2 kStmtCreate = 5;
inline constexpr ub2 kStmtDrop = 6;
inline constexpr ub2 kStmtAlter = 7;
inline constexpr ub2 kStmtBegin = 8;
inline constexpr ub2 kStmtDeclare = 9;
inline constexpr ub2 kStmtCall = 10;
inline constexpr ub2 kStmtMerge = 16;

// Character set ids.
inline constexpr ub2 kCharsetCl8MsWin1251 = 171;

// The entry points, with their parameter types in order. Handles are void*.
extern "C" {
using TOCIEnvNlsCreate = sword (*)(void** env, ub4 mode, void* context, void* mallocFn,
                                   void* reallocFn, void* freeFn, size_t extraSize,
                                   void** userMemory, ub2 charset, ub2 ncharset);
using TOCIHandleAlloc = sword (*)(const void* parent, void** handle, ub4 type, size_t extraSize,
                                  void** userMemory);
using TOCIHandleFree = sword (*)(void* handle, ub4 type);
using TOCIDescriptorAlloc = sword (*)(const void* parent, void** descriptor, ub4 type,
                                      size_t extraSize, void** userMemory);
using TOCIDescriptorFree = sword (*)(void* descriptor, ub4 type);
using TOCIAttrSet = sword (*)(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                              void* error);
using TOCIAttrGet = sword (*)(const void* target, ub4 targetType, void* value, ub4* size,
                              ub4 attribute, void* error);
using TOCIErrorGet = sword (*)(void* handle, ub4 record, oratext* sqlState, sb4* code,
                               oratext* buffer, ub4 bufferSize, ub4 handleType);
using TOCIServerAttach = sword (*)(void* server, void* error, const oratext* connectId, sb4 length,
                                   ub4 mode);
using TOCIServerDetach = sword (*)(void* server, void* error, ub4 mode);
using TOCISessionBegin = sword (*)(void* serviceContext, void* error, void* session,
                                   ub4 credentials, ub4 mode);
using TOCISessionEnd = sword (*)(void* serviceContext, void* error, void* session, ub4 mode);
using TOCIPasswordChange = sword (*)(void* serviceContext, void* error, const oratext* username,
                                     ub4 usernameLength, const oratext* oldPassword, ub4 oldLength,
                                     const oratext* newPassword, ub4 newLength, ub4 mode);
using TOCIServerVersion = sword (*)(void* handle, void* error, oratext* buffer, ub4 bufferSize,
                                    ub1 handleType);
using TOCIClientVersion = void (*)(sword* major, sword* minor, sword* update, sword* patch,
                                   sword* portUpdate);
using TOCITransCommit = sword (*)(void* serviceContext, void* error, ub4 flags);
using TOCITransRollback = sword (*)(void* serviceContext, void* error, ub4 flags);
using TOCIBreak = sword (*)(void* handle, void* error);
using TOCIStmtPrepare2 = sword (*)(void* serviceContext, void** statement, void* error,
                                   const oratext* text, ub4 length, const oratext* key,
                                   ub4 keyLength, ub4 language, ub4 mode);
using TOCIStmtRelease = sword (*)(void* statement, void* error, const oratext* key, ub4 keyLength,
                                  ub4 mode);
using TOCIStmtExecute = sword (*)(void* serviceContext, void* statement, void* error,
                                  ub4 iterations, ub4 rowOffset, const void* snapshotIn,
                                  void* snapshotOut, ub4 mode);
using TOCIStmtFetch2 = sword (*)(void* statement, void* error, ub4 rows, ub2 orientation,
                                 sb4 offset, ub4 mode);
using TOCIBindByName = sword (*)(void* statement, void** bind, void* error, const oratext* name,
                                 sb4 nameLength, void* value, sb4 valueSize, ub2 dataType,
                                 void* indicator, ub2* actualLength, ub2* returnCode,
                                 ub4 maxArrayLength, ub4* currentArrayLength, ub4 mode);
using TOCIDefineByPos = sword (*)(void* statement, void** define, void* error, ub4 position,
                                  void* value, sb4 valueSize, ub2 dataType, void* indicator,
                                  ub2* returnedLength, ub2* returnCode, ub4 mode);
using TOCIParamGet = sword (*)(const void* handle, ub4 handleType, void* error, void** parameter,
                               ub4 position);
using TOCILobRead2 = sword (*)(void* serviceContext, void* error, void* locator, ub8* bytes,
                               ub8* chars, ub8 offset, void* buffer, ub8 bufferLength, ub1 piece,
                               void* context, void* callback, ub2 charsetId, ub1 charsetForm);
using TOCILobWrite2 = sword (*)(void* serviceContext, void* error, void* locator, ub8* bytes,
                                ub8* chars, ub8 offset, void* buffer, ub8 bufferLength, ub1 piece,
                                void* context, void* callback, ub2 charsetId, ub1 charsetForm);
using TOCILobTrim2 = sword (*)(void* serviceContext, void* error, void* locator, ub8 newLength);
using TOCILobGetLength2 = sword (*)(void* serviceContext, void* error, void* locator, ub8* length);
using TOCILobCreateTemporary = sword (*)(void* serviceContext, void* error, void* locator,
                                         ub2 charsetId, ub1 charsetForm, ub1 lobType, boolean cache,
                                         ub2 duration);
using TOCILobFreeTemporary = sword (*)(void* serviceContext, void* error, void* locator);
using TOCILobLocatorIsInit = sword (*)(void* env, void* error, const void* locator,
                                       boolean* isInitialized);
using TOCILobIsTemporary = sword (*)(void* env, void* error, void* locator, boolean* isTemporary);
using TOCINlsCharSetNameToId = ub2 (*)(void* env, const oratext* name);
using TOCINlsNumericInfoGet = sword (*)(void* env, void* error, sb4* value, ub2 item);
using TOCIThreadProcessInit = void (*)();
}

// The entry points every supported client has, as (member, symbol name).
// A client that lacks one of them is too old.
#define QM_OCI_REQUIRED_FUNCTIONS(X)               \
    X(EnvNlsCreate, "OCIEnvNlsCreate")             \
    X(HandleAlloc, "OCIHandleAlloc")               \
    X(HandleFree, "OCIHandleFree")                 \
    X(DescriptorAlloc, "OCIDescriptorAlloc")       \
    X(DescriptorFree, "OCIDescriptorFree")         \
    X(AttrSet, "OCIAttrSet")                       \
    X(AttrGet, "OCIAttrGet")                       \
    X(ErrorGet, "OCIErrorGet")                     \
    X(ServerAttach, "OCIServerAttach")             \
    X(ServerDetach, "OCIServerDetach")             \
    X(SessionBegin, "OCISessionBegin")             \
    X(SessionEnd, "OCISessionEnd")                 \
    X(PasswordChange, "OCIPasswordChange")         \
    X(ServerVersion, "OCIServerVersion")           \
    X(ClientVersion, "OCIClientVersion")           \
    X(TransCommit, "OCITransCommit")               \
    X(TransRollback, "OCITransRollback")           \
    X(Break, "OCIBreak")                           \
    X(StmtPrepare2, "OCIStmtPrepare2")             \
    X(StmtRelease, "OCIStmtRelease")               \
    X(StmtExecute, "OCIStmtExecute")               \
    X(StmtFetch2, "OCIStmtFetch2")                 \
    X(BindByName, "OCIBindByName")                 \
    X(DefineByPos, "OCIDefineByPos")               \
    X(ParamGet, "OCIParamGet")                     \
    X(LobRead2, "OCILobRead2")                     \
    X(LobWrite2, "OCILobWrite2")                   \
    X(LobTrim2, "OCILobTrim2")                     \
    X(LobGetLength2, "OCILobGetLength2")           \
    X(LobCreateTemporary, "OCILobCreateTemporary") \
    X(LobFreeTemporary, "OCILobFreeTemporary")     \
    X(LobLocatorIsInit, "OCILobLocatorIsInit")     \
    X(LobIsTemporary, "OCILobIsTemporary")         \
    X(NlsCharSetNameToId, "OCINlsCharSetNameToId") \
    X(NlsNumericInfoGet, "OCINlsNumericInfoGet")

// Entry points used when present.
#define QM_OCI_OPTIONAL_FUNCTIONS(X) X(ThreadProcessInit, "OCIThreadProcessInit")

// The resolved entry points of one loaded client library.
struct TOciApi {
#define QM_OCI_MEMBER(member, symbol) TOCI##member member = nullptr;
    QM_OCI_REQUIRED_FUNCTIONS(QM_OCI_MEMBER)
    QM_OCI_OPTIONAL_FUNCTIONS(QM_OCI_MEMBER)
#undef QM_OCI_MEMBER
};

}  // namespace quillmark::oci
