// "quillmark-cli list": the command list of a script file.
#pragma once

#include <ostream>
#include <string>

#include "engine/VlOracleCommand.h"

namespace quillmark::cli {

// One line of the plain list, in UTF-8, control characters shown as "?".
std::string PlainListLine(std::size_t position, const TVlOracleCommand& command);

// One JSON object describing the command, in UTF-8.
std::string JsonListLine(const TVlOracleCommand& command);

// Parses the file and prints its command list. Throws std::runtime_error
// when the file cannot be read.
void RunList(const std::string& path, bool json, std::ostream& out);

}  // namespace quillmark::cli
