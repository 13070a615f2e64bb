// Text functions: SUBSTR, INSTR, LPAD, TRIM, REPLACE, ... and REGEXP_*.
#include "oracle/sandbox/SqlFunctionCall.h"

#include <algorithm>
#include <regex>

#include "base/AsciiText.h"

namespace quillmark::sandbox::functions {

namespace {

// ---- Text helpers ----

char UpperChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    if (byte >= 0xE0) {
        return static_cast<char>(byte - 0x20);
    }
    if (byte == 0xB8) {
        return static_cast<char>(0xA8);
    }
    return c;
}

char LowerChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    if (byte >= 0xC0 && byte <= 0xDF) {
        return static_cast<char>(byte + 0x20);
    }
    if (byte == 0xA8) {
        return static_cast<char>(0xB8);
    }
    return c;
}

bool IsAlnumChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

// Oracle's position arguments: 0 counts as 1, a negative one from the end.
std::optional<std::size_t> StartIndex(int64_t position, std::size_t length) {
    if (position == 0) {
        position = 1;
    }
    if (position < 0) {
        position += static_cast<int64_t>(length) + 1;
        if (position < 1) {
            return std::nullopt;
        }
    }
    if (position > static_cast<int64_t>(length)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(position - 1);
}

}  // namespace

// ---- Text ----

void FnUpper(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    std::string text = call.Text(0);
    std::transform(text.begin(), text.end(), text.begin(), UpperChar);
    call.ResultText(text);
}

void FnLower(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    std::string text = call.Text(0);
    std::transform(text.begin(), text.end(), text.begin(), LowerChar);
    call.ResultText(text);
}

void FnInitcap(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    std::string text = call.Text(0);
    bool startOfWord = true;
    for (char& c : text) {
        c = startOfWord ? UpperChar(c) : LowerChar(c);
        startOfWord = !IsAlnumChar(c);
    }
    call.ResultText(text);
}

void FnLength(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    call.ResultInteger(static_cast<int64_t>(call.Text(0).size()));
}

void FnLengthb(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    call.ResultInteger(static_cast<int64_t>(call.Text(0).size()));
}

void FnSubstr(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const auto start = StartIndex(call.Integer(1), text.size());
    if (!start) {
        call.ResultNull();
        return;
    }
    std::size_t length = text.size() - *start;
    if (call.Count() > 2) {
        const double wanted = std::trunc(call.Number(2));
        if (wanted < 1) {
            call.ResultNull();
            return;
        }
        length = std::min(length, static_cast<std::size_t>(std::min(wanted, 1e15)));
    }
    call.ResultText(text.substr(*start, length));
}

