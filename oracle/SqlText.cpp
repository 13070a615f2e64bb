#include "oracle/SqlText.h"

#include <algorithm>

#include "base/AsciiText.h"

namespace quillmark {

namespace {

enum class TSpanKind { Code, Literal, Comment, Hint };

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#';
}

// End (one past) of what starts at Begin and closes with Closing; the text's
// end when it never closes.
std::size_t EndAfter(std::string_view text, std::size_t begin, std::string_view closing) {
    const std::size_t found = text.find(closing, begin);
    return found == std::string_view::npos ? text.size() : found + closing.size();
}

// Whether a q-quoted literal (q'X...X', also nq'...') starts at I.
bool StartsQuoteLiteral(std::string_view text, std::size_t i) {
    if (ascii::Upper(text[i]) != 'Q' || i + 2 >= text.size() || text[i + 1] != '\'') {
        return false;
    }
    if (i == 0 || !IsNameChar(text[i - 1])) {
        return true;
    }
    return ascii::Upper(text[i - 1]) == 'N' && (i == 1 || !IsNameChar(text[i - 2]));
}

std::size_t QuoteLiteralEnd(std::string_view text, std::size_t i) {
    const char open = text[i + 2];
    char close = open;
    switch (open) {
        case '[':
            close = ']';
            break;
        case '{':
            close = '}';
            break;
        case '(':
            close = ')';
            break;
        case '<':
            close = '>';
            break;
        default:
            break;
    }
    const char closing[] = {close, '\''};
    return EndAfter(text, i + 3, std::string_view(closing, 2));
}

// Calls OnSpan(kind, span) for the consecutive spans of the text, in order.
template <typename TOnSpan>
void ForEachSpan(std::string_view text, TOnSpan onSpan) {
    std::size_t codeBegin = 0;
    std::size_t i = 0;
    const auto emit = [&](TSpanKind kind, std::size_t end) {
        if (codeBegin < i) {
            onSpan(TSpanKind::Code, text.substr(codeBegin, i - codeBegin));
        }
        onSpan(kind, text.substr(i, end - i));
        i = end;
        codeBegin = end;
    };
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool hint = i + 2 < text.size() && text[i + 2] == '+';
        if (c == '-' && next == '-') {
            emit(hint ? TSpanKind::Hint : TSpanKind::Comment,
                 std::min(text.find_first_of("\r\n", i), text.size()));
        } else if (c == '/' && next == '*') {
            emit(hint ? TSpanKind::Hint : TSpanKind::Comment, EndAfter(text, i + 2, "*/"));
        } else if (c == '\'') {
            emit(TSpanKind::Literal, EndAfter(text, i + 1, "'"));
        } else if (c == '"') {
            emit(TSpanKind::Literal, EndAfter(text, i + 1, "\""));
        } else if (StartsQuoteLiteral(text, i)) {
            emit(TSpanKind::Literal, QuoteLiteralEnd(text, i));
        } else {
            ++i;
        }
    }
    if (codeBegin < text.size()) {
        onSpan(TSpanKind::Code, text.substr(codeBegin));
    }
}

// Calls OnName(name, begin, end) for every bind reference of a code span,
// Begin being the position of its ":" and End one past its name.
template <typename TOnName>
void ForEachBindReference(std::string_view code, TOnName onName) {
    std::size_t i = 0;
    while (i < code.size()) {
        if (code[i] != ':') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        if (end < code.size() && code[end] == ':') {
            while (end < code.size() && code[end] == ':') {
                ++end;
            }
            i = end;
            continue;
        }
        while (end < code.size() && IsNameChar(code[end])) {
            ++end;
        }
        if (end > i + 1) {
            onName(code.substr(i + 1, end - i - 1), i, end);
        }
        i = end;
    }
}

}  // namespace

std::string RemoveComments(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    ForEachSpan(text, [&](TSpanKind kind, std::string_view span) {
        if (kind != TSpanKind::Comment) {
            result += span;
            return;
        }
        if (span.starts_with("--")) {
            return;
        }
        std::size_t breaks = 0;
        for (char c : span) {
            if (c == '\r' || c == '\n') {
                result += c;
                ++breaks;
            }
        }
        if (breaks == 0) {
            result += ' ';
        }
    });
    return result;
}

std::vector<std::string> BindVariableNames(std::string_view text) {
    std::vector<std::string> names;
    if (text.find(':') == std::string_view::npos) {
        return names;  // every placeholder starts with a colon
    }
    ForEachSpan(text, [&](TSpanKind kind, std::string_view span) {
        if (kind != TSpanKind::Code) {
            return;
        }
        ForEachBindReference(span, [&](std::string_view name, std::size_t, std::size_t) {
            std::string upper = ascii::Upper(name);
            if (std::find(names.begin(), names.end(), upper) == names.end()) {
                names.push_back(std::move(upper));
            }
        });
    });
    return names;
}

std::string PasteSubstitutions(std::string_view text,
                               const std::vector<TSubstitution>& substitutions) {
    if (substitutions.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    ForEachSpan(text, [&](TSpanKind kind, std::string_view span) {
        if (kind != TSpanKind::Code) {
            result += span;
            return;
        }
        std::size_t copied = 0;
        ForEachBindReference(span, [&](std::string_view name, std::size_t begin, std::size_t end) {
            const auto found = std::find_if(substitutions.begin(), substitutions.end(),
                                            [&](const TSubstitution& substitution) {
                                                return ascii::SameText(substitution.Name, name);
                                            });
            if (found == substitutions.end()) {
                return;
            }
            result += span.substr(copied, begin - copied);
            result += found->Value;
            copied = end;
        });
        result += span.substr(copied);
    });
    return result;
}

}  // namespace quillmark
