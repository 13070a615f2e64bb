// The main window's command list: one row per parsed command.
#pragma once

#include <cstdint>
#include <string>

#include "engine/VlOracleCommand.h"

namespace quillmark {

// "[ Команда SQLPlus ]" and the other group labels by kind range; empty for
// any other kind.
const std::string& CommandGroupLabel(int32_t kind);

// True when the command names an object but no schema; such rows carry the
// warning and are drawn red.
bool LacksSchema(const TVlOracleCommand& command);

// Position (from 1), ". ( ", first line (from 1), " ) ", group label, " ",
// caption, " : " and, where the schema is missing, the warning text.
std::string CommandListRow(std::size_t position, const TVlOracleCommand& command);

}  // namespace quillmark
