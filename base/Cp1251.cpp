#include "base/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

char32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0);
    }
    return kHighHalf[byte - 0x80];
}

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

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    AppendCp1251AsUtf8(out, text);
    return out;
}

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
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

}  // namespace quillmark