void FnInstr(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const std::string part = call.Text(1);
    int64_t position = call.Count() > 2 ? call.Integer(2) : 1;
    const int64_t occurrence = call.Count() > 3 ? call.Integer(3) : 1;
    if (occurrence <= 0) {
        Fail(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
    }
    if (position == 0) {
        call.ResultInteger(0);
        return;
    }
    int64_t found = 0;
    if (position > 0) {
        std::size_t from = static_cast<std::size_t>(position - 1);
        for (int64_t n = 0; n < occurrence; ++n) {
            const std::size_t at = from <= text.size() ? text.find(part, from) : std::string::npos;
            if (at == std::string::npos) {
                call.ResultInteger(0);
                return;
            }
            found = static_cast<int64_t>(at) + 1;
            from = at + 1;
        }
    } else {
        int64_t from = static_cast<int64_t>(text.size()) + position;
        for (int64_t n = 0; n < occurrence; ++n) {
            if (from < 0) {
                call.ResultInteger(0);
                return;
            }
            const std::size_t at = text.rfind(part, static_cast<std::size_t>(from));
            if (at == std::string::npos) {
                call.ResultInteger(0);
                return;
            }
            found = static_cast<int64_t>(at) + 1;
            from = static_cast<int64_t>(at) - 1;
        }
    }
    call.ResultInteger(found);
}

void Pad(const TCall& call, bool left) {
    if (call.IsNull(0) || call.IsNull(1) || (call.Count() > 2 && call.IsNull(2))) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const double wanted = std::trunc(call.Number(1));
    if (wanted < 1) {
        call.ResultNull();
        return;
    }
    const auto width = static_cast<std::size_t>(std::min(wanted, 32767.0));
    const std::string padding = call.Count() > 2 ? call.Text(2) : std::string(" ");
    if (text.size() >= width) {
        call.ResultText(text.substr(0, width));
        return;
    }
    std::string fill;
    while (fill.size() < width - text.size()) {
        fill += padding;
    }
    fill.resize(width - text.size());
    call.ResultText(left ? fill + text : text + fill);
}

void FnLpad(const TCall& call) {
    Pad(call, true);
}

void FnRpad(const TCall& call) {
    Pad(call, false);
}

std::string TrimSet(std::string text, const std::string& set, bool leading, bool trailing) {
    if (leading) {
        const std::size_t first = text.find_first_not_of(set);
        text = first == std::string::npos ? std::string() : text.substr(first);
    }
    if (trailing) {
        const std::size_t last = text.find_last_not_of(set);
        text = last == std::string::npos ? std::string() : text.substr(0, last + 1);
    }
    return text;
}

void FnLtrim(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    call.ResultText(TrimSet(call.Text(0), call.Count() > 1 ? call.Text(1) : " ", true, false));
}

void FnRtrim(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    call.ResultText(TrimSet(call.Text(0), call.Count() > 1 ? call.Text(1) : " ", false, true));
}

// QM_TRIM(side, source[, character])
void FnTrim(const TCall& call) {
    if (call.IsNull(1) || (call.Count() > 2 && call.IsNull(2))) {
        call.ResultNull();
        return;
    }
    const std::string side = call.Text(0);
    const std::string set = call.Count() > 2 ? call.Text(2) : " ";
    if (set.size() != 1) {
        Fail(30001, "trim set should have only one character");
    }
    call.ResultText(TrimSet(call.Text(1), set, side != "TRAILING", side != "LEADING"));
}

void FnReplace(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    std::string text = call.Text(0);
    if (call.IsNull(1)) {
        call.ResultText(text);
        return;
    }
    const std::string from = call.Text(1);
    const std::string to = call.Count() > 2 ? call.Text(2) : std::string();
    std::string result;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = text.find(from, pos);
        if (at == std::string::npos) {
            result += text.substr(pos);
            break;
        }
        result += text.substr(pos, at - pos);
        result += to;
        pos = at + from.size();
    }
    call.ResultText(result);
}

void FnTranslate(const TCall& call) {
    if (call.AnyNull()) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const std::string from = call.Text(1);
    const std::string to = call.Text(2);
    std::string result;
    for (char c : text) {
        const std::size_t at = from.find(c);
        if (at == std::string::npos) {
            result += c;
        } else if (at < to.size()) {
            result += to[at];
        }
    }
    call.ResultText(result);
}

void FnConcat(const TCall& call) {
    std::string result;
    bool allNull = true;
    // Dates are texts in the stored form: in another session format they
    // are written out in it.
    const bool storedDates = call.Session().Nls().StoredDateForms();
    for (int i = 0; i < call.Count(); ++i) {
        if (!call.IsNull(i)) {
            allNull = false;
            std::string text = call.Text(i);
            if (!storedDates && text.size() >= 19) {
                if (const auto date = call.Date(i)) {
                    text = call.DateText(*date, text.size() > 19);
                }
            }
            result += text;
        }
    }
    if (allNull) {
        call.ResultNull();
        return;
    }
    call.ResultText(result);
}

void FnChr(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    const int64_t code = call.Integer(0);
    std::string text(1, static_cast<char>(code & 0xFF));
    if (text[0] == '\0') {
        // A NUL character is a text of length 1 in Oracle; SQLite texts end at it.
        sqlite3_result_text(call.Context(), "\0", 1, SQLITE_STATIC);
        return;
    }
    call.ResultText(text);
}

void FnAscii(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    call.ResultInteger(static_cast<unsigned char>(call.Text(0)[0]));
}

// ---- Regular expressions ----

std::regex MakeRegex(const std::string& pattern, const std::string& flags) {
    auto options = std::regex::ECMAScript;
    bool multiline = false;
    for (char flag : flags) {
        if (flag == 'i') {
            options |= std::regex::icase;
        } else if (flag == 'm') {
            multiline = true;
        } else if (flag != 'c' && flag != 'n' && flag != 'x') {
            Fail(1760, "illegal argument for function");
        }
    }
    if (multiline) {
        options |= std::regex::multiline;
    }
    try {
        return std::regex(pattern, options);
    } catch (const std::regex_error&) {
        Fail(12725, "unmatched parentheses in regular expression");
    }
}

void FnRegexpLike(const TCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) {
        call.ResultNull();
        return;
    }
    const std::regex re = MakeRegex(call.Text(1), call.Count() > 2 ? call.Text(2) : std::string());
    const std::string text = call.Text(0);
    call.ResultInteger(std::regex_search(text, re) ? 1 : 0);
}

