#include "cli/TextTable.h"

#include <algorithm>
#include <stdexcept>

namespace quillmark::cli {

namespace {

constexpr std::string_view kColumnGap = "  ";

std::string JoinPadded(const std::vector<std::string>& cells,
                       const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += kColumnGap;
        }
        line += cells[i];
        line.append(widths[i] - cells[i].size(), ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace

TTextTable::TTextTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void TTextTable::AddRow(std::vector<std::string> cells) {
    if (cells.size() > headings_.size()) {
        throw std::invalid_argument("A table row has more cells than the table has columns");
    }
    cells.resize(headings_.size());
    rows_.push_back(std::move(cells));
}

std::vector<std::string> TTextTable::Lines() const {
    std::vector<std::size_t> widths;
    for (const std::string& heading : headings_) {
        widths.push_back(heading.size());
    }
    for (const auto& row : rows_) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::vector<std::string> lines;
    lines.push_back(JoinPadded(headings_, widths));
    std::vector<std::string> dashes;
    for (std::size_t width : widths) {
        dashes.emplace_back(width, '-');
    }
    lines.push_back(JoinPadded(dashes, widths));
    for (const auto& row : rows_) {
        lines.push_back(JoinPadded(row, widths));
    }
    return lines;
}

}  // namespace quillmark::cli
