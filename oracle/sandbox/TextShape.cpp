#include "oracle/sandbox/TextShape.h"

#include "oracle/sandbox/SqlTokenizer.h"

namespace quillmark::sandbox {

namespace {

// The marks that stand for the literals in a key.
constexpr char kNumberMark = '\x01';
constexpr char kStringMark = '\x02';

class TShapeReader {
public:
    TShapeReader(std::string_view text, TTextShape& shape) : text_(text), shape_(shape) {}

    bool Run() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            const char next = At(pos_ + 1);
            bool read = true;
            if (c == kNumberMark || c == kStringMark) {
                read = false;
            } else if (IsSqlLetter(c)) {
                read = ReadWord();
            } else if (IsSqlDigit(c) || (c == '.' && IsSqlDigit(next))) {
                read = ReadNumber();
            } else if (c == '\'') {
                read = ReadString();
            } else if (c == '"') {
                read = CopyQuotedName();
            } else if (c == ':' && (IsSqlNameChar(next) || next == '"')) {
                read = CopyBind();
            } else if ((c == '-' && next == '-') || (c == '/' && next == '*') ||
                       (c == '.' && next == '.')) {
                read = false;
            } else {
                CopyOthers();
            }
            if (!read) {
                return false;
            }
        }
        return true;
    }

private:
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    // Copies the run of characters from here that start no token of their
    // own kind (blanks, commas, parentheses, operators).
    void CopyOthers() {
        const std::size_t start = pos_;
        ++pos_;
        while (pos_ < text_.size() && IsOther(text_[pos_])) {
            ++pos_;
        }
        CopyFrom(start);
    }

    static bool IsOther(char c) {
        return !IsSqlNameChar(c) && c != '\'' && c != '"' && c != ':' && c != '-' && c != '/' &&
               c != '.' && c != kNumberMark && c != kStringMark;
    }

    void CopyFrom(std::size_t start) { shape_.Key.append(text_.substr(start, pos_ - start)); }

    bool ReadWord() {
        const char c = text_[pos_];
        const char next = At(pos_ + 1);
        const bool national = c == 'n' || c == 'N';
        // q'...', N'...' and Nq'...' are literals of other forms.
        if ((national || c == 'q' || c == 'Q') && next == '\'') {
            return false;
        }
        if (national && (next == 'q' || next == 'Q') && At(pos_ + 2) == '\'') {
            return false;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsSqlNameChar(text_[pos_])) {
            ++pos_;
        }
        CopyFrom(start);
        return true;
    }

    bool ReadNumber() {
        const std::size_t start = pos_;
        SkipDigits();
        if (At(pos_) == '.' && At(pos_ + 1) != '.') {
            ++pos_;
            SkipDigits();
        }
        if ((At(pos_) == 'e' || At(pos_) == 'E') &&
            (IsSqlDigit(At(pos_ + 1)) ||
             ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsSqlDigit(At(pos_ + 2))))) {
            pos_ += 2;
            SkipDigits();
        }
        // A suffix (1.5f), a name or another dot right after the number.
        if (pos_ < text_.size() && (IsSqlNameChar(text_[pos_]) || text_[pos_] == '.')) {
            return false;
        }
        shape_.Literals.push_back(text_.substr(start, pos_ - start));
        shape_.Key += kNumberMark;
        return true;
    }

    void SkipDigits() {
        while (IsSqlDigit(At(pos_))) {
            ++pos_;
        }
    }

    bool ReadString() {
        const std::size_t close = text_.find('\'', pos_ + 1);
        // Unterminated, or with a doubled quote inside.
        if (close == std::string_view::npos || At(close + 1) == '\'') {
            return false;
        }
        shape_.Literals.push_back(text_.substr(pos_ + 1, close - pos_ - 1));
        shape_.Key += kStringMark;
        pos_ = close + 1;
        return true;
    }

    bool CopyQuotedName() {
        const std::size_t close = text_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        const std::size_t start = pos_;
        pos_ = close + 1;
        CopyFrom(start);
        return true;
    }

    bool CopyBind() {
        shape_.Key += ':';
        ++pos_;
        if (At(pos_) == '"') {
            return CopyQuotedName();
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsSqlNameChar(text_[pos_])) {
            ++pos_;
        }
        CopyFrom(start);
        return true;
    }

    std::string_view text_;
    TTextShape& shape_;
    std::size_t pos_ = 0;
};

}  // namespace

bool ReadTextShape(std::string_view text, std::string_view schema, TTextShape& shape) {
    shape.Key.clear();
    shape.Key.reserve(schema.size() + 1 + text.size());
    shape.Literals.clear();
    shape.Literals.reserve(8);
    shape.Key.append(schema);
    shape.Key += '\x1F';
    return TShapeReader(text, shape).Run();
}

}  // namespace quillmark::sandbox
