#include "oracle/sandbox/plsql/PlSqlLexer.h"

#include <array>
#include <string_view>

#include "base/AsciiText.h"
#include "base/Cp1251Case.h"

namespace quillmark::sandbox::plsql {

namespace {

// Oracle's longest identifier, in bytes.
constexpr std::size_t kMaxIdentifierLength = 128;

constexpr std::array<std::string_view, 13> kTwoCharSymbols = {
    ":=", "=>", "..", "**", "||", "<>", "!=", "~=", "^=", "<=", ">=", "<<", ">>"};

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char ClosingQuoteDelimiter(char open) {
    switch (open) {
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        case '(':
            return ')';
        default:
            return open;
    }
}

std::string TooLong(const std::string& name) {
    return "PLS-00114: identifier '" + name + "' too long";
}

}  // namespace

bool IsNameStart(char c) {
    return IsLetter1251(c);
}

bool IsNamePart(char c) {
    return IsNameStart(c) || IsDigit(c) || c == '_' || c == '$' || c == '#';
}

TPlSqlLexer::TPlSqlLexer(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (i > 0) {
            text_ += '\n';
        }
        text_.append(line);
    }
}

char TPlSqlLexer::Peek(std::size_t ahead) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
}

void TPlSqlLexer::Advance() {
    if (at_ >= text_.size()) {
        return;
    }
    if (text_[at_] == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    ++at_;
}

void TPlSqlLexer::SetError(const std::string& text, TSourcePos pos) {
    if (lexicalError_.empty()) {
        lexicalError_ = text;
        lexicalErrorPos_ = pos;
    }
}

void TPlSqlLexer::SkipBlanksAndComments() {
    while (at_ < text_.size()) {
        const char c = Peek();
        if (static_cast<unsigned char>(c) <= ' ') {
            Advance();
        } else if (c == '-' && Peek(1) == '-') {
            while (at_ < text_.size() && Peek() != '\n') {
                Advance();
            }
        } else if (c == '/' && Peek(1) == '*') {
            const TSourcePos start{line_, column_};
            Advance();
            Advance();
            while (at_ < text_.size() && !(Peek() == '*' && Peek(1) == '/')) {
                Advance();
            }
            if (at_ >= text_.size()) {
                stopped_ = true;
                stopPos_ = start;
                return;
            }
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

std::vector<TPlSqlToken> TPlSqlLexer::Tokenize() {
    std::vector<TPlSqlToken> tokens;
    TSourcePos lastEnd{1, 1};
    while (true) {
        SkipBlanksAndComments();
        if (stopped_ || at_ >= text_.size()) {
            break;
        }
        TPlSqlToken token;
        token.Pos = {line_, column_};
        const std::size_t start = at_;
        if (!ReadToken(token)) {
            break;
        }
        token.Text = text_.substr(start, at_ - start);
        // The last character read: the column before the current one, on the
        // line where reading stopped (tokens never end on a line break).
        token.EndPos = {line_, column_ - 1};
        lastEnd = token.EndPos;
        tokens.push_back(std::move(token));
    }
    TPlSqlToken end;
    end.Kind = TTokenKind::EndOfFile;
    end.Text = "end-of-file";
    end.Value = "end-of-file";
    end.Pos = stopped_ ? stopPos_ : lastEnd;
    end.EndPos = end.Pos;
    tokens.push_back(std::move(end));
    return tokens;
}

bool TPlSqlLexer::ReadToken(TPlSqlToken& token) {
    const char c = Peek();
    const char next = Peek(1);
    if ((c == 'n' || c == 'N') && next == '\'') {
        return ReadString(token, 1, false);
    }
    if ((c == 'q' || c == 'Q') && next == '\'') {
        return ReadString(token, 1, true);
    }
    if ((c == 'n' || c == 'N') && (next == 'q' || next == 'Q') && Peek(2) == '\'') {
        return ReadString(token, 2, true);
    }
    if (IsNameStart(c)) {
        ReadWord(token);
        return true;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        ReadNumber(token);
        return true;
    }
    if (c == '\'') {
        return ReadString(token, 0, false);
    }
    if (c == '"') {
        return ReadQuotedIdentifier(token);
    }
    if (c == ':' && next != '=' && (IsNamePart(next) || next == '"')) {
        const TSourcePos pos = token.Pos;
        Advance();
        if (Peek() == '"') {
            if (!ReadQuotedIdentifier(token)) {
                return false;
            }
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && IsNamePart(Peek())) {
                Advance();
            }
            token.Value = ascii::Upper(text_.substr(start, at_ - start));
        }
        token.Kind = TTokenKind::BindVariable;
        token.Pos = pos;
        return true;
    }
    if (c == '$' && next == '$' && IsNameStart(Peek(2))) {
        Advance();
        Advance();
        const std::size_t start = at_;
        while (at_ < text_.size() && IsNamePart(Peek())) {
            Advance();
        }
        token.Kind = TTokenKind::Inquiry;
        token.Value = ascii::Upper(text_.substr(start, at_ - start));
        return true;
    }
    if (c == '$' && IsAsciiLetter(next)) {
        std::size_t length = 1;
        while (at_ + length < text_.size() && IsNamePart(text_[at_ + length])) {
            ++length;
        }
        const std::string word = ascii::Upper(text_.substr(at_ + 1, length - 1));
        if (word == "IF" || word == "THEN" || word == "ELSIF" || word == "ELSE" || word == "END" ||
            word == "ERROR") {
            for (std::size_t i = 0; i < length; ++i) {
                Advance();
            }
            token.Kind = TTokenKind::Directive;
            token.Value = word;
            return true;
        }
    }
    token.Kind = TTokenKind::Symbol;
    const std::string_view two = std::string_view(text_).substr(at_, 2);
    for (std::string_view symbol : kTwoCharSymbols) {
        if (two == symbol) {
            Advance();
            Advance();
            token.Value = std::string(symbol);
            return true;
        }
    }
    token.Value = std::string(1, c);
    Advance();
    return true;
}

void TPlSqlLexer::ReadWord(TPlSqlToken& token) {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsNamePart(Peek())) {
        Advance();
    }
    token.Kind = TTokenKind::Word;
    token.Value = ascii::Upper(text_.substr(start, at_ - start));
    if (token.Value.size() > kMaxIdentifierLength) {
        SetError(TooLong(token.Value), token.Pos);
    }
}

bool TPlSqlLexer::ReadQuotedIdentifier(TPlSqlToken& token) {
    const TSourcePos pos{line_, column_};
    Advance();
    const std::size_t start = at_;
    while (at_ < text_.size() && Peek() != '"' && Peek() != '\n') {
        Advance();
    }
    if (Peek() != '"') {
        SetError("PLS-00112: end-of-line in quoted identifier", pos);
        stopped_ = true;
        stopPos_ = pos;
        return false;
    }
    token.Kind = TTokenKind::QuotedIdentifier;
    token.Value = text_.substr(start, at_ - start);
    Advance();
    if (token.Value.size() > kMaxIdentifierLength) {
        SetError(TooLong(token.Value), pos);
    }
    return true;
}

void TPlSqlLexer::ReadNumber(TPlSqlToken& token) {
    const std::size_t start = at_;
    while (IsDigit(Peek())) {
        Advance();
    }
    // "1..10" is a range: the first "." belongs to "..", not to the number.
    if (Peek() == '.' && Peek(1) != '.') {
        Advance();
        while (IsDigit(Peek())) {
            Advance();
        }
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        Advance();
        Advance();
        while (IsDigit(Peek())) {
            Advance();
        }
    }
    if ((Peek() == 'f' || Peek() == 'F' || Peek() == 'd' || Peek() == 'D') &&
        !IsNamePart(Peek(1))) {
        Advance();
    }
    token.Kind = TTokenKind::Number;
    token.Value = text_.substr(start, at_ - start);
}

bool TPlSqlLexer::ReadString(TPlSqlToken& token, std::size_t prefixLength, bool alternative) {
    const TSourcePos pos{line_, column_};
    for (std::size_t i = 0; i < prefixLength; ++i) {
        Advance();
    }
    Advance();  // the opening quote
    token.Kind = TTokenKind::String;
    if (alternative) {
        const char open = Peek();
        if (at_ >= text_.size() || static_cast<unsigned char>(open) <= ' ') {
            stopped_ = true;
            stopPos_ = pos;
            return false;
        }
        const char close = ClosingQuoteDelimiter(open);
        Advance();
        const std::size_t start = at_;
        while (at_ < text_.size() && !(Peek() == close && Peek(1) == '\'')) {
            Advance();
        }
        if (at_ >= text_.size()) {
            stopped_ = true;
            stopPos_ = pos;
            return false;
        }
        token.Value = text_.substr(start, at_ - start);
        Advance();
        Advance();
        return true;
    }
    std::string value;
    while (true) {
        if (at_ >= text_.size()) {
            stopped_ = true;
            stopPos_ = pos;
            return false;
        }
        if (Peek() == '\'') {
            if (Peek(1) == '\'') {
                value += '\'';
                Advance();
                Advance();
                continue;
            }
            Advance();
            break;
        }
        value += Peek();
        Advance();
    }
    token.Value = std::move(value);
    return true;
}

}  // namespace quillmark::sandbox::plsql
