#include <gtest/gtest.h>

#include <iconv.h>

#include "base/Cp1251.h"

namespace quillmark {
namespace {

// Every defined byte must convert exactly as the C library's converter does.
TEST(Cp1251Test, AgreesWithIconvOnEveryDefinedByte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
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
        const std::string expected(out, sizeof out - outLeft);
        const std::string single(1, static_cast<char>(byte));
        EXPECT_EQ(Cp1251ToUtf8(single), expected) << byte;
        EXPECT_EQ(Utf8ToCp1251(expected), single) << byte;
    }
    iconv_close(cd);
}

TEST(Cp1251Test, UndefinedByteAndUnmappableText) {
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");
    EXPECT_EQ(Utf8ToCp1251("\xC2\x98"), "\x98");
    EXPECT_EQ(Cp1251ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");
    EXPECT_EQ(Utf8ToCp1251("Ёж €"), "\xA8\xE6 \x88");
    EXPECT_EQ("Команд: "_cp, "\xCA\xEE\xEC\xE0\xED\xE4: ");
}

TEST(Cp1251Test, AppendKeepsWhatTheBufferHolds) {
    std::string buffer = "SQL> ";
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

}  // namespace
}  // namespace quillmark
