// Command-line arguments of quillmark-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CliError.h"

namespace quillmark::cli {

struct TCliOptions {
    enum class TCommand { Help, List, Run };
    TCommand Command = TCommand::Help;
    // The script file of list and run.
    std::string File;
    // list: --json.
    bool Json = false;
    // run: --connect, as given (UTF-8); none means the default logon.
    std::optional<std::string> Connect;
    // run: --rtf, the file that receives the output as an RTF document.
    std::string RtfFile;
    // run: --settings, the settings file to read instead of the user's own.
    std::optional<std::string> SettingsFile;
};

// Raises TUsageError for wrong arguments.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// The text that --help prints (UTF-8).
std::string HelpText();

}  // namespace quillmark::cli
