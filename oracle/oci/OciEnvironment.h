// One client environment: the root of every handle of a connection, created
// in threaded mode (a break comes from another thread) with the client
// character set CL8MSWIN1251, so that the core's Windows-1251 texts pass
// to and from the server unchanged.
#pragma once

#include <memory>
#include <string_view>

#include "oracle/oci/OciApi.h"
#include "oracle/oci/OciLibrary.h"

namespace quillmark::oci {

inline constexpr std::string_view kClientCharset = "CL8MSWIN1251";

class TOciEnvironment {
public:
    // Raises EOracleError when the client cannot make the environment.
    explicit TOciEnvironment(std::shared_ptr<const TOciLibrary> library);
    TOciEnvironment(const TOciEnvironment&) = delete;
    TOciEnvironment& operator=(const TOciEnvironment&) = delete;
    // Frees the environment and with it every handle still made from it.
    ~TOciEnvironment();

    const TOciApi& Api() const { return library_->Api(); }
    void* Handle() const { return env_; }
    // The character set id the environment was made with.
    ub2 CharsetId() const { return charsetId_; }
    // Bytes one character of the client character set takes at most.
    int MaxBytesPerChar() const { return maxBytesPerChar_; }

    // New handles and descriptors of the environment; raise EOracleError.
    void* AllocHandle(ub4 type) const;
    void* AllocDescriptor(ub4 type) const;

private:
    ub2 LookUpCharsetId() const;

    std::shared_ptr<const TOciLibrary> library_;
    void* env_ = nullptr;
    ub2 charsetId_ = kCharsetCl8MsWin1251;
    int maxBytesPerChar_ = 1;
};

// Owns one handle or descriptor and frees it with its kind's call.
class TOciHandle {
public:
    TOciHandle() = default;
    TOciHandle(const TOciApi* api, void* handle, ub4 type, bool descriptor)
        : api_(api), handle_(handle), type_(type), descriptor_(descriptor) {}
    TOciHandle(TOciHandle&& other) noexcept { *this = std::move(other); }
    TOciHandle& operator=(TOciHandle&& other) noexcept;
    TOciHandle(const TOciHandle&) = delete;
    TOciHandle& operator=(const TOciHandle&) = delete;
    ~TOciHandle() { Reset(); }

    void* Get() const { return handle_; }
    // The address of the handle, for calls that fill in a descriptor's
    // pointer (binds and defines of locators).
    void** Address() { return &handle_; }
    void Reset();
    // Gives the handle up without freeing it.
    void* Release();

    static TOciHandle NewHandle(const TOciEnvironment& env, ub4 type);
    static TOciHandle NewDescriptor(const TOciEnvironment& env, ub4 type);

private:
    const TOciApi* api_ = nullptr;
    void* handle_ = nullptr;
    ub4 type_ = 0;
    bool descriptor_ = false;
};

}  // namespace quillmark::oci
