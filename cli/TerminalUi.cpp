#include "cli/TerminalUi.h"

#include <time.h>

#include <stdexcept>

#include "app/AppText.h"
#include "app/CriticalObjects.h"
#include "app/MainDM.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "cli/TerminalText.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"

namespace quillmark::cli {

namespace {

constexpr int kLogonAttempts = 6;
constexpr int kPasswordExpired = 28001;
// How long ProcessEvents waits for Ctrl+C before the compile is looked at again.
constexpr long kEventWaitNanoseconds = 20'000'000;

// Message texts of the core end in blanks and line breaks now and then.
std::string Trimmed(const std::string& text) {
    return std::string(TrimRight(text));
}

}  // namespace

TTerminalUi::TTerminalUi(const TTerminalUiOptions& options) : options_(options) {}

TTerminalUi::~TTerminalUi() {
    ClearStatusLine();
}

void TTerminalUi::ClearStatusLine() {
    if (statusShown_) {
        options_.Err << "\r\x1b[K";
        options_.Err.flush();
        statusShown_ = false;
    }
}

void TTerminalUi::KeepStatusLine() {
    if (statusShown_) {
        options_.Err << '\n';
        options_.Err.flush();
        statusShown_ = false;
    }
}

void TTerminalUi::ErrLine(const std::string& utf8) {
    ClearStatusLine();
    options_.Err << utf8 << '\n';
    options_.Err.flush();
}

void TTerminalUi::ShowError(const std::string& title, const std::string& text) {
    ErrLine(TerminalText(title) + ": " + TerminalText(Trimmed(text)));
}

void TTerminalUi::ShowMessage(const std::string& text) {
    ErrLine(TerminalText(Trimmed(text)));
}

TTerminalInput& TTerminalUi::Terminal() {
    options_.Err.flush();
    return *options_.Input;
}

std::optional<std::string> TTerminalUi::Ask(const std::string& prompt, bool echo) {
    std::optional<std::string> answer = Terminal().ReadLine(TerminalText(prompt), echo);
    if (answer) {
        *answer = Utf8ToCp1251(*answer);
    }
    return answer;
}

TWarningResult TTerminalUi::ConfirmCriticalObjects(const TCriticalObjectsFound& found) {
    ErrLine(TerminalText("Внимание !!!"_cp));
    ErrLine(TerminalText("При выполнении скрипта обнаружены следующие критичные объекты"_cp));
    const auto list = [this](const std::string& label, const std::vector<std::string>& names) {
        ErrLine(TerminalText(label));
        for (const std::string& name : names) {
            ErrLine("  " + TerminalText(name));
        }
    };
    if (found.ChangedChecked) {
        list("среди изменяемых:"_cp, found.Changed);
    }
    if (found.DependentChecked) {
        list("среди зависимых:"_cp, found.Dependent);
    }
    if (options_.AssumeYes) {
        ErrLine(TerminalText("Продолжить (--yes)"_cp));
        return TWarningResult::Continue;
    }
    if (options_.Input == nullptr) {
        ErrLine(
            TerminalText("Прервать: нет терминала для ответа; --yes продолжает без вопроса"_cp));
        return TWarningResult::Abort;
    }
    const std::optional<std::string> answer = Ask("1 — Продолжить, 2 — Прервать [2]: "_cp, true);
    if (!answer) {
        return TWarningResult::Closed;
    }
    return Trim(*answer) == "1" ? TWarningResult::Continue : TWarningResult::Abort;
}

void TTerminalUi::ReportLogonError(const std::string& message, bool errorsInBoxes) {
    if (errorsInBoxes || dm_ == nullptr) {
        ShowError("Ошибка"_cp, message);
        return;
    }
    TVlOracleScript& script = dm_->Script();
    script.AddLine("Ошибка:\r\n"_cp + Trimmed(message), clRed);
    script.AddSmallBlankLine(clRed);
}

std::optional<std::string> TTerminalUi::AskField(const std::string& label,
                                                 const std::string& current, bool secret) {
    std::string prompt = label;
    if (!current.empty()) {
        prompt += secret ? " [*****]" : " [" + current + "]";
    }
    std::optional<std::string> answer = Ask(prompt + ": ", !secret);
    if (answer && answer->empty()) {
        return current;
    }
    return answer;
}

int TTerminalUi::DatabaseLogon(TOracleSession& session, bool errorsInBoxes) {
    const auto notConnectedResult = [&session] { return session.Connected() ? 2 : 7; };
    if (options_.Input == nullptr) {
        ErrLine(TerminalText(
            "Подключение к базе данных: нет терминала, чтобы спросить имя пользователя, пароль и базу данных"_cp));
        return notConnectedResult();
    }
    for (int attempt = 0; attempt < kLogonAttempts; ++attempt) {
        ClearStatusLine();
        Terminal().Write(TerminalText("Подключение к базе данных (Ctrl+D — отмена)"_cp) + "\n");
        const std::optional<std::string> user =
            AskField("Имя пользователя"_cp, session.LogonUsername(), false);
        if (!user) {
            return notConnectedResult();
        }
        const std::optional<std::string> password =
            AskField("Пароль"_cp, session.LogonPassword(), true);
        if (!password) {
            return notConnectedResult();
        }
        const std::optional<std::string> database =
            AskField("База данных"_cp, session.LogonDatabase(), false);
        if (!database) {
            return notConnectedResult();
        }
        session.SetLogonUsername(*user);
        session.SetLogonPassword(*password);
        session.SetLogonDatabase(*database);
        try {
            session.LogOn();
            if (!session.LogonWarning().empty()) {
                ShowError("Внимание"_cp, session.LogonWarning());
            }
            return 1;
        } catch (const EOracleError& error) {
            ReportLogonError(error.what(), errorsInBoxes);
            if (error.ErrorCode() != kPasswordExpired) {
                continue;
            }
        }
        // The password has expired: a new one, then the logon again.
        std::string oldPassword;
        std::string newPassword;
        if (!ChangePasswordDialog(UpperCase1251(session.LogonUsername()), oldPassword, newPassword,
                                  false)) {
            if (dm_ != nullptr) {
                dm_->Script().AddLine("Пароль не изменён"_cp, clRed);
                dm_->Script().AddSmallBlankLine(clRed);
            }
            continue;
        }
        try {
            session.ChangePassword(newPassword);
            if (dm_ != nullptr) {
                dm_->Script().AddLine("Пароль изменён"_cp, clRed);
                dm_->Script().AddSmallBlankLine(clRed);
            }
            if (!session.Connected()) {
                session.LogOn();
            }
            return 1;
        } catch (const EOracleError& error) {
            ReportLogonError(error.what(), errorsInBoxes);
        }
    }
    return notConnectedResult();
}

bool TTerminalUi::ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                       std::string& password, bool ownPassword) {
    if (options_.Input == nullptr) {
        throw std::runtime_error(
            "Смена пароля пользователя: нет терминала, чтобы спросить новый пароль"_cp);
    }
    ClearStatusLine();
    Terminal().Write(
        TerminalText("Смена пароля пользователя "_cp + userName + " (Ctrl+D — отмена)"_cp) + "\n");
    for (;;) {
        std::string oldField;
        if (oldPassword == "*") {
            const std::optional<std::string> answer = Ask("Старый пароль: "_cp, false);
            if (!answer) {
                return false;
            }
            oldField = *answer;
        }
        const std::optional<std::string> fresh = Ask("Новый пароль: "_cp, false);
        if (!fresh) {
            return false;
        }
        const std::optional<std::string> repeated = Ask("Повторить пароль: "_cp, false);
        if (!repeated) {
            return false;
        }
        if (SameText1251(*fresh, *repeated)) {
            password = *fresh;
            oldPassword = ownPassword ? oldField : *fresh;
            return true;
        }
        Terminal().Write(TerminalText("Введённые пароли не совпадают"_cp) + "\n");
    }
}

void TTerminalUi::SetStatusText(const std::string& text) {
    if (!options_.StatusLine) {
        if (!text.empty()) {
            ErrLine(TerminalText(text));
        }
        return;
    }
    options_.Err << "\r\x1b[K" << TerminalText(text);
    options_.Err.flush();
    statusShown_ = !text.empty();
}

void TTerminalUi::SetWaitCursor(bool) {}

void TTerminalUi::ProcessEvents() {
    const timespec wait{0, kEventWaitNanoseconds};
    ::nanosleep(&wait, nullptr);
    if (compileInterrupt_ && TInterruptScope::Take() != 0 && dm_ != nullptr) {
        compileInterrupted_ = true;
        dm_->actCompileBreak();
    }
}

void TTerminalUi::Beep() {}

void TTerminalUi::ShowScriptPage() {}

void TTerminalUi::Changed(TMainView view) {
    if (view != TMainView::CompileActions || dm_ == nullptr) {
        return;
    }
    if (dm_->Compiling()) {
        compileInterrupt_.emplace();
    } else {
        compileInterrupt_.reset();
    }
}

}  // namespace quillmark::cli
