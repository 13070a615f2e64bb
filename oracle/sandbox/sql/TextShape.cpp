#include "oracle/sandbox/sql/TextShape.h"

#include <array>

#include "oracle/sandbox/sql/SqlTokenizer.h"

namespace quillmark::sandbox {

namespace {

// The marks that stand for the literals in a key.
constexpr char kNumberMark = '\x01';
constexpr char kStringMark = '\x02';

// Which bytes continue a name and which start no token of their own kind
// (blanks, commas, parentheses, operators): looked up once a character, as
// the reader passes every character of every INSERT of a script.
struct TCharTable {
    std::array<bool, 256> NameChar{};
    std::array<bool, 256> Other{};

    TCharTable() {
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            NameChar[static_cast<std::size_t>(i)] = IsSqlNameChar(c);
            Other[static_cast<std::size_t>(i)] = !IsSqlNameChar(c) && c != '\'' && c != '"' &&
                                                 c != ':' && c != '-' && c != '/' && c != '.' &&
                                                 c != kNumberMark && c != kStringMark;
        }
    }

    bool IsNameChar(char c) const { return NameChar[static_cast<unsigned char>(c)]; }
    bool IsOther(char c) const { return Other[static_cast<unsigned char>(c)]; }
};

const TCharTable kChars;

class TShapeReader {
public:
    TShapeReader(std::string_view text, TTextShape& shape) : text_(text), shape_(shape) {}

    bool Run() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Blanks, commas and parentheses first: they start no token.
            if (kChars.IsOther(c)) {
                CopyOthers();
                continue;
            }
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
        CopyTo(text_.size());
        return true;
    }

private:
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    // Passes the run of characters from here that start no token of their
    // own kind (blanks, commas, parentheses, operators).
    void CopyOthers() {
        ++pos_;
        while (pos_ < text_.size() && kChars.IsOther(text_[pos_])) {
            ++pos_;
        }
    }

    // The key is the text but for its literals: what lies before a literal
    // is copied in one piece when the literal is met.
    void CopyTo(std::size_t end) {
        shape_.Key.append(text_.substr(copied_, end - copied_));
        copied_ = end;
    }

    // The literal from Start to here becomes Mark in the key.
    void Replace(std::size_t start, char mark) {
        CopyTo(start);
        shape_.Key += mark;
        copied_ = pos_;
    }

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
        while (pos_ < text_.size() && kChars.IsNameChar(text_[pos_])) {
            ++pos_;
        }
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
        Replace(start, kNumberMark);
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
        const std::size_t start = pos_;
        pos_ = close + 1;
        Replace(start, kStringMark);
        return true;
    }

    bool CopyQuotedName() {
        const std::size_t close = text_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        pos_ = close + 1;
        return true;
    }

    bool CopyBind() {
        ++pos_;
        if (At(pos_) == '"') {
            return CopyQuotedName();
        }
        while (pos_ < text_.size() && kChars.IsNameChar(text_[pos_])) {
            ++pos_;
        }
        return true;
    }

    std::string_view text_;
    TTextShape& shape_;
    std::size_t pos_ = 0;
    // The text before Copied is in the key.
    std::size_t copied_ = 0;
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
