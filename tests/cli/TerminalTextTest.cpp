// Texts of the core made safe for the terminal: UTF-8, control characters
// but the tab as "?", whether made on their own or added to a buffer.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp1251.h"
#include "cli/TerminalText.h"

namespace quillmark::cli {
namespace {

TEST(TerminalTextTest, ControlCharactersBecomeQuestionMarks) {
    const struct {
        std::string Cp1251;
        std::string Utf8;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"tab\tstays", "tab\tstays"},
        {"\x1b[31mred\x1b[0m", "?[31mred?[0m"},
        {"line\r\nbreak\x7f", "line??break?"},
        {"\x01", "?"},
        {Utf8ToCp1251("учёт\x07 ок"), "учёт? ок"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.Cp1251), c.Utf8) << c.Utf8;
        std::string buffer = "> ";
        AppendTerminalText(buffer, c.Cp1251);
        EXPECT_EQ(buffer, "> " + c.Utf8) << c.Utf8;
    }
}

// Words of eight bytes are tested at once: a byte that is not printable
// ASCII stops the run at any place, and a control character there is
// replaced wherever it stands.
TEST(TerminalTextTest, PrintableRunEndsAtTheFirstOtherByteWherever) {
    for (const char other : {'\x00', '\x09', '\x1F', '\x7F', '\x80', '\xC0', '\xFF'}) {
        for (std::size_t at = 0; at < 20; ++at) {
            std::string text(20, '~');
            text[at] = other;
            EXPECT_EQ(PrintableAsciiPrefix(text), at) << int(other) << " at " << at;
            const bool control = other == '\x00' || other == '\x1F' || other == '\x7F';
            if (control || other == '\x09') {
                std::string expected = text;
                expected[at] = control ? '?' : '\t';
                EXPECT_EQ(TerminalText(text), expected) << int(other) << " at " << at;
                std::string buffer;
                AppendTerminalText(buffer, text);
                EXPECT_EQ(buffer, expected) << int(other) << " at " << at;
            }
        }
    }
    EXPECT_EQ(PrintableAsciiPrefix(" !0Az~ 0123456789"), 17u);
    EXPECT_EQ(PrintableAsciiPrefix(""), 0u);
}

// Every byte at every place of a text longer than one chunk of the
// conversion: the script's output differs from other texts only in the
// undefined byte 0x98, which is a C1 control in UTF-8.
TEST(TerminalTextTest, EveryByteConvertsAtEveryPlace) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool control = (byte < 0x20 && c != '\t') || byte == 0x7F;
        const std::string single(1, c);
        const std::string terminal = control ? "?" : Cp1251ToUtf8(single);
        const std::string output = byte == 0x98 ? "?" : terminal;
        for (const std::size_t at : {0, 7, 8, 63, 64, 65, 69}) {
            std::string text = "abcdefgh" + Utf8ToCp1251("жёлтый") + std::string(60, 'x');
            text[at] = c;
            const std::string before = Cp1251ToUtf8(text.substr(0, at));
            const std::string after = Cp1251ToUtf8(text.substr(at + 1));
            std::string buffer = "> ";
            AppendTerminalText(buffer, text);
            EXPECT_EQ(buffer, "> " + before + terminal + after) << byte << " at " << at;
            buffer = "> ";
            AppendOutputText(buffer, text);
            EXPECT_EQ(buffer, "> " + before + output + after) << byte << " at " << at;
        }
    }
}

}  // namespace
}  // namespace quillmark::cli
