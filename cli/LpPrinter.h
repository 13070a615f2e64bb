// SPOOL OUT on the command line: the spool file goes to the system's print
// spooler through its "lp" command.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "engine/TextFilePrinter.h"

namespace quillmark::cli {

// The first executable file named Program in the folders of Path (a PATH
// value, folders separated by ":"; an empty folder is the current one);
// empty when there is none.
std::string FindOnPath(const std::string& program, const std::string& path);

class TLpPrinter : public TTextFilePrinter {
public:
    // Problems are reported on Err; Path is the PATH to look for lp in.
    TLpPrinter(std::ostream& err, std::string path);

    // Hands the file to lp as its one argument after "--" (no shell is
    // involved, so no character of the name has a meaning of its own) and
    // waits for it; lp's own messages go to standard error. Without lp, with a
    // file that cannot be read, or when lp fails: "Ошибка печати текста." and
    // the reason on Err.
    void PrintTextFile(const std::string& fileName) override;

    // Called before the message, to clear a status line from the terminal.
    std::function<void()> BeforeMessage;

private:
    void Fail(const std::string& reason);

    std::ostream& err_;
    std::string path_;
};

}  // namespace quillmark::cli
