#include "journal/SQLFilterBlock.h"

#include <algorithm>

#include "base/Cp1251.h"
#include "journal/SQLFilterConditions.h"

namespace quillmark {
namespace {

constexpr std::string_view LineBreak = "\r\n";

}  // namespace

std::string InsertFilterBlock(std::string_view sql, std::string_view conditions) {
    std::string text(sql);
    const bool hasWhere = text.find("WHERE ") != std::string::npos;
    std::string block(LineBreak);
    block.append(FilterStartMarker).append(" ").append(hasWhere ? "AND " : "WHERE ");
    block.append(conditions).append(" ").append(FilterEndMarker);

    // WHERE conditions must come before GROUP BY as well as before ORDER BY.
    const std::size_t place = std::min(text.find("GROUP BY "), text.find("ORDER BY "));
    if (place == std::string::npos) {
        text += block;
    } else if (place >= LineBreak.size() &&
               text.compare(place - LineBreak.size(), LineBreak.size(), LineBreak) == 0) {
        text.insert(place - LineBreak.size(), block);
    } else {
        text.insert(place, block.append(LineBreak));
    }
    return text;
}

std::optional<std::string> RemoveFilterBlock(std::string_view sql) {
    const std::size_t start = sql.find(FilterStartMarker);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t end = sql.find(FilterEndMarker, start + FilterStartMarker.size());
    if (end == std::string_view::npos) {
        throw EVlSQLFilterError("В тексте запроса нет конца блока фильтра "_cp +
                                std::string(FilterEndMarker));
    }
    std::size_t stop = end + FilterEndMarker.size();
    if (sql.substr(stop, LineBreak.size()) == LineBreak) {
        stop += LineBreak.size();
    }
    std::string text(sql.substr(0, start));
    text.append(sql.substr(stop));
    return text;
}

}  // namespace quillmark
