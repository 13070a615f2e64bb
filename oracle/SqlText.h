// Routines on the text of one SQL statement or PL/SQL block. They know
// Oracle's lexical rules for string literals ('...', q'[...]'), quoted
// identifiers ("...") and comments (-- to the line end, /* ... */).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The text without its comments. A "--" comment is removed up to, not
// including, its line end; a "/* */" comment is replaced by the line breaks it
// holds, or by one space when it holds none, so line numbers stay and words
// stay apart. Optimizer hints ("/*+ ... */", "--+ ...") are kept, as are
// comment marks inside literals and quoted identifiers. An unterminated
// comment runs to the end of the text.
std::string RemoveComments(std::string_view text);

// The names of the bind variables of a statement: each name that follows a
// ":" outside literals, quoted identifiers and comments, upper-cased (ASCII
// letters), without the ":", each once, in order of first appearance. A name
// is made of letters, digits, "_", "$" and "#" («:1», «:new_value»). ":=" and
// runs of colons («a::b») are no bind variables.
std::vector<std::string> BindVariableNames(std::string_view text);

// A substitution variable: its value replaces «:name» in the text before the
// statement is parsed.
struct TSubstitution {
    std::string Name;  // without the ":"; matched without regard to ASCII case
    std::string Value;
};

// The text with every reference «:name» to one of the substitutions replaced
// by its value, as it stands. References are found as BindVariableNames finds
// them (the whole name must match: «:1» does not touch «:10»); literals,
// quoted identifiers and comments are left alone, and pasted values are not
// scanned again.
std::string PasteSubstitutions(std::string_view text,
                               const std::vector<TSubstitution>& substitutions);

}  // namespace quillmark
