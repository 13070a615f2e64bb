// The lines of a text read one by one where they lie, with the line breaks
// of SplitLines: CR LF, a lone LF and a lone CR each end a line, and a final
// line break adds no empty line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quillmark {

class TLineReader {
public:
    explicit TLineReader(std::string_view text)
        : text_(text), nextCr_(FindOrEnd('\r', 0)), nextLf_(FindOrEnd('\n', 0)) {}

    // Sets Line to the next line (a view into the text); false after the last.
    bool Next(std::string_view& line) {
        if (begin_ >= text_.size()) {
            return false;
        }
        // The next CR and the next LF are each looked for (memchr) only once
        // the lines have passed the last one found, so that a text whose
        // lines all end the same way is still read once.
        if (nextCr_ < begin_) {
            nextCr_ = FindOrEnd('\r', begin_);
        }
        if (nextLf_ < begin_) {
            nextLf_ = FindOrEnd('\n', begin_);
        }
        const std::size_t end = std::min(nextCr_, nextLf_);
        line = text_.substr(begin_, end - begin_);
        const bool crLf = end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() &&
                          text_[end + 1] == '\n';
        begin_ = end + (crLf ? 2 : 1);
        return true;
    }

private:
    // Position of the first C from Pos on; the size of the text when none.
    std::size_t FindOrEnd(char c, std::size_t pos) const {
        const std::size_t found = text_.find(c, pos);
        return found == std::string_view::npos ? text_.size() : found;
    }

    std::string_view text_;
    std::size_t begin_ = 0;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

}  // namespace quillmark
