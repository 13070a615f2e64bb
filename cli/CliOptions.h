// Command-line arguments of quillmark-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/ScriptFileEncoding.h"
#include "cli/CliError.h"

namespace quillmark::cli {

struct TCliOptions {
    enum class TCommand { Help, List, Run, Analyze, Invalid, Compile };
    TCommand Command = TCommand::Help;
    // The script file of list, run and analyze.
    std::string File;
    // list: --json.
    bool Json = false;
    // --connect, as given (UTF-8); none means the default logon.
    std::optional<std::string> Connect;
    // run: --rtf, the file that receives the output as an RTF document.
    std::string RtfFile;
    // --settings, the settings file to read instead of the user's own.
    std::optional<std::string> SettingsFile;
    // run: --backup ("Сохранять резервную копию объекта") and --auto-compile
    // ("Автоматическая компиляция").
    bool Backup = false;
    bool AutoCompile = false;
    // run: --compile-method, compile: --method; the choice in "Вид
    // компиляции" (0, 1 or 2), none for the default.
    std::optional<int> CompileMethod;
    // run: --yes, go on past the critical-objects warning without asking.
    bool AssumeYes = false;
    // analyze: --fail-on-critical.
    bool FailOnCritical = false;
    // list, run, analyze: --encoding, how the script file is read.
    TEncodingChoice Encoding = TEncodingChoice::Auto;
};

// Raises TUsageError for wrong arguments.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// The text that --help prints (UTF-8).
std::string HelpText();

}  // namespace quillmark::cli
