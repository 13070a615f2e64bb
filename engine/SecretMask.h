// Passwords kept out of what a command shows of itself: its caption (the
// command list, the journal, the run's summary) and its echo.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// The mask that stands for every password shown.
inline constexpr std::string_view kPasswordMask = "*****";

// Text with every password written as kPasswordMask, whatever the letter
// case, blanks and line breaks:
// - the value after IDENTIFIED BY (CREATE/ALTER USER, GRANT, CREATE
//   DATABASE LINK ...; each of GRANT's list of them), the hash after
//   IDENTIFIED BY VALUES and the old password after a REPLACE that follows;
// - with Connect (the text is a CONNECT command), the password after the
//   "/" that follows a user name, blanks around the "/" allowed; "/ AS
//   SYSDBA" names no password.
// A value is a quoted text (to its closing quote) or runs up to a blank,
// ";", ",", ")" and, after CONNECT's "/", "@".
std::string MaskPasswords(std::string_view text, bool connect);

// The first Length characters of MaskPasswords(Text, Connect) (all of it
// when shorter), reading Text only as far as they need: a caption of a
// long package body costs no pass over the whole body.
std::string MaskPasswordsPrefix(std::string_view text, bool connect, std::size_t length);

}  // namespace quillmark
