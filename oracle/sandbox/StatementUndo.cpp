#include "oracle/sandbox/StatementUndo.h"

#include <string>

#include "base/AsciiText.h"
#include "oracle/sandbox/SqlFunctions.h"

namespace quillmark::sandbox {

bool UndoesItselfOnError(const TSqliteConnection& db, std::string_view sql) {
    std::string explain = "EXPLAIN ";
    explain += sql;
    try {
        TSqliteStatement program = db.Prepare(explain);
        // The rows: addr, opcode, p1, p2, p3, p4, p5, comment.
        while (program.Step()) {
            const std::string opcode = program.Text(1);
            if (opcode == "Program") {
                return false;
            }
            if (opcode == "Function" || opcode == "PureFunc" || opcode == "Function0" ||
                opcode == "PureFunc0" || opcode == "AggStep" || opcode == "AggStep0") {
                // P4 names the function in lower case: «name(arguments)».
                const std::string function = program.Text(5);
                if (!CallsNoStatement(ascii::Upper(function.substr(0, function.find('('))))) {
                    return false;
                }
            }
        }
        return true;
    } catch (const ESqliteError&) {
        return false;
    }
}

}  // namespace quillmark::sandbox
