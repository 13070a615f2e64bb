#include "app/CommandListRow.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/Cp1251.h"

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
    // ObjectName not empty and ObjectOwner empty, read without copying either.
    const std::string_view name = command.QualifiedName;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return !name.empty();
    }
    return dot == 0 && name.size() > 1;
}

namespace {

// "N. ( L ) ": the row's position, then its first line counted from 1.
class TRowHead {
public:
    TRowHead(std::size_t position, int32_t startLine) {
        char* out = std::to_chars(text_.begin(), text_.end(), position).ptr;
        out = Append(out, ". ( ");
        out = std::to_chars(out, text_.end(), static_cast<int64_t>(startLine) + 1).ptr;
        out = Append(out, " ) ");
        size_ = static_cast<std::size_t>(out - text_.begin());
    }
    std::string_view Text() const { return {text_.data(), size_}; }

private:
    static char* Append(char* out, std::string_view piece) {
        return std::copy(piece.begin(), piece.end(), out);
    }

    // Two numbers of up to 20 digits and the seven characters around them.
    std::array<char, 48> text_{};
    std::size_t size_ = 0;
};

}  // namespace

std::string CommandListRow(std::size_t position, const TVlOracleCommand& command) {
    static const std::string warning = "Внимание! Отсутствует схема!"_cp;
    // The longer of the marks a run puts after the colon (MarkCommandRow).
    static const std::size_t markRoom = " Ошибка"_cp.size();
    const TRowHead head(position, command.StartLine);
    const std::string& label = CommandGroupLabel(command.Kind);
    const bool lacksSchema = LacksSchema(command);
    std::string row;
    // Room for all and, after the colon, for the warning or the mark that
    // replaces it, whichever is longer: the row is allocated once.
    row.reserve(head.Text().size() + label.size() + command.Caption.size() + 4 +
                std::max(lacksSchema ? warning.size() : 0, markRoom));
    row += head.Text();
    row += label;
    row += ' ';
    row += command.Caption;
    row += " : ";
    if (lacksSchema) {
        row += warning;
    }
    return row;
}

}  // namespace quillmark
