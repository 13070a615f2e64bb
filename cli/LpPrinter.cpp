#include "cli/LpPrinter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Cp1251.h"

extern char** environ;

namespace quillmark::cli {

namespace {

bool IsExecutableFile(const std::string& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(file.c_str(), X_OK) == 0;
}

// posix_spawn's file actions, freed at the end of the scope.
class TSpawnActions {
public:
    TSpawnActions() { posix_spawn_file_actions_init(&actions_); }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

std::string FindOnPath(const std::string& program, const std::string& path) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(':', start);
        std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
        if (folder.empty()) {
            folder = ".";
        }
        const std::string candidate = folder + "/" + program;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + 1;
    }
}

TLpPrinter::TLpPrinter(std::ostream& err, std::string path) : err_(err), path_(std::move(path)) {}

void TLpPrinter::Fail(const std::string& reason) {
    if (BeforeMessage) {
        BeforeMessage();
    }
    err_ << Cp1251ToUtf8("Ошибка печати текста."_cp) << " (" << reason << ")\n";
    err_.flush();
}

void TLpPrinter::PrintTextFile(const std::string& fileName) {
    const std::string file = Cp1251ToUtf8(fileName);
    if (::access(file.c_str(), R_OK) != 0) {
        Fail(file + ": " + std::strerror(errno));
        return;
    }
    const std::string lp = FindOnPath("lp", path_);
    if (lp.empty()) {
        Fail("команда lp не найдена");
        return;
    }
    TSpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.Get(), STDERR_FILENO, STDOUT_FILENO);
    std::vector<std::string> args = {"lp", "--", file};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, lp.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (spawned != 0) {
        Fail(lp + ": " + std::strerror(spawned));
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            Fail(lp + ": " + std::strerror(errno));
            return;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("lp завершилась с ошибкой");
    }
}

}  // namespace quillmark::cli
