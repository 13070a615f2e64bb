// Word routines of the script engine: the words of a command's text, its
// squeezed form and the pieces the parser cuts out of it. Texts are
// single-byte strings (Windows-1251); positions are 1-based as in the rest
// of the engine.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The N-th word of Text, where every single delimiter character ends a word
// (two adjacent delimiters enclose an empty word). Empty when Text has fewer
// than N words.
std::string ExtractWord(std::string_view text, int n, std::string_view delimiters = " ");

// 1-based position of the first character after the (N - 1)-th space;
// length + 1 when Text has fewer spaces.
std::size_t WordStart(std::string_view text, int n);

// The given words (space-delimited) joined by single spaces, leading blanks removed.
std::string JoinWords(std::string_view text, std::initializer_list<int> words);

// Keeps the first character, drops every space that follows a space, and
// trims characters up to and including the space from both ends.
std::string SqueezeSpaces(std::string_view text);
// The same, changing Text where it lies.
void SqueezeSpacesInPlace(std::string& text);

// The object name cut: characters from StartPos (1-based) up to the first
// terminator found (see the parser); "eostr" marks the text's last character.
std::string ExtractUntil(std::string_view text, const std::vector<std::string_view>& terminators,
                         std::size_t startPos);

// The text after the first occurrence of Marker up to the nearest following
// character of Terminators (to the end when none follows or the set is
// empty), trimmed; empty when Marker does not occur.
std::string ExtractAfter(std::string_view text, std::string_view marker,
                         std::string_view terminators);

}  // namespace quillmark
