// The desktop program's arguments: a logon (USER/PASSWORD@DATABASE,
// USER@DATABASE or USER), a script file, or both in that order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillmark {

struct TProgramArguments {
    // Empty when none was given.
    std::string Logon;
    std::string ScriptFile;
};

// Arguments after the program's name. A single argument is a script file
// when IsFile says it names one, or when it ends with one of the Open
// dialog's extensions (".sql", ".pkg", ".trg", in any letter case); else it
// is the logon. Two: the logon, then the script file. More are ignored.
TProgramArguments SplitProgramArguments(const std::vector<std::string>& arguments,
                                        const std::function<bool(const std::string&)>& isFile);

}  // namespace quillmark
