#include "base/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, const std::string& reason) {
    throw std::runtime_error("Не удалось записать файл \""_cp + Utf8ToCp1251(path.string()) +
                             "\": " + reason);
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Closes and removes the temporary file unless the write went through.
class TTemporaryFile {
public:
    TTemporaryFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!kept_) {
            ::unlink(path_.c_str());
        }
    }

    int Fd() const { return fd_; }
    const fs::path& Path() const { return path_; }
    // Closes the descriptor; the error number of a failed close, or 0.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void Keep() { kept_ = true; }

private:
    fs::path path_;
    int fd_;
    bool kept_ = false;
};

TTemporaryFile CreateTemporaryBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const fs::path name = path.parent_path() /
                              ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                               "." + std::to_string(counter.fetch_add(1)) + ".tmp");
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return TTemporaryFile(name, fd);
        }
        if (errno != EEXIST || attempt >= 100) {
            Fail(path, ErrnoText(errno));
        }
    }
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::string_view content) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Fail(path, "это каталог"_cp);
    }
    TTemporaryFile temporary = CreateTemporaryBeside(path);
    while (!content.empty()) {
        const ssize_t written = ::write(temporary.Fd(), content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path, ErrnoText(errno));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(temporary.Fd()) != 0) {
        Fail(path, ErrnoText(errno));
    }
    if (const int closeError = temporary.Close(); closeError != 0) {
        Fail(path, ErrnoText(closeError));
    }
    if (::rename(temporary.Path().c_str(), path.c_str()) != 0) {
        Fail(path, ErrnoText(errno));
    }
    temporary.Keep();
}

}  // namespace quillmark
