// What the handlers of the SQL*Plus commands share: the words of the
// command's upper-cased, normalized text, look-ups of a word in a list of
// keywords, and the message for an option a command does not know.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

class TVlOracleCommand;

// Word N (from 1) of the command's Text, split at single spaces; empty when
// the text has fewer words.
std::string CommandWord(const TVlOracleCommand& command, int n);

// Word N of the command as the user wrote it: the same word as CommandWord,
// with the case of its letters kept. File names are taken this way, so that
// «SPOOL /tmp/out» writes /tmp/out.lst on a system whose file names are
// case-sensitive.
std::string CommandWordAsWritten(const TVlOracleCommand& command, int n);

// Index of Word in the list, by exact comparison; an empty entry matches an
// empty word. -1 when the word is not listed.
int32_t WordIndex(std::string_view word, std::initializer_list<std::string_view> list);

// «Неизвестная опция "WORD" команды SET»: Command is the command's name as
// it stands in the message (SET, SHOW, EXTRACT).
std::runtime_error UnknownOptionError(std::string_view word, std::string_view command);

// The whole text is an optionally signed decimal integer that fits 32 bits.
bool TryParseInt32(std::string_view text, int32_t& value);

}  // namespace quillmark
