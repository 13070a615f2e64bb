#include "TempDirectory.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quillmark {

TTempDirectory::TTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary directory");
    }
    path_ = pattern;
}

TTempDirectory::~TTempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TEnvironmentOverride::TEnvironmentOverride(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    if (hadValue_) {
        oldValue_ = old;
    }
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEnvironmentOverride::~TEnvironmentOverride() {
    if (hadValue_) {
        setenv(name_, oldValue_.c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

}  // namespace quillmark
