// Context help of the script editor: the word under the caret and the entry
// of the help pages that explains it. Texts are Windows-1251.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// The help page the contents open.
inline constexpr std::string_view kHelpContentsPage = "index.html";

// The word of Line around byte Index (0-based; the caret may stand just after
// the word): letters (Windows-1251 ones included), digits, "_", "$", "#" and
// a leading "@". Empty when the caret touches no word.
std::string HelpWordAt(std::string_view line, std::size_t index);

// The entry ("page.html#anchor") that explains the SQL*Plus command Kind
// (1 to 999); empty for any other kind.
std::string HelpTopicForKind(int32_t kind);

// The entry for a word of a script in any letter case: a SQL*Plus command
// word or its short form, a SET option, or a word that starts an SQL or
// PL/SQL command; empty when the help has none.
std::string HelpTopicForWord(std::string_view word);

// Every entry the two look-ups above can give, each once.
std::vector<std::string> HelpTopics();

}  // namespace quillmark
