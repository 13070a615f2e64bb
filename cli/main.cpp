#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "cli/AnalyzeCommand.h"
#include "cli/CliOptions.h"
#include "cli/CompileCommand.h"
#include "cli/ExitStatus.h"
#include "cli/FlushingStreamBuffer.h"
#include "cli/ListCommand.h"
#include "cli/RunCommand.h"
#include "cli/RunSettings.h"
#include "cli/TerminalInput.h"
#include "cli/TerminalRenderer.h"

namespace {

// Output waits one to two times this long before it is written, so that the
// command running shows promptly also in a pipe; at most this much waits.
constexpr std::chrono::milliseconds kOutputDelay{50};
constexpr std::size_t kOutputCapacity = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark::cli;
    using TCommand = TCliOptions::TCommand;
    std::ios::sync_with_stdio(false);
    TCliOptions options;
    try {
        options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& e) {
        std::cerr << "quillmark-cli: " << e.what() << '\n';
        return kExitFailure;
    }
    switch (options.Command) {
        case TCommand::Help:
            std::cout << HelpText();
            return kExitOk;
        case TCommand::List:
            try {
                RunList(options.File, options.Json, std::cout, options.Encoding);
            } catch (const std::exception& e) {
                std::cerr << "quillmark-cli: " << quillmark::Cp1251ToUtf8(e.what()) << '\n';
                return kExitFailure;
            }
            return kExitOk;
        case TCommand::Run:
        case TCommand::Analyze:
        case TCommand::Invalid:
        case TCommand::Compile:
            break;
    }

    // A reader that went away ends the output, not the program with its
    // session and files half done.
    std::signal(SIGPIPE, SIG_IGN);
    // Standard error stays tied to standard output: whatever goes to it
    // writes the output before it first, so the two keep their order.
    TFlushingStreamBuffer outputBuffer(STDOUT_FILENO, kOutputDelay, kOutputCapacity);
    const TStreamBufferScope outputScope(std::cout, outputBuffer);
    const bool isTerminal = ::isatty(STDOUT_FILENO) == 1;
    const std::unique_ptr<TTerminalInput> input = TTerminalInput::Open();
    const char* path = std::getenv("PATH");
    TRunConsole console{
        .Out = std::cout,
        .Err = std::cerr,
        .Colors = UseColors(isTerminal, std::getenv("TERM"), std::getenv("NO_COLOR")),
        .FlushLines = isTerminal,
        .StatusLine = ::isatty(STDERR_FILENO) == 1,
        .Input = input.get(),
    };
    if (path != nullptr) {
        console.Path = path;
    }
    TLoadedSettings loaded;
    try {
        loaded = LoadRunSettings(options.SettingsFile);
    } catch (const TCliError& e) {
        std::cerr << "quillmark-cli: " << e.what() << '\n';
        return kExitFailure;
    }
    quillmark::TSettings& settings = loaded.Program;
    TRunSettings runSettings = RunSettingsFrom(settings);
    runSettings.MaxScriptBytes = loaded.MaxScriptBytes;
    switch (options.Command) {
        case TCommand::Run:
            return RunCommand(options, runSettings, console, &settings);
        case TCommand::Analyze:
            return AnalyzeCommand(options, settings, console);
        case TCommand::Invalid:
            return InvalidCommand(options, settings, console);
        case TCommand::Compile:
            return CompileCommand(options, settings, console);
        default:
            return kExitOk;
    }
}
