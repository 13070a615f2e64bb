#include "oracle/oci/OciLibrary.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "oracle/OracleError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillmark::oci {

namespace {

#if defined(_WIN32)
constexpr const char* kPathVariable = "PATH";
constexpr const char* kHomeLibraryFolder = "bin";
#elif defined(__APPLE__)
constexpr const char* kPathVariable = "DYLD_LIBRARY_PATH";
constexpr const char* kHomeLibraryFolder = "lib";
#else
constexpr const char* kPathVariable = "LD_LIBRARY_PATH";
constexpr const char* kHomeLibraryFolder = "lib";
#endif

std::vector<std::string> LibraryNames() {
#ifdef _WIN32
    return {"oci.dll"};
#else
#ifdef __APPLE__
    const std::string base = "libclntsh.dylib";
#else
    const std::string base = "libclntsh.so";
#endif
    // The unversioned name first (a full client, or a link made by hand),
    // then the versioned names of Instant Client, newest first.
    std::vector<std::string> names{base};
    for (const char* version : {"23.1", "21.1", "20.1", "19.1", "18.1", "12.1", "11.1"}) {
        names.push_back(base + "." + version);
    }
    return names;
#endif
}

// One opened library; null with the system's text when it did not open.
struct TOpened {
    void* handle = nullptr;
    std::string error;
};

TOpened OpenLibrary(const std::string& name) {
    TOpened opened;
#ifdef _WIN32
    opened.handle = reinterpret_cast<void*>(LoadLibraryA(name.c_str()));
    if (opened.handle == nullptr) {
        const DWORD code = GetLastError();
        opened.error = name + ": LoadLibrary error " + std::to_string(code);
        if (code == ERROR_BAD_EXE_FORMAT) {
            opened.error += " (32/64-bit mismatch)";
        } else if (code == ERROR_MOD_NOT_FOUND) {
            opened.error += " (the library or one it needs, such as the VC++ runtime, is missing)";
        }
    }
#else
    opened.handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened.handle == nullptr) {
        const char* error = dlerror();
        opened.error = error != nullptr ? error : name + ": cannot be loaded";
    }
#endif
    return opened;
}

void* FindSymbol(void* handle, const char* symbol) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), symbol));
#else
    return dlsym(handle, symbol);
#endif
}

// Whether the system's text says that the file itself is absent (rather than
// present but unloadable, or lacking a library it needs).
bool IsFileAbsent(const std::string& name, const std::string& error) {
#ifdef _WIN32
    return error.find("error 126 ") != std::string::npos && name.find('\\') == std::string::npos;
#else
    return error.rfind(name + ":", 0) == 0 && error.find("No such file") != std::string::npos;
#endif
}

std::string VersionText(const TClientVersion& version) {
    return std::to_string(version.Major) + "." + std::to_string(version.Minor);
}

template <typename TFunction>
void Resolve(void* handle, const char* symbol, TFunction& function) {
    function = reinterpret_cast<TFunction>(FindSymbol(handle, symbol));
}

}  // namespace

bool IsSupportedClientVersion(const TClientVersion& version) {
    return version.Major > kMinimumClientVersion.Major ||
           (version.Major == kMinimumClientVersion.Major &&
            version.Minor >= kMinimumClientVersion.Minor);
}

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

TClientSearch DefaultClientSearch(const TGetEnv& getEnv) {
    TClientSearch search;
    search.OverridePath = getEnv("QUILLMARK_OCI_LIBRARY").value_or("");
    search.Names = LibraryNames();
    search.PathVariable = kPathVariable;
    search.PathValue = getEnv(kPathVariable);
    search.OracleHome = getEnv("ORACLE_HOME");
    search.HomeLibraryFolder = kHomeLibraryFolder;
    return search;
}

std::shared_ptr<const TOciLibrary> TOciLibrary::Load(const TClientSearch& search) {
    std::vector<std::string> candidates;
    if (!search.OverridePath.empty()) {
        candidates.push_back(search.OverridePath);
    } else {
        candidates = search.Names;
        if (search.OracleHome && !search.OracleHome->empty()) {
            for (const std::string& name : search.Names) {
                candidates.push_back(*search.OracleHome + "/" + search.HomeLibraryFolder + "/" +
                                     name);
            }
        }
    }
    std::vector<TLoadFailure> failures;
    for (const std::string& candidate : candidates) {
        const TOpened opened = OpenLibrary(candidate);
        if (opened.handle == nullptr) {
            failures.push_back({candidate,
                                IsFileAbsent(candidate, opened.error) ? TLoadFailure::NotFound
                                                                      : TLoadFailure::LoadFailed,
                                opened.error});
            continue;
        }
        std::shared_ptr<TOciLibrary> library(new TOciLibrary());
        library->name_ = candidate;
        TOciApi& api = library->api_;
        std::string missing;
#define QM_OCI_RESOLVE_REQUIRED(member, symbol)     \
    Resolve(opened.handle, symbol, api.member);     \
    if (api.member == nullptr && missing.empty()) { \
        missing = symbol;                           \
    }
        QM_OCI_REQUIRED_FUNCTIONS(QM_OCI_RESOLVE_REQUIRED)
#undef QM_OCI_RESOLVE_REQUIRED
#define QM_OCI_RESOLVE_OPTIONAL(member, symbol) Resolve(opened.handle, symbol, api.member);
        QM_OCI_OPTIONAL_FUNCTIONS(QM_OCI_RESOLVE_OPTIONAL)
#undef QM_OCI_RESOLVE_OPTIONAL
        // The handle is not closed on failure either: a client library that
        // was loaded once is left in place.
        if (!missing.empty()) {
            failures.push_back({candidate, TLoadFailure::MissingFunction, missing});
            continue;
        }
        TClientVersion& version = library->version_;
        api.ClientVersion(&version.Major, &version.Minor, &version.Update, &version.Patch,
                          &version.PortUpdate);
        if (!IsSupportedClientVersion(version)) {
            failures.push_back({candidate, TLoadFailure::TooOldVersion, VersionText(version)});
            continue;
        }
        if (api.ThreadProcessInit != nullptr) {
            api.ThreadProcessInit();
        }
        return library;
    }
    throw EOracleError(ClientMissingMessage(search, failures), 0);
}

std::shared_ptr<const TOciLibrary> TOciLibrary::Shared() {
    static std::mutex mutex;
    static std::shared_ptr<const TOciLibrary> shared;
    std::lock_guard lock(mutex);
    if (!shared) {
        shared = Load(DefaultClientSearch());
    }
    return shared;
}

}  // namespace quillmark::oci
