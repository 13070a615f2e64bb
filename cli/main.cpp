#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/ListCommand.h"
#include "cli/RunCommand.h"
#include "cli/RunSettings.h"
#include "cli/TerminalRenderer.h"
#include "engine/Cp1251.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark::cli;
    std::ios::sync_with_stdio(false);
    TCliOptions options;
    try {
        options = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TUsageError& e) {
        std::cerr << "quillmark-cli: " << e.what() << '\n';
        return kExitUsage;
    }
    switch (options.Command) {
        case TCliOptions::TCommand::Help:
            std::cout << HelpText();
            return 0;
        case TCliOptions::TCommand::List:
            try {
                RunList(options.File, options.Json, std::cout);
            } catch (const std::exception& e) {
                std::cerr << "quillmark-cli: " << quillmark::Cp1251ToUtf8(e.what()) << '\n';
                return kExitUsage;
            }
            return 0;
        case TCliOptions::TCommand::Run: {
            const bool isTerminal = ::isatty(STDOUT_FILENO) == 1;
            const TRunConsole console{
                .Out = std::cout,
                .Err = std::cerr,
                .Colors = UseColors(isTerminal, std::getenv("TERM"), std::getenv("NO_COLOR")),
                .FlushLines = isTerminal,
            };
            quillmark::TSettings settings;
            try {
                settings = LoadRunSettings(options.SettingsFile);
            } catch (const TCliError& e) {
                std::cerr << "quillmark-cli: " << e.what() << '\n';
                return kExitUsage;
            }
            return RunCommand(options, RunSettingsFrom(settings), console, &settings);
        }
    }
    return 0;
}
