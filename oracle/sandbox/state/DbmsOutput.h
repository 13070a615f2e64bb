// The DBMS_OUTPUT buffer of a session: ENABLE with a size, lines written by
// PL/SQL, GET_LINE. Nothing is kept while it is disabled. As in Oracle, the
// lines a reader left in the buffer are dropped when writing starts again.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace quillmark::sandbox {

class TDbmsOutput {
public:
    // ENABLE(buffer_size); a size below 2000 counts as 2000, as in Oracle;
    // a size of 0 or less means unlimited.
    void Enable(int bufferSize);
    void Disable();
    bool Enabled() const { return enabled_; }

    // PUT and PUT_LINE. Raises ORU-10027 (as ORA-20000) when the buffer is full.
    void Put(const std::string& text);
    void PutLine(const std::string& text);
    void NewLine();

    // GET_LINE (and GET_LINES line by line): the next complete line, or nothing.
    std::optional<std::string> GetLine();

private:
    bool enabled_ = false;
    long limit_ = 20000;
    long used_ = 0;
    std::string pending_;
    std::deque<std::string> lines_;
    // GET_LINE was called since the last write.
    bool read_ = false;

    void DropUnread();
};

}  // namespace quillmark::sandbox
