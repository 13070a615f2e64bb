// The main window's caption and the application's title (the task bar's).
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

inline constexpr std::string_view kApplicationName = "Quillmark for Oracle";

// "Quillmark for Oracle - " and the file's name without its folder, or
// "Untitled.sql " (with its trailing blank) for an untitled text. Either
// separator, "/" or "\", ends a folder.
std::string MainFormCaption(const std::string& fileName);

// The caption as it is, " - ", then the user name, "@" and the database in
// upper case (Windows-1251 letters included).
std::string ApplicationTitle(const std::string& caption, const std::string& user,
                             const std::string& database);

}  // namespace quillmark
