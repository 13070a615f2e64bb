/*
 * Splits SQL and PL/SQL source text into tokens, each with its offset, line, column, kind and
 * text, ending with one End token. Run skips blanks and comments, records where the next token
 * starts, and then ReadToken picks a reader from the first one or two characters. Each reader
 * moves the shared position forward through Advance, which also keeps the line count and line
 * start, so every reader must use it instead of bumping the position directly. Malformed strings
 * and identifiers throw OraErrorAt with the token's start position.
 */
#include "oracle/sandbox/SqlTokenizer.h"

#include "base/AsciiText.h"
#include "oracle/sandbox/SandboxErrors.h"

namespace quillmark::sandbox {

namespace {

// Applies to both plain words and double-quoted names; anything longer is rejected with error 972.
constexpr std::size_t kMaxIdentifierLength = 128;

// Bracket pairs close with their partner, and any other character closes with itself: q'[a]' and
// q'!a!' both read as a.
char ClosingDelimiter(char open) {
    switch (open) {
        case '[':
            return ']';
        case '(':
            return ')';
        case '{':
            return '}';
        case '<':
            return '>';
        default:
            return open;
    }
}

class TTokenizer {
public:
    explicit TTokenizer(std::string_view text) : text_(text) {}

    // The End token is always last, even for empty or comment-only text, and its Length is left at
    // the default.
    std::vector<TToken> Run() {
        std::vector<TToken> tokens;
        for (;;) {
            SkipBlanksAndComments();
            TToken token;
            token.Offset = static_cast<int>(pos_);
            token.Line = line_;
            // Columns are 1-based: the first character of a line is column 1.
            token.Column = static_cast<int>(pos_ - lineStart_) + 1;
            if (pos_ >= text_.size()) {
                token.Kind = TSqlTokenKind::End;
                tokens.push_back(std::move(token));
                return tokens;
            }
            ReadToken(token);
            token.Length = static_cast<int>(pos_) - token.Offset;
            tokens.push_back(std::move(token));
        }
    }

private:
    // Returns '\0' past the end, so lookahead checks never read outside the text.
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    void Advance() {
        // Every position change goes through here so the line and column given to later tokens
        // stay correct.
        if (text_[pos_] == '\n') {
            ++line_;
            lineStart_ = pos_ + 1;
        }
        ++pos_;
    }

