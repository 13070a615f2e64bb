// The built quillmark-cli as a child process the test can signal and talk
// to: its output (standard error joined) is read from a pipe, or all of it
// runs on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmark::cli {

class TChildCli {
public:
    enum class TConsole { Pipe, Terminal };
    // Who runs it: the test's user, or (when the test runs as root, whom
    // file modes do not stop) the unprivileged user "nobody".
    enum class TUser { Same, Unprivileged };

    // Starts the program with Arguments; Environment holds "NAME=value"
    // entries set for it (an entry "NAME" alone removes the variable).
    TChildCli(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}, TConsole console = TConsole::Pipe,
              TUser user = TUser::Same)
        : user_(user) {
        if (console == TConsole::Terminal) {
            pid_ = ::forkpty(&fd_, nullptr, nullptr, nullptr);
            if (pid_ == 0) {
                Exec(arguments, environment);
            }
        } else {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                throw std::runtime_error("pipe failed");
            }
            pid_ = ::fork();
            if (pid_ == 0) {
                ::dup2(fds[1], STDOUT_FILENO);
                ::dup2(fds[1], STDERR_FILENO);
                const int null = ::open("/dev/null", O_RDONLY);
                ::dup2(null, STDIN_FILENO);
                Exec(arguments, environment);
            }
            ::close(fds[1]);
            fd_ = fds[0];
        }
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
    }
    TChildCli(const TChildCli&) = delete;
    TChildCli& operator=(const TChildCli&) = delete;
    ~TChildCli() {
        if (pid_ > 0 && exitStatus_ < 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Reads until Text came, the output ended or a minute passed; everything
    // read so far.
    const std::string& ReadUntil(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ended_ && out_.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            ReadSome(100);
        }
        return out_;
    }

    void Write(const std::string& text) {
        [[maybe_unused]] const ssize_t written = ::write(fd_, text.data(), text.size());
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // Reads the rest (for at most a minute) and waits for the program: its
    // exit status, or 128 and the signal's number when a signal ended it.
    int Finish() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ended_ && std::chrono::steady_clock::now() < deadline) {
            ReadSome(100);
        }
        Wait();
        return exitStatus_;
    }
    const std::string& Out() const { return out_; }

private:
    [[noreturn]] void Exec(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) const {
        constexpr uid_t kNobody = 65534;
        if (user_ == TUser::Unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(126);
        }
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            if (equals == std::string::npos) {
                ::unsetenv(entry.c_str());
            } else {
                ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
            }
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(QM_CLI_PATH));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(QM_CLI_PATH, argv.data());
        ::_exit(127);
    }

    void ReadSome(int milliseconds) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) <= 0) {
            return;
        }
        char buffer[4096];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            out_.append(buffer, static_cast<std::size_t>(count));
        } else {
            ended_ = true;  // end of the pipe, or EIO once the terminal's child is gone
        }
    }

    void Wait() {
        if (exitStatus_ >= 0) {
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) {
            return;
        }
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TUser user_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
    bool ended_ = false;
    int exitStatus_ = -1;
};

}  // namespace quillmark::cli
