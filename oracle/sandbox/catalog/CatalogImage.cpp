#include "oracle/sandbox/catalog/CatalogImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace quillmark::sandbox {

// Generated at build time by qm-make-catalog-image.
extern const unsigned char kNewCatalogImage[];
extern const std::size_t kNewCatalogImageSize;
extern const unsigned char kNewSchemaImage[];
extern const std::size_t kNewSchemaImageSize;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// An unnamed file in Directory holding Bytes, given File's name by a link
// (which fails when File exists).
bool LinkUnnamedFile(const std::filesystem::path& file, std::string_view bytes, bool& tried) {
    const int fd = ::open(file.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    tried = fd >= 0;
    if (fd < 0) {
        return false;
    }
    bool made = WriteAll(fd, bytes);
    if (made) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        made = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    ::close(fd);
    return made;
}

// The same with a named temporary file beside File.
bool LinkTemporaryFile(const std::filesystem::path& file, std::string_view bytes) {
    std::string temporary = file.string() + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool made = WriteAll(fd, bytes);
    made = ::close(fd) == 0 && made;
    made = made && ::link(temporary.c_str(), file.c_str()) == 0;
    ::unlink(temporary.c_str());
    return made;
}

}  // namespace

std::string_view NewCatalogImage() {
    return {reinterpret_cast<const char*>(kNewCatalogImage), kNewCatalogImageSize};
}

std::string_view NewSchemaImage() {
    return {reinterpret_cast<const char*>(kNewSchemaImage), kNewSchemaImageSize};
}

bool WriteImageFile(const std::filesystem::path& file, std::string_view image) {
    bool tried = false;
    if (LinkUnnamedFile(file, image, tried)) {
        return true;
    }
    // Without unnamed files (a file system that has none, no /proc).
    return !tried && LinkTemporaryFile(file, image);
}

}  // namespace quillmark::sandbox