    void SkipBlanksAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (ascii::IsBlank(c)) {
                Advance();
            } else if (c == '-' && At(pos_ + 1) == '-') {
                // The newline itself is left for the blank test above, which counts the line.
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    Advance();
                }
            } else if (c == '/' && At(pos_ + 1) == '*') {
                Advance();
                Advance();
                // An unterminated block comment consumes the rest of the text without an error.
                while (pos_ < text_.size() && !(text_[pos_] == '*' && At(pos_ + 1) == '/')) {
                    Advance();
                }
                if (pos_ < text_.size()) {
                    Advance();
                    Advance();
                }
            } else {
                return;
            }
        }
    }

    void ReadToken(TToken& token) {
        const char c = text_[pos_];
        const char next = At(pos_ + 1);
        // These prefix checks come before the word check, because q, n and nq would otherwise read
        // as words.
        if ((c == 'q' || c == 'Q') && next == '\'') {
            Advance();
            ReadQuotedLiteral(token);
        } else if ((c == 'n' || c == 'N') && next == '\'') {
            Advance();
            // N'...' reads exactly like an ordinary string; the prefix is dropped.
            ReadString(token);
        } else if ((c == 'n' || c == 'N') && (next == 'q' || next == 'Q') && At(pos_ + 2) == '\'') {
            Advance();
            Advance();
            ReadQuotedLiteral(token);
        } else if (IsSqlLetter(c)) {
            ReadWord(token);
        } else if (IsSqlDigit(c) || (c == '.' && IsSqlDigit(next))) {
            ReadNumber(token);
        } else if (c == '\'') {
            ReadString(token);
        } else if (c == '"') {
            ReadQuotedName(token);
        } else if (c == ':' && (IsSqlNameChar(next) || next == '"')) {
            ReadBind(token);
        } else {
            ReadSymbol(token);
        }
    }

    void ReadWord(TToken& token) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsSqlNameChar(text_[pos_])) {
            Advance();
        }
        token.Kind = TSqlTokenKind::Word;
        // The word keeps its written case; Name() gives the upper-case form.
        token.Text = std::string(text_.substr(start, pos_ - start));
        if (token.Text.size() > kMaxIdentifierLength) {
            throw OraErrorAt(972, "identifier is too long", token);
        }
    }

    void ReadNumber(TToken& token) {
        const std::size_t start = pos_;
        while (IsSqlDigit(At(pos_))) {
            Advance();
        }
        // "1..10" is a range in PL/SQL: the first dot belongs to no number.
        if (At(pos_) == '.' && At(pos_ + 1) != '.') {
            Advance();
            while (IsSqlDigit(At(pos_))) {
                Advance();
            }
        }
        // An exponent needs a digit after e, or a sign and a digit, so "1e" reads as Number "1"
        // followed by Word "e".
        if ((At(pos_) == 'e' || At(pos_) == 'E') &&
            (IsSqlDigit(At(pos_ + 1)) ||
             ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsSqlDigit(At(pos_ + 2))))) {
            Advance();
            Advance();
            while (IsSqlDigit(At(pos_))) {
                Advance();
            }
        }
        token.Kind = TSqlTokenKind::Number;
        token.Text = std::string(text_.substr(start, pos_ - start));
        // The binary float and double suffixes.
        const char suffix = At(pos_);
        // The suffix counts toward Length but stays out of Text: "2f" gives Text "2" and Length 2.
        if ((suffix == 'f' || suffix == 'F' || suffix == 'd' || suffix == 'D') &&
            !IsSqlNameChar(At(pos_ + 1))) {
            Advance();
        }
    }

    void ReadString(TToken& token) {
        Advance();  // the opening quote
        std::string value;
        for (;;) {
            if (pos_ >= text_.size()) {
                throw OraErrorAt(1756, "quoted string not properly terminated", token);
            }
            const char c = text_[pos_];
            Advance();
            if (c == '\'') {
                // A doubled quote stands for one quote and does not end the string: 'it''s' gives
                // it's.
                if (At(pos_) == '\'') {
                    value += '\'';
                    Advance();
                    continue;
                }
                break;
            }
            value += c;
        }
        token.Kind = TSqlTokenKind::String;
        token.Text = std::move(value);
    }

    // q'<delimiter>...<closing delimiter>'; the position is at the quote.
    void ReadQuotedLiteral(TToken& token) {
        Advance();  // the quote
        if (pos_ >= text_.size()) {
            throw OraErrorAt(1756, "quoted string not properly terminated", token);
        }
        const char closing = ClosingDelimiter(text_[pos_]);
        Advance();
        const std::size_t start = pos_;
        for (;;) {
            // The closing delimiter must be followed by a quote; there is no escape, so the
            // literal ends at its first delimiter-quote pair.
            if (pos_ + 1 >= text_.size()) {
                throw OraErrorAt(1756, "quoted string not properly terminated", token);
            }
            if (text_[pos_] == closing && text_[pos_ + 1] == '\'') {
                break;
            }
            Advance();
        }
        token.Kind = TSqlTokenKind::String;
        token.Text = std::string(text_.substr(start, pos_ - start));
        Advance();
        Advance();
    }

    // Takes the text between the quotes as written, with no case change and no doubled-quote
    // handling.
    void ReadQuotedName(TToken& token) {
        Advance();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            Advance();
        }
        if (pos_ >= text_.size()) {
            throw OraErrorAt(1740, "missing double quote in identifier", token);
        }
        token.Kind = TSqlTokenKind::QuotedName;
        token.Text = std::string(text_.substr(start, pos_ - start));
        Advance();
        // These checks run after the closing quote is consumed.
        if (token.Text.empty()) {
            throw OraErrorAt(1741, "illegal zero-length identifier", token);
        }
        if (token.Text.size() > kMaxIdentifierLength) {
            throw OraErrorAt(972, "identifier is too long", token);
        }
    }

    void ReadBind(TToken& token) {
        Advance();  // ":"
        token.Kind = TSqlTokenKind::Bind;
        if (At(pos_) == '"') {
            TToken quoted;
            // The scratch token is needed only for its text; its kind and position are discarded,
            // and the name keeps its written case.
            ReadQuotedName(quoted);
            token.Text = quoted.Text;
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsSqlNameChar(text_[pos_])) {
            Advance();
        }
        // Unquoted bind names are upper-cased, so :abc and :ABC are the same bind.
        token.Text = ascii::Upper(text_.substr(start, pos_ - start));
    }

    void ReadSymbol(TToken& token) {
        static constexpr std::string_view kTwoCharacterSymbols[] = {
            "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "..", "**", "<<", ">>"};
        token.Kind = TSqlTokenKind::Symbol;
        // Near the end substr gives a single character, which matches no entry and falls through
        // to the one-character symbol.
        const std::string_view two = text_.substr(pos_, 2);
        for (std::string_view symbol : kTwoCharacterSymbols) {
            if (two == symbol) {
                token.Text = std::string(symbol);
                Advance();
                Advance();
                return;
            }
        }
        token.Text = std::string(1, text_[pos_]);
        Advance();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t lineStart_ = 0;
};

}  // namespace

// Only words match, compared case-insensitively, so a quoted name or a string never matches a
// keyword.
bool TToken::Is(std::string_view keyword) const {
    return Kind == TSqlTokenKind::Word && ascii::SameText(Text, keyword);
}

std::string TToken::Name() const {
    // Words come back upper-cased; quoted names, strings and other kinds keep their text as
    // stored.
    return Kind == TSqlTokenKind::Word ? ascii::Upper(Text) : Text;
}

std::vector<TToken> Tokenize(std::string_view text) {
    return TTokenizer(text).Run();
}

void OffsetToLineColumn(std::string_view text, int offset, int& line, int& column) {
    line = 1;
    int lineStart = 0;
    // The scan stops at the text's end, but the column is still taken from the offset given, so an
    // offset past the end gives a column beyond the last line.
    const int end = std::min(offset, static_cast<int>(text.size()));
    for (int i = 0; i < end; ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

}  // namespace quillmark::sandbox
