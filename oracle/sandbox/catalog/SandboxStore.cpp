/*
 * Opens the on-disk home of one sandbox: Open picks the directory (a fresh temporary one for the
 * Memory kind), makes it and its schemas subdirectory, and limits to the owner the mode of the
 * directories it made itself. The store then only maps names to paths (the catalog file, one
 * escaped file per schema) and makes empty owner-only files before SQLite opens them. It is handed
 * out as a shared_ptr, so the destructor, which removes a Memory sandbox's directory, runs when
 * the last holder lets go.
 */
#include "oracle/sandbox/catalog/SandboxStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/Cp1251.h"
#include "oracle/sandbox/types/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

std::filesystem::path MakeTemporaryDirectory() {
    std::error_code error;
    // When the system temporary directory cannot be found, /tmp is used instead, so a Memory
    // sandbox still opens.
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "quillmark-sandbox-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX of the pattern in place with a unique suffix and makes
    // the directory with mode 0700, so the returned pattern is the new directory's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw OraError(1034,
                       "ORACLE not available (cannot create a temporary directory for "
                       "the memory sandbox)");
    }
    return pattern;
}

}  // namespace

std::shared_ptr<TSandboxStore> TSandboxStore::Open(const TSandboxLocation& location) {
    std::filesystem::path directory = location.Directory;
    if (location.Kind == TSandboxKind::Memory) {
        directory = MakeTemporaryDirectory();
    }
    std::error_code error;
    // Existence is tested before create_directories so that only directories this call makes have
    // their mode replaced below.
    const bool made = !std::filesystem::exists(directory, error);
    const bool madeSchemas = !std::filesystem::exists(directory / "schemas", error);
    std::filesystem::create_directories(directory / "schemas", error);
    if (error) {
        throw OraError(1034, "ORACLE not available (cannot create the sandbox directory " +
                                 Utf8ToCp1251(directory.string()) + ": " + error.message() + ")");
    }
    // Directories made here are the sandbox's own; one the user named and
    // made keeps its mode.
    for (const auto& [path, wasMade] :
         {std::pair{directory, made}, std::pair{directory / "schemas", madeSchemas}}) {
        if (wasMade) {
            // Replace, not add, leaves exactly owner_all (0700) and drops any group or other bits
            // the umask allowed.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
        }
    }
    // The constructor is private, so make_shared cannot reach it and the pointer is built from new
    // here.
    return std::shared_ptr<TSandboxStore>(new TSandboxStore(location.Kind, std::move(directory)));
}

void TSandboxStore::CreatePrivateFile(const std::filesystem::path& file) {
    // O_EXCL makes the call fail on an existing file, which therefore keeps its mode and content;
    // O_NOFOLLOW refuses a symbolic link as the last path part.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    // Otherwise the file exists (kept as it is) or cannot be made, which
    // SQLite's own open reports.
}

TSandboxStore::TSandboxStore(TSandboxKind kind, std::filesystem::path directory)
    : kind_(kind), directory_(std::move(directory)) {}

TSandboxStore::~TSandboxStore() {
    // Only a Memory sandbox is removed; errors are taken into the error code so the destructor
    // never throws.
    if (kind_ == TSandboxKind::Memory) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::filesystem::path TSandboxStore::CatalogPath() const {
    return directory_ / "catalog.db";
}

// Uppercase letters, digits, _, $ and # pass; every other byte, lowercase letters and % itself
// included, becomes %XX, so distinct names give distinct files: "My.S" gives "M%79%2ES.db".
std::filesystem::path TSandboxStore::SchemaPath(const std::string& schema) const {
    std::string file;
    for (char c : schema) {
        // The unsigned cast keeps a byte such as 0xD0 printing as two hex digits "%D0" rather than
        // as a sign-extended negative value.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#') {
            file += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            file += escaped;
        }
    }
    return directory_ / "schemas" / (file + ".db");
}

std::string TSandboxStore::DatabaseName() const {
    switch (kind_) {
        case TSandboxKind::Memory:
            return "SANDBOX:MEMORY";
        case TSandboxKind::Directory:
            return "SANDBOX:" + Utf8ToCp1251(directory_.string());
        case TSandboxKind::Default:
            return "SANDBOX";
    }
    // Reached only for a kind value outside the three enumerators.
    return "SANDBOX";
}

}  // namespace quillmark::sandbox
