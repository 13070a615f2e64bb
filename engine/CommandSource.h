// The source lines of a SQL*Plus command as the user typed them. A command's
// Text is upper case and comment-free; the few things that must keep their
// case (DEFINE values, "@" file names) are taken from the source instead.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

class TVlOracleCommand;

// The command's SourceText from the line on which the command itself begins:
// the blank and comment-only lines kept in front of it are dropped.
std::string CommandSource(const TVlOracleCommand& command);

// Source lines normalized as the parser makes a SQL*Plus command's Text,
// except for upper-casing: comments removed, runs of spaces collapsed, the
// non-empty lines joined by one space, the final ";" removed.
std::string NormalizeSource(std::string_view sourceText);

// The command's text normalized as Text is (comments removed, runs of spaces
// collapsed, the final ";" removed) but with the case of its letters kept.
// Text itself when the source does not give back Text once upper-cased.
std::string CommandTextAsWritten(const TVlOracleCommand& command);

// The command as written, blanks kept: comments removed, each line trimmed
// on the right, a continued line's " -" removed, the lines joined by one
// space, the final ";" removed. PROMPT prints from it and EXECUTE runs it,
// so that string literals keep their case and spacing.
std::string CommandLinesAsWritten(const TVlOracleCommand& command);

// The text after the command word (and the blank that follows it) of
// CommandLinesAsWritten.
std::string ArgumentsAsWritten(const TVlOracleCommand& command);

// Everything after the command word of Text, spaces collapsed, upper case.
std::string CommandArguments(const TVlOracleCommand& command);

// The value of «NAME = value» (DEFINE, VARIABLE): everything after the first
// "=" of the command's source, trimmed, with its double quotes removed; its
// case is kept.
std::string AssignedValue(const TVlOracleCommand& command);

}  // namespace quillmark
