// The program's settings as a run of the command line uses them.
#pragma once

#include <optional>
#include <string>

#include "app/Settings.h"

namespace quillmark::cli {

// Reads the settings from File (an INI file in the settings layout) or,
// without one, from the user's own settings. Raises TCliError when they
// cannot be read (a missing --settings file, a value of the wrong type).
TSettings LoadRunSettings(const std::optional<std::string>& file);

}  // namespace quillmark::cli
