// Find and replace over a Windows-1251 text: plain text or a regular
// expression (ECMAScript syntax), with or without letter case, whole words
// only, forward or backward from a position, wrapping at the text's end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct TSearchOptions {
    bool MatchCase = false;
    // Only matches with no word character (letter, digit, "_", "$", "#") on
    // either side.
    bool WholeWord = false;
    bool RegularExpression = false;
};

struct TSearchMatch {
    std::size_t Start = 0;
    std::size_t Length = 0;
    // Found only by going on from the other end of the text.
    bool Wrapped = false;

    bool operator==(const TSearchMatch&) const = default;
};

// Every match, left to right, none overlapping; empty matches of an
// expression are skipped. Raises an error naming the fault for an expression
// that does not parse.
std::vector<TSearchMatch> FindAll(std::string_view text, std::string_view pattern,
                                  const TSearchOptions& options);

// The first match starting at or after From; none after it: the first of the
// text, marked wrapped. Empty matches of an expression are skipped. Raises an
// error naming the fault for an expression that does not parse.
std::optional<TSearchMatch> FindForward(std::string_view text, std::string_view pattern,
                                        std::size_t from, const TSearchOptions& options);
// The last match starting before From; none before it: the last of the text,
// marked wrapped.
std::optional<TSearchMatch> FindBackward(std::string_view text, std::string_view pattern,
                                         std::size_t from, const TSearchOptions& options);

// What replaces Match: Replacement as it stands, or for an expression with
// "$&", "$1"... taken from the match.
std::string ReplacementFor(std::string_view text, std::string_view pattern,
                           const TSearchMatch& match, std::string_view replacement,
                           const TSearchOptions& options);

struct TSearchReplacement {
    TSearchMatch Match;
    std::string Text;
};

// Every match (as FindAll) with what replaces it (as ReplacementFor); the
// expression is compiled once.
std::vector<TSearchReplacement> FindReplacements(std::string_view text, std::string_view pattern,
                                                 std::string_view replacement,
                                                 const TSearchOptions& options);

struct TReplaceAllResult {
    std::string Text;
    int Count = 0;
};

// Every match (left to right, none overlapping) replaced.
TReplaceAllResult ReplaceAll(std::string_view text, std::string_view pattern,
                             std::string_view replacement, const TSearchOptions& options);

}  // namespace quillmark
