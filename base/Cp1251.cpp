/*
 * Converts between Windows-1251 bytes and UTF-8 in both directions. Bytes become UTF-8 through a
 * 256-entry table of ready-made forms, built once and copied eight bytes at a time. UTF-8 becomes
 * Windows-1251 in one of two ways. Utf8ToCp1251 puts "?" where it cannot convert.
 * Utf8ToCp1251Exact decodes strictly and throws TCp1251ConversionError, with line and column, at
 * the first character it cannot convert. Both reverse directions use ByteOf, which undoes
 * CodePointOf.
 */
#include "base/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace quillmark {

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Three ranges: ASCII maps to itself, 0xC0..0xFF map linearly (0xC5 gives 0x0410 + 5 = 0x0415),
// and only 0x80..0xBF go through the table.
char32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0);
    }
    return kHighHalf[byte - 0x80];
}

// The inverse of CodePointOf, so 0x0415 gives 0xC0 + 5 = 0xC5. Code points outside the two linear
// ranges are looked up by a linear search of the 64 table entries; -1 means Windows-1251 has no
// byte for the code point.
int ByteOf(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<int>(codePoint);
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        return static_cast<int>(0xC0 + (codePoint - 0x0410));
    }
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == codePoint) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Writes one to three bytes. The callers here pass code points from CodePointOf, which are at most
// 0xFFFF because the table holds char16_t, so no four-byte form is needed. Example: 0x0415 gives
// 0xC0 | 0x10 = D0, then 0x80 | 0x15 = 95.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One strictly decoded UTF-8 character: its code point and length, or
// nothing for a malformed sequence (bad lead or continuation byte, overlong
// form, surrogate, beyond U+10FFFF, cut short).
struct TDecoded {
    char32_t CodePoint = 0;
    std::size_t Length = 0;
};

// At must be inside Text. The lead byte fixes the length and the payload bits, and each
// continuation byte adds six bits. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 with length 2.
TDecoded DecodeStrict(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto cont = static_cast<unsigned char>(text[at + k]);
        if ((cont & 0xC0) != 0x80) {
            return {};
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    // Smallest rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it counts as
    // malformed even though its bytes are well shaped.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {cp, length};
}

// The message is composed in UTF-8 and converted to Windows-1251 afterwards. Code point 0 is the
// marker for malformed bytes, so a real U+0000 can never reach this as an unmappable character:
// ByteOf maps it to byte 0.
std::string ConversionMessage(int line, int column, char32_t codePoint) {
    char place[64];
    std::snprintf(place, sizeof place, "Строка %d, позиция %d: ", line, column);
    if (codePoint == 0) {
        return Utf8ToCp1251(std::string(place) + "неверная последовательность байтов UTF-8");
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
    return Utf8ToCp1251(std::string(place) + "символ " + code +
                        " нельзя записать в кодировке Windows-1251");
}

}  // namespace

TCp1251ConversionError::TCp1251ConversionError(int line, int column, std::string character,
                                               char32_t codePoint)
    : std::runtime_error(ConversionMessage(line, column, codePoint)),
      line_(line),
      column_(column),
      character_(std::move(character)),
      codePoint_(codePoint) {}

// Stops at the first problem with no partial result. The column counts decoded characters, not
// bytes, so a two-byte Cyrillic letter advances it by one.
std::string Utf8ToCp1251Exact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int line = 1;
    int column = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const TDecoded decoded = DecodeStrict(text, i);
        if (decoded.Length == 0) {
            // The malformed bytes up to the next lead byte or ASCII.
            std::size_t end = i + 1;
            // Takes at most four bytes: the bad lead plus up to three following continuation
            // bytes. Those are the bytes TCp1251ConversionError::Character reports.
            while (end < text.size() && end < i + 4 &&
                   (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                ++end;
            }
            throw TCp1251ConversionError(line, column, std::string(text.substr(i, end - i)), 0);
        }
        const int byte = ByteOf(decoded.CodePoint);
        if (byte < 0) {
            throw TCp1251ConversionError(line, column, std::string(text.substr(i, decoded.Length)),
                                         decoded.CodePoint);
        }
        out += static_cast<char>(byte);
        i += decoded.Length;
        // The line is counted on the byte just written. In "a\r\nb" the CR sees an LF next and
        // only advances the column, and the LF then ends the line. A CR at the very end of the
        // text, or before any other byte, ends a line by itself.
        if (byte == '\n' || (byte == '\r' && (i >= text.size() || text[i] != '\n'))) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    AppendCp1251AsUtf8(out, text);
    return out;
}

// Built on the first call; a function-local static is initialized once even when threads race for
// it. Each entry gets its length and up to three bytes, and the unused bytes stay zero.
const TUtf8Table& Cp1251Utf8Table() {
    static const TUtf8Table table = [] {
        TUtf8Table built;
        for (std::size_t byte = 0; byte < built.size(); ++byte) {
            std::string bytes;
            AppendUtf8(bytes, CodePointOf(static_cast<unsigned char>(byte)));
            std::copy(bytes.begin(), bytes.end(), built[byte].Bytes.begin());
            built[byte].Length = static_cast<uint8_t>(bytes.size());
        }
        return built;
    }();
    return table;
}

// Each byte's form is copied as four bytes, but the end advances only by its length. The largest
// write therefore begins at 63 * 3 = 189 and ends at 192, which is why the buffer holds 64 * 3 + 1
// = 193 bytes.
void AppendThroughTable(std::string& out, std::string_view text, const TUtf8Table& table) {
    static_assert(sizeof(TUtf8Char) == 4, "a form is copied as one word");
    // The text goes eight bytes at a time into a local buffer, and the buffer
    // into Out once per chunk. Eight printable bytes are copied as they are;
    // otherwise each byte's form is copied whole, length byte included, and
    // the end moved by its length: no branch per byte.
    constexpr std::size_t kWord = sizeof(uint64_t);
    constexpr std::size_t kChunk = 64;
    std::array<char, kChunk * 3 + 1> converted;
    while (!text.empty()) {
        const std::size_t count = std::min(text.size(), kChunk);
        char* next = converted.data();
        std::size_t i = 0;
        // Whole words take the fast test; the last count % 8 bytes of a chunk go through the table
        // one by one.
        for (; i + kWord <= count; i += kWord) {
            uint64_t word = 0;
            std::memcpy(&word, text.data() + i, kWord);
            if (AllPrintableAscii(word)) {
                std::memcpy(next, &word, kWord);
                next += kWord;
                continue;
            }
            for (std::size_t k = i; k < i + kWord; ++k) {
                const TUtf8Char& form = table[static_cast<unsigned char>(text[k])];
                std::memcpy(next, &form, sizeof form);
                next += form.Length;
            }
        }
        for (; i < count; ++i) {
            const TUtf8Char& form = table[static_cast<unsigned char>(text[i])];
            std::memcpy(next, &form, sizeof form);
            next += form.Length;
        }
        out.append(converted.data(), static_cast<std::size_t>(next - converted.data()));
        text.remove_prefix(count);
    }
}

void AppendCp1251AsUtf8(std::string& out, std::string_view text) {
    AppendThroughTable(out, text, Cp1251Utf8Table());
}

// The lenient direction. A bad lead or continuation byte, or a cut-off sequence, gives one "?" and
// advances a single byte, so decoding picks up again at the next byte.
std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            valid = (cont & 0xC0) == 0x80;
            cp = (cp << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        const int byte = ByteOf(cp);
        // Characters with no byte in the code page also become "?", one per character regardless
        // of their UTF-8 length.
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

}  // namespace quillmark
