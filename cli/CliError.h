// Errors of the command line itself (as opposed to those of the core, whose
// messages are Windows-1251).
#pragma once

#include <stdexcept>

namespace quillmark::cli {

// A failure the command line reports and stops at; the message is UTF-8 and
// meant for stderr.
class TCliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wrong arguments (exit status 2, like every TCliError).
class TUsageError : public TCliError {
public:
    using TCliError::TCliError;
};

}  // namespace quillmark::cli
