// The spool file: a copy of every printed piece of script output.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

// A spool file that could not be opened, created or written. The message
// (Windows-1251) names the file and the cause.
class TSpoolFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one piece of output to the file FileName (Windows-1251), creating
// the file when it is missing: Text as it is, then CR LF when NewLine is true
// and the file is not empty after Text. The file is opened (shared) and closed
// for each piece. A piece is written whole or not at all: a failed write cuts
// the file back to its length before the piece and throws TSpoolFileError.
void AppendToSpoolFile(const std::string& fileName, std::string_view text, bool newLine);

}  // namespace quillmark
