#include "base/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// More links than this in a row are taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const fs::path& path, const std::string& reason) {
    throw std::runtime_error("Не удалось записать файл \""_cp + Utf8ToCp1251(path.string()) +
                             "\": " + reason);
}

std::string ErrnoText(int error) {
    return Utf8ToCp1251(std::error_code(error, std::generic_category()).message());
}

// Temporary files are named ".NAME.PID.N.tmp" beside the file NAME.
std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

// The writer's process of a temporary file name of Target, if it is one.
std::optional<pid_t> TemporaryOwner(const std::string& name, const std::string& prefix) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() <= prefix.size() + kSuffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
        return std::nullopt;
    }
    const std::string_view middle(name.data() + prefix.size(),
                                  name.size() - prefix.size() - kSuffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == middle.size()) {
        return std::nullopt;
    }
    long pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, pid);
    if (error != std::errc() || end != middle.data() + dot || pid <= 0) {
        return std::nullopt;
    }
    for (char c : middle.substr(dot + 1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of Target whose writer no longer runs: what a
// writer killed between making and renaming its file left behind.
void RemoveLeftovers(const fs::path& target) {
    const std::string prefix = TemporaryPrefix(target);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<pid_t> owner = TemporaryOwner(name, prefix);
        if (owner && ::kill(*owner, 0) != 0 && errno == ESRCH) {
            ::unlink(it->path().c_str());
        }
    }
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

TTemporaryFile CreateTemporaryBeside(const fs::path& path, const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const fs::path name =
            target.parent_path() / (TemporaryPrefix(target) + std::to_string(::getpid()) + "." +
                                    std::to_string(counter.fetch_add(1)) + ".tmp");
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return TTemporaryFile(name, fd);
        }
        if (errno != EEXIST || attempt >= 100) {
            Fail(path, ErrnoText(errno));
        }
    }
}

// Gives the new file the old one's permission bits, and its owner and group
// as far as the writer may (a user may give a file only a group of his own;
// only root may give it another owner).
void KeepModeAndOwner(const fs::path& path, int fd, const struct stat& old) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        Fail(path, ErrnoText(errno));
    }
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) {
        return;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    // A change of owner clears the set-user and set-group bits: set them again.
    if ((old.st_mode & (S_ISUID | S_ISGID)) != 0) {
        [[maybe_unused]] const int again = ::fchmod(fd, old.st_mode & 07777);
    }
}

}  // namespace

fs::path AtomicWriteTarget(const fs::path& path) {
    fs::path target = path;
    for (int links = 0;; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) {
            return target;
        }
        if (links >= kMaxLinks) {
            Fail(path, ErrnoText(ELOOP));
        }
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            Fail(path, Utf8ToCp1251(error.message()));
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
}

void WriteFileAtomically(const fs::path& path, std::string_view content) {
    const fs::path target = AtomicWriteTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            Fail(path, "это каталог"_cp);
        }
        if (!S_ISREG(old.st_mode)) {
            Fail(path, "это не обычный файл"_cp);
        }
        // What the user could not write in place is not replaced either.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            Fail(path, ErrnoText(errno));
        }
    } else if (errno != ENOENT) {
        Fail(path, ErrnoText(errno));
    }
    RemoveLeftovers(target);
    TTemporaryFile temporary = CreateTemporaryBeside(path, target);
    if (exists) {
        KeepModeAndOwner(path, temporary.Fd(), old);
    }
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
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) {
        Fail(path, ErrnoText(errno));
    }
    temporary.Keep();
}

}  // namespace quillmark
