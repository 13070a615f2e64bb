#include "engine/SecretMask.h"

namespace quillmark {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

class TPasswordMasker {
public:
    // Limit: the result is cut to that many characters, and the text read
    // no further than they need.
    explicit TPasswordMasker(std::string_view text, std::size_t limit = std::string_view::npos)
        : text_(text), limit_(limit) {}

    std::string MaskIdentifiedBy() {
        for (std::size_t at = 0; at < text_.size();) {
            // What comes before At is masked for good: a mask starts at At
            // or after it.
            if (masked_.size() + (at - copied_) >= limit_) {
                break;
            }
            if (SkipQuoted(at)) {
                continue;
            }
            std::size_t after = at;
            if (!WordAt(after, "IDENTIFIED")) {
                at = NextWord(at);
                continue;
            }
            SkipBlanks(after);
            if (!WordAt(after, "BY")) {
                at = after;
                continue;
            }
            SkipBlanks(after);
            if (std::size_t values = after; WordAt(values, "VALUES")) {
                after = values;
                SkipBlanks(after);
            }
            after = MaskValueAt(after, ";,)");
            // GRANT ... TO A, B IDENTIFIED BY PA, PB: one password a user.
            for (;;) {
                std::size_t next = after;
                SkipBlanks(next);
                if (next >= text_.size() || text_[next] != ',') {
                    break;
                }
                ++next;
                SkipBlanks(next);
                after = MaskValueAt(next, ";,)");
            }
            std::size_t replace = after;
            SkipBlanks(replace);
            if (WordAt(replace, "REPLACE")) {
                SkipBlanks(replace);
                after = MaskValueAt(replace, ";,)");
            }
            at = after;
        }
        return Result();
    }

    std::string MaskConnect() {
        std::size_t at = 0;
        SkipBlanks(at);
        at = NextWord(at);  // CONN or CONNECT
        const std::size_t userBegin = at;
        while (at < text_.size() && text_[at] != '/' && text_[at] != '@') {
            if (!SkipQuoted(at)) {
                ++at;
            }
        }
        if (at >= text_.size() || text_[at] != '/') {
            return Result();
        }
        bool named = false;
        for (std::size_t i = userBegin; i < at; ++i) {
            named = named || !IsBlank(text_[i]);
        }
        ++at;
        SkipBlanks(at);
        std::size_t mode = at;
        if (!named || (WordAt(mode, "AS") && mode < text_.size() && IsBlank(text_[mode]))) {
            return Result();  // "/ AS SYSDBA", or "USER/ AS SYSDBA" without a password
        }
        MaskValueAt(at, ";,)@");
        return Result();
    }

private:
    // Whether a quoted text starts at At; moves At past it.
    bool SkipQuoted(std::size_t& at) const {
        const char quote = text_[at];
        if (quote != '\'' && quote != '"') {
            return false;
        }
        const std::size_t close = text_.find(quote, at + 1);
        at = close == std::string_view::npos ? text_.size() : close + 1;
        return true;
    }

    void SkipBlanks(std::size_t& at) const {
        while (at < text_.size() && IsBlank(text_[at])) {
            ++at;
        }
    }

    // The position after the word (or the single character) at At.
    std::size_t NextWord(std::size_t at) const {
        if (at < text_.size() && !IsWordChar(text_[at])) {
            return at + 1;
        }
        while (at < text_.size() && IsWordChar(text_[at])) {
            ++at;
        }
        return at;
    }

    // Whether the whole word Word (upper case) stands at At; moves At past it.
    bool WordAt(std::size_t& at, std::string_view word) const {
        if (at > 0 && IsWordChar(text_[at - 1])) {
            return false;
        }
        if (text_.size() - at < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (Upper(text_[at + i]) != word[i]) {
                return false;
            }
        }
        const std::size_t end = at + word.size();
        if (end < text_.size() && IsWordChar(text_[end])) {
            return false;
        }
        at = end;
        return true;
    }

    // Masks the value at At (quoted, or up to a blank or one of Stops);
    // the position after it.
    std::size_t MaskValueAt(std::size_t at, std::string_view stops) {
        std::size_t end = at;
        if (!SkipQuoted(end)) {
            while (end < text_.size() && !IsBlank(text_[end]) &&
                   stops.find(text_[end]) == std::string_view::npos) {
                ++end;
            }
        }
        if (end > at) {
            masked_.append(text_.substr(copied_, at - copied_));
            masked_.append(kPasswordMask);
            copied_ = end;
        }
        return end;
    }

    std::string Result() {
        if (masked_.size() < limit_) {
            masked_.append(text_.substr(copied_, limit_ - masked_.size()));
        }
        copied_ = text_.size();
        if (masked_.size() > limit_) {
            masked_.resize(limit_);
        }
        return std::move(masked_);
    }

    std::string_view text_;
    std::size_t limit_;
    std::string masked_;
    std::size_t copied_ = 0;
};

}  // namespace

std::string MaskPasswords(std::string_view text, bool connect) {
    return connect ? TPasswordMasker(text).MaskConnect() : TPasswordMasker(text).MaskIdentifiedBy();
}

std::string MaskPasswordsPrefix(std::string_view text, bool connect, std::size_t length) {
    TPasswordMasker masker(text, length);
    return connect ? masker.MaskConnect() : masker.MaskIdentifiedBy();
}

}  // namespace quillmark
