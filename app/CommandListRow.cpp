#include "app/CommandListRow.h"

#include "engine/Cp1251.h"

namespace quillmark {

const std::string& CommandGroupLabel(int32_t kind) {
    static const std::string sqlPlus = "[ Команда SQLPlus ]"_cp;
    static const std::string anonymous = "[ Анонимный PL/SQL ]"_cp;
    static const std::string stored = "[ Хранимый PL/SQL ]"_cp;
    static const std::string sql = "[ SQL команда ]"_cp;
    if (kind >= 1 && kind <= 999)
        return sqlPlus;
    if (kind == 1000)
        return anonymous;
    if (kind >= 1001 && kind <= 1999)
        return stored;
    if (kind >= 2000 && kind <= 2999)
        return sql;
    static const std::string none;
    return none;
}

bool LacksSchema(const TVlOracleCommand& command) {
    return !command.ObjectName().empty() && command.ObjectOwner().empty();
}

std::string CommandListRow(std::size_t position, const TVlOracleCommand& command) {
    static const std::string warning = "Внимание! Отсутствует схема!"_cp;
    const std::string& label = CommandGroupLabel(command.Kind);
    std::string row;
    // Room for the numbers and for the mark the run adds after the colon.
    row.reserve(48 + label.size() + command.Caption.size() + warning.size());
    row += std::to_string(position);
    row += ". ( ";
    row += std::to_string(command.StartLine + 1);
    row += " ) ";
    row += label;
    row += ' ';
    row += command.Caption;
    row += " : ";
    if (LacksSchema(command)) {
        row += warning;
    }
    return row;
}

}  // namespace quillmark
