/*
 * Checks the Windows-1251 conversions against iconv and against fixed cases: byte-wise conversion
 * to UTF-8 and back, appending, the _cp literal, and the exact conversion. The lossy direction
 * puts a "?" for each character or bad byte it cannot map. The exact one throws
 * TCp1251ConversionError instead, naming the line, the column, the refused bytes and the code
 * point.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

// Every defined byte must convert exactly as the C library's converter does.
TEST(Cp1251Test, AgreesWithIconvOnEveryDefinedByte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Byte 0 and 0x98 are left out of the iconv comparison; 0x98 has no character and is checked
    // in the next test.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x98) {
            continue;
        }
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1))
            << byte;
        // outLeft counts the unused buffer, so the iconv output is the first sizeof out - outLeft
        // bytes.
        const std::string expected(out, sizeof out - outLeft);
        const std::string single(1, static_cast<char>(byte));
        EXPECT_EQ(Cp1251ToUtf8(single), expected) << byte;
        EXPECT_EQ(Utf8ToCp1251(expected), single) << byte;
    }
    iconv_close(cd);
}

TEST(Cp1251Test, UndefinedByteAndUnmappableText) {
    // 0x98 goes to U+0098 and back, so no byte is lost; an embedded NUL passes through too.
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");
    EXPECT_EQ(Utf8ToCp1251("\xC2\x98"), "\x98");
    EXPECT_EQ(Cp1251ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    // One "?" per unmappable character and one per bad byte.
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");
    EXPECT_EQ(Utf8ToCp1251("Ёж €"), "\xA8\xE6 \x88");
    EXPECT_EQ("Команд: "_cp, "\xCA\xEE\xEC\xE0\xED\xE4: ");
}

TEST(Cp1251Test, AppendKeepsWhatTheBufferHolds) {
    std::string buffer = "SQL> ";
    // Appends after what the buffer holds; an empty text adds nothing.
    AppendCp1251AsUtf8(buffer, "\xC8\xEC\xFF abc \xA8");
    AppendCp1251AsUtf8(buffer, "");
    AppendCp1251AsUtf8(buffer, "z");
    EXPECT_EQ(buffer, "SQL> Имя abc Ёz");
}

// Long ASCII runs are scanned by words: a letter of the upper half at any
// place of them, and at the ends, converts.
TEST(Cp1251Test, AnyPlaceInALongAsciiRunConverts) {
    for (std::size_t at = 0; at < 20; ++at) {
        std::string text(20, 'a');
        text[at] = '\xC0';
        EXPECT_EQ(Cp1251ToUtf8(text), std::string(at, 'a') + "А" + std::string(19 - at, 'a')) << at;
    }
    EXPECT_EQ(Cp1251ToUtf8("0123456789abcdefgh\xFF"), "0123456789abcdefghя");
}

struct TExactCase {
    std::string Text;   // UTF-8
    std::string Bytes;  // Windows-1251
};

TEST(Cp1251Test, ExactConversionOfTextTheCodePageHolds) {
    const std::vector<TExactCase> cases = {
        {"select 1 from dual;\r\n", "select 1 from dual;\r\n"},
        {"Таблица", "\xD2\xE0\xE1\xEB\xE8\xF6\xE0"},
        {"ёЁ", "\xB8\xA8"},
        {"№ 5", "\xB9 5"},
        {"€", "\x88"},
        {"", ""},
    };
    for (const TExactCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Utf8ToCp1251Exact(c.Text), c.Bytes);
    }
    // Every byte goes there and back.
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // All 256 bytes, 0 and 0x98 included, survive the trip through UTF-8 and the exact conversion.
    EXPECT_EQ(Utf8ToCp1251Exact(Cp1251ToUtf8(all)), all);
}

struct TRefusedCase {
    std::string Text;  // UTF-8 or malformed bytes
    int Line;
    int Column;
    std::string Character;
    char32_t CodePoint;
    std::string Message;  // UTF-8
};

TEST(Cp1251Test, ExactConversionNamesTheFirstCharacterItLacks) {
    const std::vector<TRefusedCase> cases = {
        {"日本", 1, 1, "日", 0x65E5,
         "Строка 1, позиция 1: символ U+65E5 нельзя записать в кодировке Windows-1251"},
        {"select\r\n  'Ёж ✓' x✗\r\n", 2, 7, "✓", 0x2713,
         "Строка 2, позиция 7: символ U+2713 нельзя записать в кодировке Windows-1251"},
        {"a\nb\rc\r\nd😀", 4, 2, "😀", 0x1F600,
         "Строка 4, позиция 2: символ U+1F600 нельзя записать в кодировке Windows-1251"},
        {"ok\xFF", 1, 3, "\xFF", 0,
         "Строка 1, позиция 3: неверная последовательность байтов UTF-8"},
        {"\xD0", 1, 1, "\xD0", 0, "Строка 1, позиция 1: неверная последовательность байтов UTF-8"},
        {"x\xC0\xAF", 1, 2, "\xC0\xAF", 0,
         "Строка 1, позиция 2: неверная последовательность байтов UTF-8"},
        {"\xED\xA0\x80", 1, 1, "\xED\xA0\x80", 0,
         "Строка 1, позиция 1: неверная последовательность байтов UTF-8"},
    };
    for (const TRefusedCase& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            Utf8ToCp1251Exact(c.Text);
            ADD_FAILURE() << "converted";
        } catch (const TCp1251ConversionError& error) {
            EXPECT_EQ(error.Line(), c.Line);
            EXPECT_EQ(error.Column(), c.Column);
            EXPECT_EQ(error.Character(), c.Character);
            EXPECT_EQ(error.CodePoint(), c.CodePoint);
            // The message is in the code page and is converted before the comparison.
            EXPECT_EQ(Cp1251ToUtf8(error.what()), c.Message);
        }
    }
}

}  // namespace
}  // namespace quillmark
