// How the script asks the user for a value (ACCEPT): the front end supplies
// it (the terminal of the command line, a dialog of the desktop program).
#pragma once

#include <optional>
#include <string>

namespace quillmark {

class TScriptInput {
public:
    virtual ~TScriptInput() = default;
    // Shows Prompt and returns the answer (Windows-1251); Hide asks without
    // echoing what is typed. None when the user cancels or cannot answer.
    virtual std::optional<std::string> Ask(const std::string& prompt, bool hide) = 0;
};

}  // namespace quillmark
