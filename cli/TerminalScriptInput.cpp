#include "cli/TerminalScriptInput.h"

#include "base/Cp1251.h"

namespace quillmark::cli {

std::optional<std::string> TTerminalScriptInput::Ask(const std::string& prompt, bool hide) {
    if (!opened_) {
        terminal_ = TTerminalInput::Open();
        opened_ = true;
    }
    if (!terminal_) {
        return std::nullopt;
    }
    const std::optional<std::string> answer = terminal_->ReadLine(Cp1251ToUtf8(prompt), !hide);
    if (hide) {
        terminal_->Write("\n");
    }
    if (!answer) {
        return std::nullopt;
    }
    return Utf8ToCp1251(*answer);
}

}  // namespace quillmark::cli
