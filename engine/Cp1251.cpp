#include "engine/Cp1251.h"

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

void AppendCp1251AsUtf8(std::string& out, std::string_view text) {
    // The UTF-8 bytes of 0x80..0xFF, made once.
    struct TSequence {
        std::array<char, 3> Bytes{};
        std::size_t Length = 0;
    };
    static const std::array<TSequence, 128> kSequences = [] {
        std::array<TSequence, 128> sequences;
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            std::string bytes;
            AppendUtf8(bytes, CodePointOf(static_cast<unsigned char>(0x80 + i)));
            std::copy(bytes.begin(), bytes.end(), sequences[i].Bytes.begin());
            sequences[i].Length = bytes.size();
        }
        return sequences;
    }();
    out.reserve(out.size() + text.size() + text.size() / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        // A run of ASCII is copied as it is; it is found eight bytes at a time.
        const std::size_t asciiStart = i;
        constexpr uint64_t kHighBits = 0x8080808080808080ULL;
        while (i + sizeof(uint64_t) <= text.size()) {
            uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & kHighBits) != 0) {
                break;
            }
            i += sizeof word;
        }
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        }
        out.append(text.data() + asciiStart, i - asciiStart);
        // A run of other bytes is written straight into the string.
        const std::size_t highStart = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) {
            ++i;
        }
        if (i == highStart) {
            continue;
        }
        const std::size_t at = out.size();
        out.resize(at + 3 * (i - highStart));
        char* next = out.data() + at;
        for (std::size_t k = highStart; k < i; ++k) {
            const TSequence& sequence = kSequences[static_cast<unsigned char>(text[k]) - 0x80];
            for (std::size_t b = 0; b < sequence.Length; ++b) {
                *next++ = sequence.Bytes[b];
            }
        }
        out.resize(static_cast<std::size_t>(next - out.data()));
    }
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