void FnRegexpReplace(const TCall& call) {
    if (call.IsNull(0)) {
        call.ResultNull();
        return;
    }
    if (call.IsNull(1)) {
        call.ResultValue(0);
        return;
    }
    const std::string text = call.Text(0);
    std::string replacement = call.Count() > 2 ? call.Text(2) : std::string();
    // Oracle's back references \1..\9 are $1..$9 for std::regex.
    std::string converted;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i] == '\\' && i + 1 < replacement.size() &&
            std::isdigit(static_cast<unsigned char>(replacement[i + 1]))) {
            converted += '$';
        } else if (replacement[i] == '$') {
            converted += "$$";
        } else {
            converted += replacement[i];
        }
    }
    const int64_t position = call.Count() > 3 ? call.Integer(3) : 1;
    const int64_t occurrence = call.Count() > 4 ? call.Integer(4) : 0;
    const std::regex re = MakeRegex(call.Text(1), call.Count() > 5 ? call.Text(5) : std::string());
    const std::size_t start = static_cast<std::size_t>(std::max<int64_t>(position, 1) - 1);
    if (start > text.size()) {
        call.ResultText(text);
        return;
    }
    std::string result = text.substr(0, start);
    const std::string tail = text.substr(start);
    if (occurrence == 0) {
        result += std::regex_replace(tail, re, converted);
    } else {
        int64_t count = 0;
        std::size_t copied = 0;
        for (auto it = std::sregex_iterator(tail.begin(), tail.end(), re);
             it != std::sregex_iterator(); ++it) {
            if (++count == occurrence) {
                result += tail.substr(copied, static_cast<std::size_t>(it->position()));
                result += it->format(converted);
                copied = static_cast<std::size_t>(it->position() + it->length());
                break;
            }
        }
        result += tail.substr(copied);
    }
    call.ResultText(result);
}

void FnRegexpSubstr(const TCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const int64_t position = call.Count() > 2 ? call.Integer(2) : 1;
    const int64_t occurrence = call.Count() > 3 ? std::max<int64_t>(call.Integer(3), 1) : 1;
    const std::regex re = MakeRegex(call.Text(1), call.Count() > 4 ? call.Text(4) : std::string());
    const int64_t group = call.Count() > 5 ? call.Integer(5) : 0;
    const std::size_t start = static_cast<std::size_t>(std::max<int64_t>(position, 1) - 1);
    if (start > text.size()) {
        call.ResultNull();
        return;
    }
    int64_t count = 0;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(start),
                                        text.end(), re);
         it != std::sregex_iterator(); ++it) {
        if (++count == occurrence) {
            if (group < 0 || static_cast<std::size_t>(group) >= it->size()) {
                call.ResultNull();
                return;
            }
            call.ResultText((*it)[static_cast<std::size_t>(group)].str());
            return;
        }
    }
    call.ResultNull();
}

void FnRegexpInstr(const TCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const int64_t position = call.Count() > 2 ? call.Integer(2) : 1;
    const int64_t occurrence = call.Count() > 3 ? std::max<int64_t>(call.Integer(3), 1) : 1;
    const int64_t returnOption = call.Count() > 4 ? call.Integer(4) : 0;
    const std::regex re = MakeRegex(call.Text(1), call.Count() > 5 ? call.Text(5) : std::string());
    const std::size_t start = static_cast<std::size_t>(std::max<int64_t>(position, 1) - 1);
    if (start > text.size()) {
        call.ResultInteger(0);
        return;
    }
    int64_t count = 0;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(start),
                                        text.end(), re);
         it != std::sregex_iterator(); ++it) {
        if (++count == occurrence) {
            const int64_t at = static_cast<int64_t>(start) + it->position() + 1;
            call.ResultInteger(returnOption == 0 ? at : at + it->length());
            return;
        }
    }
    call.ResultInteger(0);
}

void FnRegexpCount(const TCall& call) {
    if (call.IsNull(0) || call.IsNull(1)) {
        call.ResultNull();
        return;
    }
    const std::string text = call.Text(0);
    const int64_t position = call.Count() > 2 ? call.Integer(2) : 1;
    const std::regex re = MakeRegex(call.Text(1), call.Count() > 3 ? call.Text(3) : std::string());
    const std::size_t start = static_cast<std::size_t>(std::max<int64_t>(position, 1) - 1);
    if (start > text.size()) {
        call.ResultInteger(0);
        return;
    }
    const auto begin =
        std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), re);
    call.ResultInteger(static_cast<int64_t>(std::distance(begin, std::sregex_iterator())));
}

}  // namespace quillmark::sandbox::functions
