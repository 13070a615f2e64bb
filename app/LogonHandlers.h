// What the data module does around a logon: the record in the logon history,
// the lines in the script output, and the script's requests for a logon
// (CONNECT) or a new password (PASSWORD).
#pragma once

#include <string>

namespace quillmark {

class THistoryItem;
class THistoryItems;
class TOracleSession;
class TVlOracleScript;

// "SYSDBA" or "SYSOPER" for those connect modes; empty for a normal logon.
std::string ConnectModeName(const TOracleSession& session);

// The item of the session's current logon (FindOrAdd with its user name,
// password, mode name and database).
THistoryItem& RecordLogon(THistoryItems& history, const TOracleSession& session);

// In navy: "Подключение: " continuing the line, the logon's display text in
// upper case in bold ending it, the banner on a line of its own, and a small
// blank line.
void PrintLogon(TVlOracleScript& script, const THistoryItem& logon, const std::string& banner);

// The echo of a logon the script asks for: the prompt and a blank in maroon
// and bold, then "CONNECT " and the upper-case user name, "/*****@", the
// database and ";" in black and bold. The password never appears.
void PrintConnectRequest(TVlOracleScript& script, const TOracleSession& session);

// The outcome of that logon (the result of DatabaseLogon): 1 "Подключение"
// in navy, 2 "Соединение отменено пользователем" and 7 "Ошибка соединения"
// in red; nothing for any other result.
void PrintLogonResult(TVlOracleScript& script, int result);

// Whether a password change concerns the session's own user: UserName empty
// or equal to the logon user name, letter case ignored.
bool IsOwnPassword(const std::string& userName, const TOracleSession& session);

}  // namespace quillmark
