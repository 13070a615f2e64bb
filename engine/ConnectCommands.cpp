// CONNECT, DISCONNECT and PASSWORD: the session of the script and its
// user's password. Passwords never reach the output: the CONNECT echo masks
// them, and PASSWORD prints only its outcome.
#include <optional>
#include <stdexcept>

#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "engine/CommandSource.h"
#include "engine/CommandWords.h"
#include "engine/ScriptWords.h"
#include "engine/SessionCommands.h"
#include "engine/VlOracleScript.h"
#include "oracle/OracleError.h"

namespace quillmark {

namespace {

constexpr std::string_view kPasswordMask = "*****";
// Stands for the password while the masked echo is checked: unlike the mask,
// it cannot be read as the start of a comment.
constexpr char kPasswordMark = '\x7F';
constexpr std::size_t kMaxIdentifierLength = 128;

// Where the password (as the connect string gave it: quotes dropped, blanks
// collapsed) ends when it is written in Source from Pos on; nothing when it
// is not written there.
std::optional<std::size_t> MatchPassword(std::string_view source, std::size_t pos,
                                         std::string_view password) {
    std::size_t matched = 0;
    while (matched < password.size()) {
        if (pos >= source.size()) {
            return std::nullopt;
        }
        const char c = source[pos];
        if (c == '"') {
            ++pos;
        } else if (c == ' ' && password[matched] == ' ') {
            while (pos < source.size() && source[pos] == ' ') {
                ++pos;
            }
            ++matched;
        } else if (c == password[matched]) {
            ++pos;
            ++matched;
        } else {
            return std::nullopt;
        }
    }
    while (pos < source.size() && source[pos] == '"') {
        ++pos;
    }
    return pos;
}

// Source with the password after every "/" replaced by the mark; nothing
// when the password is not found after any "/".
std::optional<std::string> MaskPassword(std::string_view source, std::string_view password) {
    std::string masked;
    bool found = false;
    std::size_t from = 0;
    for (std::size_t slash = source.find('/'); slash != std::string_view::npos;
         slash = source.find('/', slash + 1)) {
        std::size_t start = slash + 1;
        while (start < source.size() && (source[start] == ' ' || source[start] == '\t')) {
            ++start;
        }
        const std::optional<std::size_t> end = MatchPassword(source, start, password);
        if (!end) {
            continue;
        }
        masked.append(source.substr(from, start - from));
        masked += kPasswordMark;
        from = *end;
        slash = *end - 1;
        found = true;
    }
    if (!found) {
        return std::nullopt;
    }
    masked.append(source.substr(from));
    return masked;
}

// Whether the connect string of a CONNECT source, read as the command is
// read, has the mark for its password.
bool HidesPassword(std::string_view source) {
    const std::string text = UpperCaseAscii(NormalizeSource(source));
    const std::size_t start = WordStart(text, 2);
    try {
        return start <= text.size() &&
               SplitConnectString(std::string_view(text).substr(start - 1)).Password ==
                   std::string(1, kPasswordMark);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// The command as the user typed it, its password masked; when the password
// cannot be told apart in the source, the command rebuilt from its parts.
std::string MaskedConnectEcho(const TVlOracleCommand& command, const TConnectString& parts) {
    const std::string_view source = TrimRight(command.SourceText);
    const std::optional<std::string> marked = MaskPassword(source, parts.Password);
    if (marked && HidesPassword(*marked)) {
        std::string masked;
        for (char c : *marked) {
            if (c == kPasswordMark) {
                masked += kPasswordMask;
            } else {
                masked += c;
            }
        }
        return masked;
    }
    std::string echo = CommandWord(command, 1) + " " + parts.Username + "/" +
                       std::string(kPasswordMask) + "@" + parts.Database;
    if (parts.Mode != cmNormal) {
        echo += " AS ";
        echo += ConnectModeText(parts.Mode);
    }
    return echo;
}

bool IsIdentifierCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#';
}

// An Oracle identifier: a letter, then letters, digits, "_", "$" and "#"; or
// any text but a double quote and control characters between double quotes.
bool IsUserName(std::string_view name) {
    if (name.size() >= 3 && name.front() == '"' && name.back() == '"') {
        const std::string_view inner = name.substr(1, name.size() - 2);
        for (char c : inner) {
            if (c == '"' || static_cast<unsigned char>(c) < ' ') {
                return false;
            }
        }
        return inner.size() <= kMaxIdentifierLength;
    }
    if (name.empty() || name.size() > kMaxIdentifierLength ||
        !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return false;
    }
    for (char c : name) {
        if (!IsIdentifierCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Changes the password of UserName (the logon user when empty) to Password.
// The session's own password-change call is used when the old password is
// known: given by the handler, or the logon password for the logon user.
// Otherwise ALTER USER sets it, the user name checked and the password
// double-quoted; the statement text is cleared right after it ran.
void ChangeUserPassword(TVlOracleScript& script, std::string userName,
                        const std::string& oldPassword, const std::string& password) {
    TOracleSession& session = ScriptSession(script);
    if (password.empty()) {
        throw std::runtime_error("Новый пароль не задан"_cp);
    }
    if (userName.empty()) {
        userName = session.LogonUsername();
    }
    const bool ownUser = SameTextAscii(userName, session.LogonUsername());
    const std::string knownOldPassword =
        !oldPassword.empty() ? oldPassword : (ownUser ? session.LogonPassword() : std::string());
    if (!knownOldPassword.empty()) {
        try {
            session.ChangePassword(userName, knownOldPassword, password);
        } catch (const EOracleError&) {
            throw std::runtime_error("Ошибка изменения пароля пользователя "_cp + userName);
        }
        return;
    }
    if (!IsUserName(userName)) {
        throw std::runtime_error("Недопустимое имя пользователя: "_cp + userName);
    }
    if (password.find('"') != std::string::npos) {
        throw std::runtime_error("Пароль не может содержать двойную кавычку (\")"_cp);
    }
    TOracleQuery& statement = script.StatementQuery();
    statement.Close();
    statement.Clear();
    statement.SetSQL("ALTER USER " + userName + " IDENTIFIED BY \"" + password + "\"");
    try {
        statement.Execute();
    } catch (...) {
        statement.Clear();
        throw;
    }
    statement.Clear();
    if (ownUser) {
        session.SetLogonPassword(password);
    }
}

}  // namespace

namespace {

// The connect string of a CONNECT command: the words after the command word.
TConnectString ConnectStringOf(const TVlOracleCommand& command, std::string_view text) {
    const std::size_t start = WordStart(text, 2);
    const std::string_view connectString =
        start <= text.size() ? text.substr(start - 1) : std::string_view();
    try {
        return SplitConnectString(connectString);
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("Неизвестный режим подключения в команде "_cp +
                                 CommandWord(command, 1));
    }
}

}  // namespace

void ExecuteConnectCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    TConnectString parts = ConnectStringOf(command, command.Text);
    // Servers compare passwords case-sensitively: the password keeps the case
    // the user typed, the other parts are read from the upper-case text.
    parts.Password = ConnectStringOf(command, CommandTextAsWritten(command)).Password;
    const bool complete =
        !parts.Username.empty() && !parts.Password.empty() && !parts.Database.empty();
    if (!complete && !script.OnLogon) {
        // Nobody could ask for the missing parts: the session stays as it is.
        throw std::runtime_error(
            "Для подключения не хватает имени пользователя, пароля или базы данных"_cp);
    }
    TOracleSession& session = ScriptSession(script);
    session.SetLogon(parts);
    if (!complete) {
        // The front end asks for what is missing and logs on.
        script.OnLogon(session);
        return;
    }
    script.AddOutput(script.Invitation() + " ", clMaroon, {fsBold}, 10, false);
    script.AddOutput(MaskedConnectEcho(command, parts), clBlack, {fsBold}, 10, true);
    script.AddSmallBlankLine(clBlack);
    try {
        session.LogOn();
    } catch (const EOracleError& error) {
        script.AddLine(TrimRight(error.what()), clRed);
    }
}

void ExecuteDisconnectCommand(TVlOracleScript& script, TVlOracleCommand&, TCommandContext&) {
    ScriptSession(script).LogOff();
    script.AddLine("Отключение"_cp, clNavy);
}

void ExecutePasswordCommand(TVlOracleScript& script, TVlOracleCommand& command, TCommandContext&) {
    if (!script.OnChangePassword) {
        throw std::runtime_error("Новый пароль запросить не у кого: пароль не изменён"_cp);
    }
    std::string userName = CommandWord(command, 2);
    std::string oldPassword;
    std::string password;
    bool handled = false;
    try {
        script.OnChangePassword(script, userName, oldPassword, password, handled);
        if (handled) {
            script.AddLine("Пароль не изменён."_cp, clNavy);
            return;
        }
        ChangeUserPassword(script, userName, oldPassword, password);
        script.AddLine("Пароль изменён."_cp, clNavy);
    } catch (const std::exception& error) {
        script.AddLine(error.what(), clRed);
        script.AddLine("Пароль пользователя не изменён."_cp, clNavy);
    }
}

}  // namespace quillmark
