// Texts of the core made safe for the terminal: UTF-8, control characters
// but the tab as "?", whether made on their own or added to a buffer.
#include <gtest/gtest.h>

#include <string>

#include "cli/TerminalText.h"
#include "engine/Cp1251.h"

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

}  // namespace
}  // namespace quillmark::cli
