// Command-line arguments of quillmark-cli.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quillmark::cli {

struct TCliOptions {
    enum class TCommand { Help, List };
    TCommand Command = TCommand::Help;
    bool Json = false;
    std::string File;
};

// Wrong arguments; the message is UTF-8 and meant for stderr.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// The text that --help prints (UTF-8).
std::string HelpText();

}  // namespace quillmark::cli
