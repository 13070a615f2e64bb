// Runs the built quillmark-cli as a child process through the shell.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace quillmark::cli {

struct TRunResult {
    int exitCode = -1;
    std::string out;
};

// Runs the program with the given argument string (already quoted for the
// shell, redirections allowed), Environment ("NAME='value' …", may be empty)
// set for it, and collects its standard output; standard error goes to the
// test log unless the arguments redirect it.
inline TRunResult RunCliWith(const std::string& environment, const std::string& arguments) {
    const std::string command = (environment.empty() ? std::string() : "env " + environment + " ") +
                                "'" + QM_CLI_PATH + "' " + arguments;
    TRunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline TRunResult RunCli(const std::string& arguments) {
    return RunCliWith("", arguments);
}

}  // namespace quillmark::cli
