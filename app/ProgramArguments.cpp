#include "app/ProgramArguments.h"

#include "base/AsciiText.h"

namespace quillmark {

namespace {

bool HasScriptExtension(const std::string& argument) {
    const std::string upper = UpperCaseAscii(argument);
    for (const char* extension : {".SQL", ".PKG", ".TRG"}) {
        if (upper.size() > 4 && upper.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TProgramArguments SplitProgramArguments(const std::vector<std::string>& arguments,
                                        const std::function<bool(const std::string&)>& isFile) {
    TProgramArguments split;
    if (arguments.size() == 1) {
        const std::string& only = arguments.front();
        if (isFile(only) || HasScriptExtension(only)) {
            split.ScriptFile = only;
        } else {
            split.Logon = only;
        }
    } else if (arguments.size() >= 2) {
        split.Logon = arguments[0];
        split.ScriptFile = arguments[1];
    }
    return split;
}

}  // namespace quillmark
