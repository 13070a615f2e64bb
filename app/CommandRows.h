// The rows of the command list with their colours, and their marks after a run.
#pragma once

#include <string>
#include <vector>

#include "engine/ScriptOutput.h"
#include "engine/VlOracleCommand.h"

namespace quillmark {

struct TCommandRow {
    std::string Text;
    // clBlack, or clRed for a row warning of a missing schema or marked failed.
    TColor Color = clBlack;

    bool operator==(const TCommandRow&) const = default;
};

// One row per command, in order (CommandListRow); red where the schema is missing.
std::vector<TCommandRow> CommandRows(const TVlOracleCommands& commands);

// Marks a row with the result of its command: the text is cut after its
// first ":" and gets " Ок" (the colour stays) or, for csOracleError and
// csCompiledWithErrors, " Ошибка" (the row turns red), or, for a command the
// run stopped before, " Не выполнена" (the colour stays).
void MarkCommandRow(TCommandRow& row, TCommandStatus status);

}  // namespace quillmark
