// Comment handling of script text, shared by the parser and the execution.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// Removes "--" and "/* */" comments from one line. InComment carries an open
// "/*" comment from one line to the next; quotes ("'") are tracked within the
// line only, double quotes not at all.
std::string StripComments(std::string_view line, bool& inComment);
// The same, appending the comment-free text to Out (the parser reuses one
// buffer for every line).
void AppendWithoutComments(std::string_view line, bool& inComment, std::string& out);

// Trims trailing blanks, then deletes the last Terminator when nothing but
// blanks and comments follows it (an optimizer hint "/*+" or "--+" and quoted
// text count as text).
std::string RemoveTrailingTerminator(std::string_view text, char terminator = ';');
// The same written into Target, whose buffer is reused (Text must not lie in it).
void AssignWithoutTrailingTerminator(std::string& target, std::string_view text,
                                     char terminator = ';');

// Text with a TAB after every Width-th character except the last one; a
// Width of 0 or less leaves the text unchanged.
std::string WrapText(std::string_view text, int width);

}  // namespace quillmark
