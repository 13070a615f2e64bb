// The Oracle client library, loaded at run time: nothing of it is needed to
// build or start the program. The first logon to an Oracle database loads it;
// a missing or too old client raises one message (ClientMissingMessage).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oracle/oci/ClientMissingMessage.h"
#include "oracle/oci/OciApi.h"

namespace quillmark::oci {

struct TClientVersion {
    int Major = 0;
    int Minor = 0;
    int Update = 0;
    int Patch = 0;
    int PortUpdate = 0;
};

// The oldest client this driver works with.
inline constexpr TClientVersion kMinimumClientVersion{11, 2};
bool IsSupportedClientVersion(const TClientVersion& version);

// Reads an environment variable; nothing when it is not set.
using TGetEnv = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// Where this platform's client is looked for, from the environment:
// QUILLMARK_OCI_LIBRARY, the library names, the loader's search variable and
// ORACLE_HOME.
TClientSearch DefaultClientSearch(const TGetEnv& getEnv = ProcessEnvironment);

class TOciLibrary {
public:
    // Loads the first candidate of Search that is a usable client: it loads,
    // has every required entry point and reports version 11.2 or later.
    // Raises EOracleError (code 0) with ClientMissingMessage otherwise.
    static std::shared_ptr<const TOciLibrary> Load(const TClientSearch& search);
    // The library of this process: loaded by the first call that succeeds,
    // searched for again by every call until then.
    static std::shared_ptr<const TOciLibrary> Shared();

    TOciLibrary(const TOciLibrary&) = delete;
    TOciLibrary& operator=(const TOciLibrary&) = delete;
    // The library stays loaded: a client library keeps threads and exit
    // handlers of its own and must not be unloaded.
    ~TOciLibrary() = default;

    const TOciApi& Api() const { return api_; }
    // The name or path that was loaded.
    const std::string& Name() const { return name_; }
    const TClientVersion& Version() const { return version_; }

private:
    TOciLibrary() = default;

    TOciApi api_;
    std::string name_;
    TClientVersion version_;
};

// Loads one library; the function the session uses to get its client.
using TLibraryLoader = std::function<std::shared_ptr<const TOciLibrary>()>;

}  // namespace quillmark::oci
