#include "cli/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "cli/CliError.h"

namespace quillmark::cli {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw TCliError("не удалось записать файл \"" + path + "\": " + reason);
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Why Folder takes no new file (its error text), or empty when it does: a
// file of a name of its own is made in it and removed.
std::string FolderRefusesFiles(const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path probe = folder / (".quillmark-probe." + std::to_string(::getpid()) + "." +
                                         std::to_string(counter.fetch_add(1)));
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return {};
        }
        if (errno != EEXIST) {
            return ErrnoText(errno);
        }
    }
    return ErrnoText(EEXIST);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    CheckOutputFile(path);
    try {
        quillmark::WriteFileAtomically(fs::path(path), content);
    } catch (const std::runtime_error& error) {
        throw TCliError(Cp1251ToUtf8(error.what()));
    }
}

void CheckOutputFile(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Fail(path, "это каталог");
    }
    // A link is written through: its file's folder takes the new file.
    fs::path target;
    try {
        target = AtomicWriteTarget(path);
    } catch (const std::runtime_error& failure) {
        throw TCliError(Cp1251ToUtf8(failure.what()));
    }
    if (fs::exists(target, error) && !fs::is_regular_file(target, error)) {
        Fail(path, "это не обычный файл");
    }
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        Fail(path, "нет каталога \"" + folder.string() + "\"");
    }
    if (const std::string reason = FolderRefusesFiles(folder.empty() ? "." : folder);
        !reason.empty()) {
        Fail(path, "в каталог \"" + (folder.empty() ? "." : folder.string()) +
                       "\" нельзя записать файл: " + reason);
    }
    if (fs::exists(target, error) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(path, ErrnoText(errno));
    }
}

void CheckOutputFolder(const std::string& path) {
    std::error_code error;
    fs::path folder(path);
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // "backup/" names the folder "backup"
    }
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw TCliError("\"" + path + "\" — не каталог");
    }
    fs::path target = folder;
    if (!fs::exists(folder, error)) {
        target = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
        if (!fs::is_directory(target, error)) {
            throw TCliError("нельзя создать каталог \"" + path + "\": нет каталога \"" +
                            target.string() + "\"");
        }
    }
    if (const std::string reason = FolderRefusesFiles(target); !reason.empty()) {
        throw TCliError("в каталог \"" + target.string() + "\" нельзя записать файл: " + reason);
    }
}

}  // namespace quillmark::cli
