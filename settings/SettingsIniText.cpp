/*
 * Converts between the settings INI text and a map of sections to typed values. ParseSettingsIni
 * walks the text line by line. It turns section headers into backslash key paths with ParseSection
 * and each "name=value" into a DWORD or a string with ParseValue, and it gives nothing for the
 * whole text as soon as one line fails. SettingsIniText goes the other way: it drops empty
 * sections, orders the rest with SectionBefore and writes each value either as "dword:N" or as a
 * string escaped by Quoted, which ParseQuoted reads back to the same bytes.
 */
#include "settings/SettingsIniText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillmark {
namespace {

constexpr std::string_view kDwordPrefix = "dword:";

// The same six characters that isspace accepts in the C locale, tested directly.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal number with an optional sign, blanks around it allowed.
std::optional<int32_t> ParseDword(std::string_view text) {
    text = Trimmed(text);
    // A single leading "+" is removed here because std::from_chars does not accept one; "+-5" is
    // refused, since stripping the "+" would otherwise leave a valid "-5".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    // Parsed into 64 bits so that a number just outside the 32-bit range, such as "4294967295",
    // reaches the range test below instead of wrapping; a number too big even for 64 bits fails in
    // from_chars itself.
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing text such as "12abc" leaves end short of the text's end and fails; an empty text,
    // from "dword:" or "dword:+", fails as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The character U+00HH in UTF-8.
void AppendLatin1(std::string& text, unsigned code) {
    // Bytes below 0x80 stay one byte and others become two: 0xE9 gives 0xC3 (0xC0 | 3) and then
    // 0xA9 (0x80 | 0x29).
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Text from its opening quote to its closing quote, which must end it.
std::optional<std::string> ParseQuoted(std::string_view text) {
    std::string value;
    // Index 0 holds the opening quote, which ParseValue has already checked.
    std::size_t i = 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // The first unescaped quote must be the last character, so "\"a\"b" fails instead of
            // giving "a".
            return i == text.size() - 1 ? std::optional(std::move(value)) : std::nullopt;
        }
        if (c != '\\') {
            value += c;
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape and fails.
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        switch (text[i + 1]) {
            case '\\':
                value += '\\';
                break;
            case '"':
                value += '"';
                break;
            case 'r':
                value += '\r';
                break;
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'x': {
                // Two hex digits are required, and one more character must follow them because the
                // closing quote is still needed. "\x1b" gives the byte 0x1B, while "\xe9" gives
                // U+00E9 as two UTF-8 bytes.
                const int high = i + 3 < text.size() ? HexDigitValue(text[i + 2]) : -1;
                const int low = high >= 0 ? HexDigitValue(text[i + 3]) : -1;
                if (low < 0) {
                    return std::nullopt;
                }
                AppendLatin1(value, static_cast<unsigned>(high * 16 + low));
                // Together with the i += 2 below, this skips all four characters of "\xHH".
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
        i += 2;
    }
    // Reaching the end of the text without a closing quote fails.
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                result += "\\\\";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\r':
                result += "\\r";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\t':
                result += "\\t";
                break;
            default: {
                const auto code = static_cast<unsigned char>(c);
                // Control characters other than CR, LF and tab, and also DEL, become \xHH in
                // lower-case hex, so 0x1B is written as "\x1b". Bytes from 0x80 up (UTF-8
                // sequences) are copied as they are, so ParseQuoted reads every escape back to the
                // same byte.
                if (code < 0x20 || code == 0x7F) {
                    result += "\\x";
                    result += kHex[code >> 4];
                    result += kHex[code & 0xF];
                } else {
                    result += c;
                }
            }
        }
    }
    return result + '"';
}

// "[ A \ B ]" -> "A\B"; nothing for an empty or "/"-holding part.
std::optional<std::string> ParseSection(std::string_view line) {
    // The caller has checked that the line starts with "[", ends with "]" and has at least two
    // characters, so this is the text between the brackets; "[]" gives the root, "".
    std::string_view inner = line.substr(1, line.size() - 2);
    std::string section;
    while (!inner.empty()) {
        // Parts are split on backslashes and empty ones from doubled or outer separators are
        // dropped, so "[\A\\B\]" gives "A\B"; a part made only of blanks fails.
        const std::size_t slash = std::min(inner.find('\\'), inner.size());
        const std::string_view part = inner.substr(0, slash);
        inner.remove_prefix(std::min(slash + 1, inner.size()));
        if (part.empty()) {
            continue;
        }
        const std::string_view name = Trimmed(part);
        // The Qt store turns backslashes into "/" as its group separator, so a "/" inside a name
        // would create an extra level; it is refused.
        if (name.empty() || name.find('/') != std::string_view::npos) {
            return std::nullopt;
        }
        if (!section.empty()) {
            section += '\\';
        }
        section += name;
    }
    return section;
}

std::optional<TSettingsValue> ParseValue(std::string_view text) {
    // Only "dword:" followed by a valid number makes a DWORD; "dword:abc" makes the whole text
    // fail rather than becoming a string.
    if (text.starts_with(kDwordPrefix)) {
        const auto number = ParseDword(text.substr(kDwordPrefix.size()));
        return number ? std::optional<TSettingsValue>(*number) : std::nullopt;
    }
    if (text.starts_with('"')) {
        auto string = ParseQuoted(text);
        return string ? std::optional<TSettingsValue>(std::move(*string)) : std::nullopt;
    }
    // Any other text, already trimmed by the caller, is a string as it stands; a hand-written
    // C:\Scripts keeps its backslash.
    return TSettingsValue(std::string(text));
}

// The order the file keeps its sections in: by key path, compared as if its
// separators were "/" (the order earlier versions of the file were written in).
bool SectionBefore(std::string_view a, std::string_view b) {
    // Compared as unsigned char with "\" mapped to "/". This puts "A\B" before "A0" ('/' is 0x2F,
    // '0' is 0x30), while std::map puts "A0" first because "\" is 0x5C.
    const auto slashed = [](char c) { return static_cast<unsigned char>(c == '\\' ? '/' : c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return slashed(x) < slashed(y); });
}

}  // namespace

std::optional<TSettingsIniSections> ParseSettingsIni(std::string_view text) {
    TSettingsIniSections sections;
    std::string section;
    while (!text.empty()) {
        // Lines end at LF; the trimming below also removes the CR of a CR LF line ending.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A line of only "[" is refused by the size test, and a header not ending in "]" makes
            // the whole text fail.
            auto parsed = line.back() == ']' && line.size() > 1 ? ParseSection(line) : std::nullopt;
            if (!parsed) {
                return std::nullopt;
            }
            // This section stays current until the next header; values before any header go to the
            // root, "".
            section = std::move(*parsed);
            continue;
        }
        // The first "=" splits the name from the value, so a value may itself contain "=".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = Trimmed(line.substr(0, equals));
        // Names holding "/" or "\" are refused for the same reason as in section names.
        if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) {
            return std::nullopt;
        }
        auto value = ParseValue(Trimmed(line.substr(equals + 1)));
        if (!value) {
            return std::nullopt;
        }
        // A name given twice in one section keeps its last value, and a repeated section header
        // merges into the earlier section.
        sections[section].insert_or_assign(std::string(name), std::move(*value));
    }
    // An empty or comment-only text gives an empty map, not nothing.
    return sections;
}

std::string SettingsIniText(const TSettingsIniSections& sections) {
    std::vector<const TSettingsIniSections::value_type*> ordered;
    for (const auto& section : sections) {
        // Sections without values are not written, so a key that was opened but left empty does
        // not reach the file.
        if (!section.second.empty()) {
            ordered.push_back(&section);
        }
    }
    // Map keys are unique, so the order is complete even though std::sort is not stable; the root
    // "" sorts before every other path.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return SectionBefore(a->first, b->first); });
    std::string text = "; Quillmark for Oracle settings\n";
    for (const auto* section : ordered) {
        // The root's values are written without a header, ahead of the first section, which is
        // where ParseSettingsIni puts them back.
        if (!section->first.empty()) {
            text += "\n[" + section->first + "]\n";
        }
        // Values are written in the map's byte order of their names.
        for (const auto& [name, value] : section->second) {
            text += name;
            text += '=';
            if (const auto* number = std::get_if<int32_t>(&value)) {
                text += std::string(kDwordPrefix) + std::to_string(*number);
            } else {
                text += Quoted(std::get<std::string>(value));
            }
            text += '\n';
        }
    }
    return text;
}

}  // namespace quillmark
