#include "app/TextSearch.h"

#include <cctype>
#include <functional>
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

// "$$", "$&" and "$0".."$9" of Replacement from Groups, whose places are
// those of Text (the prepared text keeps every place).
std::string Expand(std::string_view text, const std::smatch& groups, std::string_view replacement) {
    const auto group = [&](std::size_t index) {
        return groups[index].matched
                   ? std::string(text.substr(static_cast<std::size_t>(groups.position(index)),
                                             static_cast<std::size_t>(groups.length(index))))
                   : std::string();
    };
    std::string result;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (replacement[i] != '$') {
            result += replacement[i];
        } else if (next == '$') {
            result += '$';
            ++i;
        } else if (next == '&') {
            result += group(0);
            ++i;
        } else if (next >= '0' && next <= '9' &&
                   static_cast<std::size_t>(next - '0') < groups.size()) {
            result += group(static_cast<std::size_t>(next - '0'));
            ++i;
        } else {
            result += '$';
        }
    }
    return result;
}

// Calls Found for every kept match, left to right, with its groups (an
// expression's; null for plain text).
void ForEachMatch(std::string_view text, std::string_view pattern, const TSearchOptions& options,
                  const std::function<void(const TSearchMatch&, const std::smatch*)>& found) {
    if (pattern.empty()) {
        return;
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
                found({start, length, false}, &*it);
            }
        }
        return;
    }
    std::size_t at = haystack.find(prepared.Pattern);
    while (at != std::string::npos) {
        if (keep(at, pattern.size())) {
            found({at, pattern.size(), false}, nullptr);
            at = haystack.find(prepared.Pattern, at + pattern.size());
        } else {
            at = haystack.find(prepared.Pattern, at + 1);
        }
    }
}

}  // namespace

std::vector<TSearchMatch> FindAll(std::string_view text, std::string_view pattern,
                                  const TSearchOptions& options) {
    std::vector<TSearchMatch> matches;
    ForEachMatch(text, pattern, options,
                 [&](const TSearchMatch& match, const std::smatch*) { matches.push_back(match); });
    return matches;
}

std::vector<TSearchReplacement> FindReplacements(std::string_view text, std::string_view pattern,
                                                 std::string_view replacement,
                                                 const TSearchOptions& options) {
    std::vector<TSearchReplacement> replacements;
    ForEachMatch(text, pattern, options, [&](const TSearchMatch& match, const std::smatch* groups) {
        replacements.push_back({match, groups != nullptr ? Expand(text, *groups, replacement)
                                                         : std::string(replacement)});
    });
    return replacements;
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
    // The same expression run again at the match's place (with the text
    // before it seen, as the search saw it) gives the groups.
    const TPrepared prepared = Prepare(text, pattern, options);
    const std::regex expression = Compile(prepared.Pattern);
    auto flags = std::regex_constants::match_continuous;
    if (match.Start > 0) {
        flags |= std::regex_constants::match_prev_avail;
    }
    std::smatch groups;
    const auto begin = prepared.Text.cbegin() + static_cast<std::ptrdiff_t>(match.Start);
    if (!std::regex_search(begin, prepared.Text.cend(), groups, expression, flags)) {
        return std::string(replacement);
    }
    // Places of Groups count from Begin; Expand wants them in the text.
    return Expand(text.substr(match.Start), groups, replacement);
}

TReplaceAllResult ReplaceAll(std::string_view text, std::string_view pattern,
                             std::string_view replacement, const TSearchOptions& options) {
    TReplaceAllResult result;
    std::size_t copied = 0;
    for (const TSearchReplacement& found : FindReplacements(text, pattern, replacement, options)) {
        result.Text.append(text.substr(copied, found.Match.Start - copied));
        result.Text += found.Text;
        copied = found.Match.Start + found.Match.Length;
        ++result.Count;
    }
    result.Text.append(text.substr(copied));
    return result;
}

}  // namespace quillmark
