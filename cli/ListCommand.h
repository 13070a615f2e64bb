// "quillmark-cli list": the command list of a script file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/ScriptAnalysisCalls.h"
#include "base/ScriptFileEncoding.h"
#include "engine/VlOracleCommand.h"

namespace quillmark::cli {

// One line of the plain list, in UTF-8, control characters shown as "?".
std::string PlainListLine(std::size_t position, const TVlOracleCommand& command);

// One JSON object describing the command, in UTF-8.
std::string JsonListLine(const TVlOracleCommand& command);

// The JSON array of the calls an "@", "@@" or START command makes: its own
// first, then those of the files it runs, each an object with "depth",
// "caller" (empty for the listed file), "line" (from 1), "text", "file" (empty
// when it is not known) and "problem" (empty when the file was followed).
std::string JsonScriptCalls(const std::vector<TScriptCall>& calls);

// Parses the file and prints its command list. Throws std::runtime_error
// when the file cannot be read. In JSON, an "@", "@@" or START command also
// holds "script_calls" (JsonScriptCalls): the files it runs, followed as the
// analysis follows them from the file's folder.
// The file is read as Encoding says (see ScriptFileText.h).
void RunList(const std::string& path, bool json, std::ostream& out,
             TEncodingChoice encoding = TEncodingChoice::Auto);

}  // namespace quillmark::cli
