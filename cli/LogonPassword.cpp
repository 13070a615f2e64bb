#include "cli/LogonPassword.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "base/Cp1251.h"
#include "cli/CliError.h"

namespace quillmark::cli {

void CompletePassword(TConnectString& logon, const char* environment, TTerminalInput* terminal) {
    if (logon.Username.empty() || !logon.Password.empty()) {
        return;
    }
    if (environment != nullptr) {
        logon.Password = Utf8ToCp1251(environment);
        return;
    }
    if (terminal == nullptr) {
        throw TCliError(std::string("в --connect нет пароля, а терминала, чтобы его спросить, нет: "
                                    "задайте пароль в переменной окружения ") +
                        kPasswordVariable);
    }
    std::string prompt = "Пароль " + Cp1251ToUtf8(logon.Username);
    if (!logon.Database.empty()) {
        prompt += "@" + Cp1251ToUtf8(logon.Database);
    }
    const std::optional<std::string> typed = terminal->ReadLine(prompt + ": ", false);
    terminal->Write("\n");
    if (!typed) {
        throw TCliError("пароль не введён");
    }
    logon.Password = Utf8ToCp1251(*typed);
}

void CompletePasswordFromEnvironment(TConnectString& logon, TTerminalInput* terminal) {
    CompletePassword(logon, std::getenv(kPasswordVariable), terminal);
    ::unsetenv(kPasswordVariable);
}

}  // namespace quillmark::cli
