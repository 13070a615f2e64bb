// The shape of a statement read straight from its text, without tokenizing
// it: the text with each number and plain text literal replaced by a mark of
// its kind, and the literals in order, as the tokenizer would give them.
// Two statements of one text shape have the same tokens but for the values
// of their literals, so a statement whose text shape was seen before can
// reuse what was made from the tokens of the earlier one.
//
// Only the simple forms are read: a text with a comment, a q'...' or N'...'
// literal, a doubled quote inside a literal, a number with a suffix or run
// into a name, "..", an unterminated literal or quoted name, or a control
// character the marks could be confused with has no text shape; such
// statements take the tokenizer's way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::sandbox {

struct TTextShape {
    std::string Key;
    // The literals as the tokenizer gives them: a number as written, a text
    // literal without its quotes. They point into the statement's text.
    std::vector<std::string_view> Literals;
};

// Reads the shape of Text run in Schema into Shape (its buffers are reused);
// false when the text is not one of the simple forms.
bool ReadTextShape(std::string_view text, std::string_view schema, TTextShape& shape);

}  // namespace quillmark::sandbox
