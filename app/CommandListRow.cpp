#include "app/CommandListRow.h"

#include "engine/Cp1251.h"

namespace quillmark {

std::string CommandGroupLabel(int32_t kind) {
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
    return {};
}

bool LacksSchema(const TVlOracleCommand& command) {
    return !command.ObjectName().empty() && command.ObjectOwner().empty();
}

std::string CommandListRow(std::size_t position, const TVlOracleCommand& command) {
    static const std::string warning = "Внимание! Отсутствует схема!"_cp;
    std::string row = std::to_string(position) + ". ( " + std::to_string(command.StartLine + 1) +
                      " ) " + CommandGroupLabel(command.Kind) + " " + command.Caption + " : ";
    if (LacksSchema(command)) {
        row += warning;
    }
    return row;
}

}  // namespace quillmark
