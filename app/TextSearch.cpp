#include "app/TextSearch.h"

#include <cctype>
#include <regex>
#include <stdexcept>
#include <vector>

#include "base/Cp1251.h"
#include "base/Cp1251Case.h"

namespace quillmark {
namespace {

bool IsWordChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#' || IsLetter1251(c) ||
           (byte < 0x80 && std::isalpha(byte) != 0);
}

bool IsWholeWord(std::string_view text, std::size_t start, std::size_t length) {
    const bool before = start > 0 && IsWordChar(text[start - 1]);
    const bool after = start + length < text.size() && IsWordChar(text[start + length]);
    return !before && !after;
}

// An expression's pattern in small letters, the letter after a backslash
// kept (\W is not \w).
std::string LowerPattern(std::string_view pattern) {
    std::string lowered(pattern);
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        if (lowered[i] == '\\') {
            ++i;
        } else {
            lowered[i] = LowerChar1251(lowered[i]);
        }
    }
    return lowered;
}

// Without regard to case both the text and the pattern are compared in small
// letters (the code page's own pairs, not the C library's); lengths stay.
struct TPrepared {
    std::string Text;
    std::string Pattern;
};

TPrepared Prepare(std::string_view text, std::string_view pattern, const TSearchOptions& options) {
    if (options.MatchCase) {
        return {std::string(text), std::string(pattern)};
    }
    return {LowerCase1251(text),
            options.RegularExpression ? LowerPattern(pattern) : LowerCase1251(pattern)};
}

std::regex Compile(const std::string& pattern) {
    try {
        return std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        throw std::runtime_error("Неверное регулярное выражение: "_cp + error.what());
    }
}

}  // namespace

std::vector<TSearchMatch> FindAll(std::string_view text, std::string_view pattern,
                                  const TSearchOptions& options) {
    std::vector<TSearchMatch> matches;
    if (pattern.empty()) {
        return matches;
    }
    const TPrepared prepared = Prepare(text, pattern, options);
    const std::string& haystack = prepared.Text;
    const auto keep = [&](std::size_t start, std::size_t length) {
        return length > 0 && (!options.WholeWord || IsWholeWord(haystack, start, length));
    };
    if (options.RegularExpression) {
        const std::regex expression = Compile(prepared.Pattern);
        for (auto it = std::sregex_iterator(haystack.begin(), haystack.end(), expression);
             it != std::sregex_iterator(); ++it) {
            const auto start = static_cast<std::size_t>(it->position(0));
            const auto length = static_cast<std::size_t>(it->length(0));
            if (keep(start, length)) {
                matches.push_back({start, length, false});
            }
        }
        return matches;
    }
    std::size_t at = haystack.find(prepared.Pattern);
    while (at != std::string::npos) {
        if (keep(at, pattern.size())) {
            matches.push_back({at, pattern.size(), false});
            at = haystack.find(prepared.Pattern, at + pattern.size());
        } else {
            at = haystack.find(prepared.Pattern, at + 1);
        }
    }
    return matches;
}

std::optional<TSearchMatch> FindForward(std::string_view text, std::string_view pattern,
                                        std::size_t from, const TSearchOptions& options) {
    const std::vector<TSearchMatch> matches = FindAll(text, pattern, options);
    for (const TSearchMatch& match : matches) {
        if (match.Start >= from) {
            return match;
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    TSearchMatch first = matches.front();
    first.Wrapped = true;
    return first;
}

std::optional<TSearchMatch> FindBackward(std::string_view text, std::string_view pattern,
                                         std::size_t from, const TSearchOptions& options) {
    const std::vector<TSearchMatch> matches = FindAll(text, pattern, options);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (it->Start < from) {
            return *it;
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    TSearchMatch last = matches.back();
    last.Wrapped = true;
    return last;
}

std::string ReplacementFor(std::string_view text, std::string_view pattern,
                           const TSearchMatch& match, std::string_view replacement,
                           const TSearchOptions& options) {
    if (!options.RegularExpression) {
        return std::string(replacement);
    }
    // The groups come from the text as it is, though the match was found
    // without regard to case: the same pattern over the prepared text gives
    // their places.
    const TPrepared prepared = Prepare(text.substr(match.Start, match.Length), pattern, options);
    const std::regex expression = Compile(prepared.Pattern);
    std::smatch groups;
    if (!std::regex_match(prepared.Text, groups, expression)) {
        return std::string(replacement);
    }
    const std::string original(text.substr(match.Start, match.Length));
    std::string result;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i] != '$' || i + 1 >= replacement.size()) {
            result += replacement[i];
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            result += '$';
            ++i;
        } else if (next == '&') {
            result += original;
            ++i;
        } else if (next >= '0' && next <= '9' &&
                   static_cast<std::size_t>(next - '0') < groups.size()) {
            const auto group = static_cast<std::size_t>(next - '0');
            if (groups[group].matched) {
                result += original.substr(static_cast<std::size_t>(groups.position(group)),
                                          static_cast<std::size_t>(groups.length(group)));
            }
            ++i;
        } else {
            result += '$';
        }
    }
    return result;
}

TReplaceAllResult ReplaceAll(std::string_view text, std::string_view pattern,
                             std::string_view replacement, const TSearchOptions& options) {
    TReplaceAllResult result;
    std::size_t copied = 0;
    for (const TSearchMatch& match : FindAll(text, pattern, options)) {
        result.Text.append(text.substr(copied, match.Start - copied));
        result.Text += ReplacementFor(text, pattern, match, replacement, options);
        copied = match.Start + match.Length;
        ++result.Count;
    }
    result.Text.append(text.substr(copied));
    return result;
}

}  // namespace quillmark
