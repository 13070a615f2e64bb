// Questions to the user on the controlling terminal (/dev/tty), for the
// logon, the new password and the critical-objects warning. The script's
// output and a pipe on standard input are left alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillmark::cli {

class TTerminalInput {
public:
    // The terminal, when standard input is one and /dev/tty opens; null
    // otherwise (a pipe, a file, a service without a terminal), so that the
    // program never waits for an answer nobody can give.
    static std::unique_ptr<TTerminalInput> Open();

    TTerminalInput(const TTerminalInput&) = delete;
    TTerminalInput& operator=(const TTerminalInput&) = delete;
    ~TTerminalInput();

    // Writes Prompt (UTF-8) and reads one line (UTF-8, without its line
    // break); nothing at the end of input (Ctrl+D). Without Echo the typed
    // characters are not shown; the terminal's settings are restored on
    // every way out, an exception or Ctrl+C included (the signal then takes
    // its usual course once they are restored).
    std::optional<std::string> ReadLine(const std::string& prompt, bool echo);

    // Writes Text (UTF-8) to the terminal.
    void Write(const std::string& text);

private:
    explicit TTerminalInput(int fd) : fd_(fd) {}

    int fd_;
};

}  // namespace quillmark::cli
