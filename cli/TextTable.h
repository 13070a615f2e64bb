// A table as lines of text: a heading line, a line of dashes under each
// heading, then the rows, every column as wide as its widest text. Texts are
// Windows-1251, where every character is one byte and one column, Cyrillic
// included.
#pragma once

#include <string>
#include <vector>

namespace quillmark::cli {

class TTextTable {
public:
    explicit TTextTable(std::vector<std::string> headings);

    // A row with one text per heading; missing texts are empty, extra ones
    // raise std::invalid_argument.
    void AddRow(std::vector<std::string> cells);
    std::size_t RowCount() const { return rows_.size(); }

    // Columns are separated by two blanks; no line ends in blanks.
    std::vector<std::string> Lines() const;

private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace quillmark::cli
