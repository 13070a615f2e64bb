#include "cli/TerminalUi.h"

#include <time.h>

#include <stdexcept>

#include "app/CriticalObjects.h"
#include "app/MainDM.h"
#include "base/Cp1251.h"
#include "base/VlStrUtils.h"
#include "cli/TerminalText.h"
#include "oracle/OracleSession.h"

namespace quillmark::cli {

namespace {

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
    if (options_.Input == nullptr) {
        ErrLine(TerminalText(
            "Подключение к базе данных: нет терминала, чтобы спросить имя пользователя, пароль и базу данных"_cp));
        return session.Connected() ? kLogonCancelled : kLogonFailed;
    }
    return DatabaseLogonLoop(session, errorsInBoxes, *this,
                             dm_ != nullptr ? &dm_->Script() : nullptr);
}

bool TTerminalUi::ShowLogonDialog(TLogonFields& fields, TLogonFocus) {
    ClearStatusLine();
    Terminal().Write(TerminalText("Подключение к базе данных (Ctrl+D — отмена)"_cp) + "\n");
    const std::optional<std::string> user = AskField("Имя пользователя"_cp, fields.UserName, false);
    if (!user) {
        return false;
    }
    const std::optional<std::string> password = AskField("Пароль"_cp, fields.Password, true);
    if (!password) {
        return false;
    }
    const std::optional<std::string> database = AskField("База данных"_cp, fields.Database, false);
    if (!database) {
        return false;
    }
    fields.UserName = *user;
    fields.Password = *password;
    fields.Database = *database;
    return true;
}

void TTerminalUi::ShowLogonBox(const std::string& title, const std::string& text) {
    ShowError(title, text);
}

bool TTerminalUi::ChangePasswordDialog(const std::string& userName, std::string& oldPassword,
                                       std::string& password, bool ownPassword) {
    if (options_.Input == nullptr) {
        throw std::runtime_error(
            "Смена пароля пользователя: нет терминала, чтобы спросить новый пароль"_cp);
    }
    return RunChangePasswordDialog(*this, userName, oldPassword, password, ownPassword);
}

bool TTerminalUi::ShowPasswordDialog(const std::string& caption, bool askOld,
                                     TPasswordFields& fields) {
    ClearStatusLine();
    Terminal().Write(TerminalText(caption + " (Ctrl+D — отмена)"_cp) + "\n");
    TPasswordFields typed;
    if (askOld) {
        const std::optional<std::string> answer = Ask("Старый пароль: "_cp, false);
        if (!answer) {
            return false;
        }
        typed.OldPassword = *answer;
    }
    const std::optional<std::string> fresh = Ask("Новый пароль: "_cp, false);
    if (!fresh) {
        return false;
    }
    const std::optional<std::string> repeated = Ask("Повторить пароль: "_cp, false);
    if (!repeated) {
        return false;
    }
    typed.NewPassword = *fresh;
    typed.RepeatPassword = *repeated;
    fields = std::move(typed);
    return true;
}

void TTerminalUi::ShowPasswordMismatch(const std::string&, const std::string& text) {
    Terminal().Write(TerminalText(text) + "\n");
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
