#include "oracle/ConnectString.h"

#include <array>
#include <stdexcept>

#include "base/AsciiText.h"

namespace quillmark {

namespace {

constexpr std::array<std::string_view, 3> kModeNames = {"NORMAL", "SYSDBA", "SYSOPER"};

// The part trimmed, with its protecting double quotes dropped.
std::string CleanPart(std::string_view part) {
    std::string result;
    for (char c : ascii::Trim(part)) {
        if (c != '"') {
            result += c;
        }
    }
    return std::string(ascii::Trim(result));
}

bool IsAsClauseAt(std::string_view text, std::size_t i) {
    return i + 3 < text.size() && ascii::IsBlank(text[i]) && ascii::Upper(text[i + 1]) == 'A' &&
           ascii::Upper(text[i + 2]) == 'S' && ascii::IsBlank(text[i + 3]);
}

// Calls Visit(position, character) for every character outside double quotes.
template <typename TVisit>
void ForEachUnquoted(std::string_view text, TVisit visit) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            visit(i, text[i]);
        }
    }
}

// Position of the last " as " outside double quotes; npos when absent.
std::size_t FindModeClause(std::string_view text) {
    std::size_t found = std::string_view::npos;
    ForEachUnquoted(text, [&](std::size_t i, char) {
        if (IsAsClauseAt(text, i)) {
            found = i;
        }
    });
    return found;
}

// Where the user name ends (the first "/" or "@") and where the "@" before
// the database stands; the text's length for a separator that is absent.
struct TSeparators {
    std::size_t userEnd;
    std::size_t databaseAt;
};

TSeparators FindSeparators(std::string_view text) {
    TSeparators found{text.size(), text.size()};
    ForEachUnquoted(text, [&](std::size_t i, char c) {
        if (c != '/' && c != '@') {
            return;
        }
        if (found.userEnd == text.size()) {
            found.userEnd = i;
        }
        if (c == '@' && found.databaseAt == text.size()) {
            found.databaseAt = i;
        }
    });
    return found;
}

}  // namespace

TConnectString SplitConnectString(std::string_view text) {
    text = ascii::Trim(text);
    TConnectString result;
    const std::size_t modeClause = FindModeClause(text);
    if (modeClause != std::string_view::npos) {
        result.Mode = ConnectModeFromText(text.substr(modeClause + 4));
        text = text.substr(0, modeClause);
    }
    const auto [userEnd, databaseAt] = FindSeparators(text);
    result.Username = CleanPart(text.substr(0, userEnd));
    if (userEnd < text.size() && text[userEnd] == '/') {
        result.Password = CleanPart(text.substr(userEnd + 1, databaseAt - userEnd - 1));
    }
    if (databaseAt < text.size()) {
        result.Database = CleanPart(text.substr(databaseAt + 1));
    }
    return result;
}

TConnectMode ConnectModeFromText(std::string_view text) {
    text = ascii::Trim(text);
    if (text.empty()) {
        return cmNormal;
    }
    const std::string upper = ascii::Upper(text);
    for (std::size_t i = 0; i < kModeNames.size(); ++i) {
        if (upper == kModeNames[i]) {
            return static_cast<TConnectMode>(i);
        }
    }
    throw std::invalid_argument("Unknown connect mode: " + std::string(text));
}

std::string_view ConnectModeText(TConnectMode mode) {
    return kModeNames.at(mode);
}

}  // namespace quillmark
