// A fresh directory below the system's temporary directory, removed with
// everything in it at the end of the test.
#pragma once

#include <filesystem>
#include <string>

namespace quillmark {

class TTempDirectory {
public:
    TTempDirectory();
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;
    ~TTempDirectory();

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or with nullptr unsets) an environment variable for the life of the
// object and then restores it.
class TEnvironmentOverride {
public:
    TEnvironmentOverride(const char* name, const char* value);
    TEnvironmentOverride(const TEnvironmentOverride&) = delete;
    TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;
    ~TEnvironmentOverride();

private:
    const char* name_;
    bool hadValue_;
    std::string oldValue_;
};

}  // namespace quillmark
