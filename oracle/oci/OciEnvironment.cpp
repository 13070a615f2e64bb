#include "oracle/oci/OciEnvironment.h"

#include <string>

#include "oracle/OracleError.h"
#include "oracle/oci/OciError.h"

namespace quillmark::oci {

namespace {

constexpr int kMaxBytesPerCharLimit = 4;

std::string Charset() {
    return std::string(kClientCharset);
}

}  // namespace

TOciEnvironment::TOciEnvironment(std::shared_ptr<const TOciLibrary> library)
    : library_(std::move(library)) {
    const TOciApi& api = Api();
    charsetId_ = LookUpCharsetId();
    const sword status = api.EnvNlsCreate(&env_, kEnvThreaded, nullptr, nullptr, nullptr, nullptr,
                                          0, nullptr, charsetId_, charsetId_);
    if (status != kSuccess && status != kSuccessWithInfo) {
        std::vector<TOciErrorRecord> records;
        if (env_ != nullptr) {
            records = ReadErrorRecords(api, env_, kHtypeEnv);
            api.HandleFree(env_, kHtypeEnv);
            env_ = nullptr;
        }
        throw ErrorFromRecords(records, status, "OCIEnvNlsCreate (" + Charset() + ")");
    }
    void* error = nullptr;
    if (api.HandleAlloc(env_, &error, kHtypeError, 0, nullptr) == kSuccess) {
        sb4 size = 0;
        if (api.NlsNumericInfoGet(env_, error, &size, kNlsCharsetMaxByteSize) == kSuccess &&
            size >= 1 && size <= kMaxBytesPerCharLimit) {
            maxBytesPerChar_ = size;
        }
        api.HandleFree(error, kHtypeError);
    }
}

TOciEnvironment::~TOciEnvironment() {
    if (env_ != nullptr) {
        Api().HandleFree(env_, kHtypeEnv);
    }
}

// The id of CL8MSWIN1251 as the client itself names it, asked of a plain
// environment made only for that; the published id when that fails.
ub2 TOciEnvironment::LookUpCharsetId() const {
    const TOciApi& api = Api();
    void* probe = nullptr;
    ub2 id = 0;
    if (api.EnvNlsCreate(&probe, kDefault, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0) ==
        kSuccess) {
        const std::string name = Charset();
        id = api.NlsCharSetNameToId(probe, reinterpret_cast<const oratext*>(name.c_str()));
    }
    if (probe != nullptr) {
        api.HandleFree(probe, kHtypeEnv);
    }
    return id != 0 ? id : kCharsetCl8MsWin1251;
}

void* TOciEnvironment::AllocHandle(ub4 type) const {
    void* handle = nullptr;
    const sword status = Api().HandleAlloc(env_, &handle, type, 0, nullptr);
    if (status != kSuccess || handle == nullptr) {
        throw ErrorFromRecords(ReadErrorRecords(Api(), env_, kHtypeEnv), status,
                               "OCIHandleAlloc (type " + std::to_string(type) + ")");
    }
    return handle;
}

void* TOciEnvironment::AllocDescriptor(ub4 type) const {
    void* descriptor = nullptr;
    const sword status = Api().DescriptorAlloc(env_, &descriptor, type, 0, nullptr);
    if (status != kSuccess || descriptor == nullptr) {
        throw ErrorFromRecords(ReadErrorRecords(Api(), env_, kHtypeEnv), status,
                               "OCIDescriptorAlloc (type " + std::to_string(type) + ")");
    }
    return descriptor;
}

TOciHandle& TOciHandle::operator=(TOciHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        api_ = other.api_;
        handle_ = other.handle_;
        type_ = other.type_;
        descriptor_ = other.descriptor_;
        other.handle_ = nullptr;
    }
    return *this;
}

void TOciHandle::Reset() {
    if (handle_ != nullptr && api_ != nullptr) {
        if (descriptor_) {
            api_->DescriptorFree(handle_, type_);
        } else {
            api_->HandleFree(handle_, type_);
        }
    }
    handle_ = nullptr;
}

void* TOciHandle::Release() {
    void* handle = handle_;
    handle_ = nullptr;
    return handle;
}

TOciHandle TOciHandle::NewHandle(const TOciEnvironment& env, ub4 type) {
    return TOciHandle(&env.Api(), env.AllocHandle(type), type, false);
}

TOciHandle TOciHandle::NewDescriptor(const TOciEnvironment& env, ub4 type) {
    return TOciHandle(&env.Api(), env.AllocDescriptor(type), type, true);
}

}  // namespace quillmark::oci
