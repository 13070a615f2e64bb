// What the commands that work on the data module share: settings, logon,
// the data module on the terminal, the logoff.
#pragma once

#include <functional>

#include "cli/CliDataModule.h"
#include "cli/CliOptions.h"
#include "settings/Settings.h"

namespace quillmark::cli {

// Logs on with the options' logon (the default sandbox without --connect),
// with the options' compile method chosen, runs Body and logs off. Returns
// Body's exit status, or 2 when the logon failed or Body raised (reported on
// the console's Err).
int WithDataModule(const TCliOptions& options, TSettings& settings, const TRunConsole& console,
                   const std::function<int(TCliDataModule&)>& body);

}  // namespace quillmark::cli
