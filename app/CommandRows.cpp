#include "app/CommandRows.h"

#include "app/CommandListRow.h"
#include "base/Cp1251.h"

namespace quillmark {

std::vector<TCommandRow> CommandRows(const TVlOracleCommands& commands) {
    std::vector<TCommandRow> rows;
    rows.reserve(commands.Count());
    for (std::size_t i = 0; i < commands.Count(); ++i) {
        const TVlOracleCommand& command = commands.Items(i);
        rows.push_back({CommandListRow(i + 1, command), LacksSchema(command) ? clRed : clBlack});
    }
    return rows;
}

void MarkCommandRow(TCommandRow& row, TCommandStatus status) {
    const std::size_t colon = row.Text.find(':');
    if (colon != std::string::npos) {
        row.Text.erase(colon + 1);
    }
    // Marked after every command: the marks are converted once.
    static const std::string ok = " Ок"_cp;
    static const std::string failed = " Ошибка"_cp;
    static const std::string notRun = " Не выполнена"_cp;
    if (status == csOk) {
        row.Text += ok;
    } else if (status == csNotRun) {
        row.Text += notRun;
    } else {
        row.Text += failed;
        row.Color = clRed;
    }
}

}  // namespace quillmark
