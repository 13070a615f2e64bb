// "quillmark-cli analyze": the script analysis without running anything.
#pragma once

#include <ostream>

#include "cli/CliDataModule.h"
#include "cli/CliOptions.h"
#include "settings/Settings.h"

namespace quillmark {
class TMainDM;
struct TCriticalObjectsFound;
}  // namespace quillmark

namespace quillmark::cli {

// What the window shows after "Обновить": the command list, the changed,
// dependent and invalid objects, the counts and the compilation errors.
void PrintAnalysis(std::ostream& out, TMainDM& dm, bool colors);

// The critical objects found, under the warning's text and list labels;
// nothing when none was found.
void PrintCriticalObjects(std::ostream& out, const TCriticalObjectsFound& found);

// Reads the script file, logs on, analyses and prints. Exit status 3 when
// FailOnCritical is set and a critical object was found, else 0; 2 for a
// file or logon that fails.
int AnalyzeCommand(const TCliOptions& options, TSettings& settings, const TRunConsole& console);

}  // namespace quillmark::cli
