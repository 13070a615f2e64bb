#include "oracle/oci/ErrorPosition.h"

#include <algorithm>
#include <charconv>

namespace quillmark::oci {

namespace {

// Reads a positive decimal number at Pos, moving Pos past it.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos) {
    int number = 0;
    const char* begin = text.data() + pos;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), number);
    if (ec != std::errc() || end == begin || number <= 0) {
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(end - begin);
    return number;
}

bool Expect(std::string_view text, std::size_t& pos, std::string_view expected) {
    if (text.substr(pos, expected.size()) != expected) {
        return false;
    }
    pos += expected.size();
    return true;
}

}  // namespace

TTextPosition PositionOfOffset(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    TTextPosition position;
    position.Line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    position.Column = static_cast<int>(before.size() - lineStart) + 1;
    return position;
}

std::optional<TTextPosition> PlSqlErrorPosition(std::string_view message) {
    static constexpr std::string_view kMarker = "ORA-06550: line ";
    for (std::size_t found = message.find(kMarker); found != std::string_view::npos;
         found = message.find(kMarker, found + 1)) {
        std::size_t pos = found + kMarker.size();
        const std::optional<int> line = ReadNumber(message, pos);
        if (!line || !Expect(message, pos, ", column ")) {
            continue;
        }
        const std::optional<int> column = ReadNumber(message, pos);
        if (column) {
            return TTextPosition{*line, *column};
        }
    }
    return std::nullopt;
}

std::optional<TTextPosition> ErrorPosition(std::string_view text, std::string_view message,
                                           std::size_t parseErrorOffset) {
    if (std::optional<TTextPosition> position = PlSqlErrorPosition(message)) {
        return position;
    }
    if (parseErrorOffset > 0) {
        return PositionOfOffset(text, parseErrorOffset);
    }
    return std::nullopt;
}

}  // namespace quillmark::oci
