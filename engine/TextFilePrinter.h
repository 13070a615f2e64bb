// Printing a text file on paper, for SPOOL OUT. The engine knows no printer;
// the front end supplies one through this interface.
#pragma once

#include <string>

namespace quillmark {

class TTextFilePrinter {
public:
    virtual ~TTextFilePrinter() = default;

    // Prints the file FileName (Windows-1251) line by line in a fixed-width
    // font. A printer that cannot print tells the user itself ("Ошибка печати
    // текста.") and returns; nothing of it goes into the script output.
    virtual void PrintTextFile(const std::string& fileName) = 0;
};

}  // namespace quillmark
