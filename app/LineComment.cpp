#include "app/LineComment.h"

#include <algorithm>
#include <string_view>

namespace quillmark {
namespace {

constexpr std::string_view kMark = "--";

std::size_t IndentOf(const std::string& line) {
    return line.find_first_not_of(" \t");
}

bool IsBlank(const std::string& line) {
    return IndentOf(line) == std::string::npos;
}

bool IsCommented(const std::string& line) {
    return line.compare(IndentOf(line), kMark.size(), kMark) == 0;
}

std::string Uncommented(const std::string& line) {
    const std::size_t indent = IndentOf(line);
    std::size_t length = kMark.size();
    if (line.size() > indent + length && line[indent + length] == ' ') {
        ++length;
    }
    return line.substr(0, indent) + line.substr(indent + length);
}

}  // namespace

std::vector<std::string> ToggleLineComment(const std::vector<std::string>& lines) {
    const bool anyText = std::any_of(lines.begin(), lines.end(),
                                     [](const std::string& line) { return !IsBlank(line); });
    const bool allCommented =
        anyText && std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
            return IsBlank(line) || IsCommented(line);
        });
    std::vector<std::string> result;
    result.reserve(lines.size());
    for (const std::string& line : lines) {
        if (IsBlank(line)) {
            result.push_back(line);
        } else if (allCommented) {
            result.push_back(Uncommented(line));
        } else {
            result.push_back(std::string(kMark) + " " + line);
        }
    }
    return result;
}

}  // namespace quillmark
