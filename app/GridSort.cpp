#include "app/GridSort.h"

#include <stdexcept>

#include "oracle/OracleDataSet.h"

namespace quillmark {

namespace {

constexpr std::string_view kOrderBy = "ORDER BY";
constexpr std::size_t kMaxIdentifierLength = 128;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

TSortOrder NextSortOrder(TSortOrder current) {
    return current == TSortOrder::Descending ? TSortOrder::Ascending : TSortOrder::Descending;
}

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > kMaxIdentifierLength || !IsAsciiLetter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$' && c != '#') {
            return false;
        }
    }
    return true;
}

std::vector<std::string> SortedStatementLines(std::vector<std::string> lines,
                                              std::string_view field, int position,
                                              TSortOrder order) {
    if (order == TSortOrder::None) {
        throw std::invalid_argument("A sort needs a direction");
    }
    std::string term;
    if (IsPlainIdentifier(field)) {
        for (char c : field) {
            term.push_back(LowerAscii(c));
        }
    } else if (position >= 1) {
        term = std::to_string(position);
    } else {
        throw std::invalid_argument("A column to sort by needs a name or a position");
    }
    const std::string orderBy =
        std::string(kOrderBy) + " " + term + (order == TSortOrder::Ascending ? " ASC" : " DESC");
    for (std::string& line : lines) {
        if (line.find(kOrderBy) != std::string::npos) {
            line = orderBy;
        }
    }
    return lines;
}

void SortDataSet(TOracleDataSet& dataSet, std::string_view field, int position, TSortOrder order) {
    const bool wasOpen = dataSet.Active();
    dataSet.SetSQLLines(SortedStatementLines(dataSet.SQLLines(), field, position, order));
    if (wasOpen) {
        dataSet.Open();
    }
}

}  // namespace quillmark
