// "quillmark-cli invalid" and "quillmark-cli compile": the "Инвалидные" page.
#pragma once

#include "cli/CliDataModule.h"
#include "cli/CliOptions.h"
#include "settings/Settings.h"

namespace quillmark::cli {

// Logs on and prints the invalid objects and their compilation errors.
int InvalidCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console);

// Logs on, compiles the invalid objects by the chosen method ("Компилировать
// всё"; the status texts show as they change; Ctrl+C is "Прервать
// компиляцию") and prints the objects left invalid. Exit status 1 after an
// interruption, else 0.
int CompileCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console);

}  // namespace quillmark::cli
