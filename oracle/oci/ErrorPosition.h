// Where in a statement's text the server says an error is: from the parse
// error offset of a SQL statement, or from the «ORA-06550: line L, column C»
// of a PL/SQL block.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillmark::oci {

// 1-based line and column.
struct TTextPosition {
    int Line = 0;
    int Column = 0;

    bool operator==(const TTextPosition&) const = default;
};

// The place of the byte at the zero-based Offset of Text (single-byte
// characters; lines end at LF). An offset past the end names the place
// after the last character.
TTextPosition PositionOfOffset(std::string_view text, std::size_t offset);

// Line and column of the first «ORA-06550: line L, column C» of an error
// message; nothing when the message has none.
std::optional<TTextPosition> PlSqlErrorPosition(std::string_view message);

// The place of an error in Text: the PL/SQL position of the message when it
// has one, else that of the parse error offset when the offset is not 0
// (the server reports 0 also when it names no place).
std::optional<TTextPosition> ErrorPosition(std::string_view text, std::string_view message,
                                           std::size_t parseErrorOffset);

}  // namespace quillmark::oci
