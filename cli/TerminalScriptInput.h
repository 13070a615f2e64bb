// ACCEPT on the command line: the question goes to the controlling terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/TerminalInput.h"
#include "engine/ScriptInput.h"

namespace quillmark::cli {

class TTerminalScriptInput : public TScriptInput {
public:
    // Without a terminal (a pipe, a service) there is nobody to ask: None.
    std::optional<std::string> Ask(const std::string& prompt, bool hide) override;

private:
    std::unique_ptr<TTerminalInput> terminal_;
    bool opened_ = false;
};

}  // namespace quillmark::cli
