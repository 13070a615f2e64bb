// The terminal side of "run": how output pieces look on a terminal and in a
// pipe.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "base/Cp1251.h"
#include "cli/TerminalRenderer.h"

namespace quillmark::cli {
namespace {

// Writes one piece whose text is given in UTF-8 (the renderer gets it in
// Windows-1251, as from the script).
void Write(TTerminalRenderer& renderer, std::string_view utf8, TColor color, TFontStyles style,
           bool newLine, int32_t size = 10) {
    const std::string text = Utf8ToCp1251(utf8);
    renderer.Write(TOutputPiece{
        .Text = text, .Color = color, .Style = style, .Size = size, .NewLine = newLine});
}

// The pieces a failed statement prints: the prompt and echo on one line, an
// error over two lines, feedback, and the small blank lines in between.
std::string RenderFailedStatement(bool colors) {
    std::ostringstream out;
    TTerminalRenderer renderer(out, colors, false);
    Write(renderer, "SQL> ", clMaroon, {fsBold}, false);
    Write(renderer, "drop table учёт;", clBlack, {fsBold}, true);
    Write(renderer, "\r\n", clBlack, {}, false, 4);
    Write(renderer, "ORA-00942: таблица не существует\r\nстрока 1", clRed, {}, true);
    Write(renderer, "\r\n", clNavy, {}, false, 4);
    Write(renderer, "Готово", clNavy, {}, true);
    Write(renderer, "PROMPT-текст", clDefault, {}, true);
    renderer.Finish();
    return out.str();
}

TEST(TerminalRendererTest, PipeGetsPlainUtf8Text) {
    EXPECT_EQ(RenderFailedStatement(false),
              "SQL> drop table учёт;\n"
              "\n"
              "ORA-00942: таблица не существует\n"
              "строка 1\n"
              "\n"
              "Готово\n"
              "PROMPT-текст\n");
}

TEST(TerminalRendererTest, TerminalGetsColoursAndBoldLineByLine) {
    EXPECT_EQ(RenderFailedStatement(true),
              "\x1b[1;31mSQL> \x1b[0m\x1b[1mdrop table учёт;\x1b[0m\n"
              "\n"
              "\x1b[91mORA-00942: таблица не существует\x1b[0m\n"
              "\x1b[91mстрока 1\x1b[0m\n"
              "\n"
              "\x1b[34mГотово\x1b[0m\n"
              "PROMPT-текст\n");
}

TEST(TerminalRendererTest, SequencesPerColourAndStyle) {
    struct TCase {
        TColor color;
        TFontStyles style;
        std::string sequence;
    };
    const TCase cases[] = {
        {clBlack, {}, ""},
        {clDefault, {}, ""},
        {0x00FF00, {}, ""},  // a colour of no meaning to the output prints as the default
        {clMaroon, {}, "\x1b[31m"},
        {clRed, {}, "\x1b[91m"},
        {clNavy, {}, "\x1b[34m"},
        {clBlack, {fsBold}, "\x1b[1m"},
        {clNavy, {fsBold}, "\x1b[1;34m"},
        {clRed, {fsBold, fsItalic, fsUnderline, fsStrikeOut}, "\x1b[1;3;4;9;91m"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StyleSequence(c.color, c.style), c.sequence) << std::hex << c.color;
    }
}

TEST(TerminalRendererTest, LineBreaksOfEveryKindBecomeLf) {
    std::ostringstream out;
    TTerminalRenderer renderer(out, false, false);
    Write(renderer, "a\r\nb\rc\nd", clNavy, {}, false);
    Write(renderer, "", clNavy, {}, true);
    Write(renderer, "\r\n\r\n", clNavy, {}, false, 4);
    EXPECT_EQ(out.str(), "a\nb\nc\nd\n\n\n");
}

// Line breaks are looked for eight bytes at a time: each kind is found at
// every place of a text longer than that, among letters of both halves.
TEST(TerminalRendererTest, ALineBreakIsFoundWhereverItStands) {
    for (const std::string_view lineBreak : {"\r\n", "\r", "\n"}) {
        for (std::size_t at = 0; at <= 20; ++at) {
            const std::string text = Utf8ToCp1251("абв") + std::string(17, 'x');
            const std::string broken =
                text.substr(0, at) + std::string(lineBreak) + text.substr(at);
            std::ostringstream out;
            TTerminalRenderer renderer(out, false, false);
            renderer.Write(TOutputPiece{
                .Text = broken, .Color = clBlack, .Style = {}, .Size = 10, .NewLine = true});
            EXPECT_EQ(out.str(), Cp1251ToUtf8(text.substr(0, at)) + "\n" +
                                     Cp1251ToUtf8(text.substr(at)) + "\n")
                << at;
        }
    }
}

TEST(TerminalRendererTest, ControlCharactersFromTheScriptCannotActOnTheTerminal) {
    std::ostringstream out;
    TTerminalRenderer renderer(out, true, false);
    Write(renderer, "x\x1b[2Jy\x07\tz\x7f\xC2\x98", clBlack, {}, true);  // U+0098 is 0x98
    EXPECT_EQ(out.str(), "x?[2Jy?\tz??\n");
}

TEST(TerminalRendererTest, EveryWindows1251LetterArrivesAsUtf8) {
    std::string all;
    for (int byte = 0xC0; byte <= 0xFF; ++byte) {
        all += static_cast<char>(byte);
    }
    all += "\xA8\xB8\xB9";  // Ё ё №
    std::ostringstream out;
    TTerminalRenderer renderer(out, false, false);
    renderer.Write(
        TOutputPiece{.Text = all, .Color = clBlack, .Style = {}, .Size = 10, .NewLine = false});
    EXPECT_EQ(out.str(), "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё№");
}

TEST(TerminalRendererTest, FinishEndsAnOpenLineOnly) {
    std::ostringstream open;
    TTerminalRenderer openRenderer(open, false, false);
    Write(openRenderer, "SQL> ", clMaroon, {fsBold}, false);
    openRenderer.Finish();
    EXPECT_EQ(open.str(), "SQL> \n");

    std::ostringstream closed;
    TTerminalRenderer closedRenderer(closed, false, false);
    Write(closedRenderer, "done", clNavy, {}, true);
    // An empty piece leaves the line where it was.
    Write(closedRenderer, "", clNavy, {}, false);
    closedRenderer.Finish();
    closedRenderer.Finish();
    EXPECT_EQ(closed.str(), "done\n");
}

// Counts how often the stream is flushed.
class TFlushCounter : public std::stringbuf {
public:
    int flushes = 0;

protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(TerminalRendererTest, OnATerminalEachFinishedLineIsFlushed) {
    for (const bool flushLines : {true, false}) {
        TFlushCounter buffer;
        std::ostream out(&buffer);
        TTerminalRenderer renderer(out, false, flushLines);
        Write(renderer, "SQL> ", clMaroon, {fsBold}, false);
        EXPECT_EQ(buffer.flushes, 0);
        Write(renderer, "commit;", clBlack, {fsBold}, true);
        Write(renderer, "a\r\nb", clNavy, {}, false);
        EXPECT_EQ(buffer.flushes, flushLines ? 2 : 0);
    }
}

TEST(TerminalRendererTest, ColoursOnlyOnATerminalThatWantsThem) {
    EXPECT_TRUE(UseColors(true, "xterm-256color", nullptr));
    EXPECT_TRUE(UseColors(true, nullptr, nullptr));
    EXPECT_TRUE(UseColors(true, "xterm", ""));
    EXPECT_FALSE(UseColors(false, "xterm", nullptr));
    EXPECT_FALSE(UseColors(true, "dumb", nullptr));
    EXPECT_FALSE(UseColors(true, "xterm", "1"));
}

}  // namespace
}  // namespace quillmark::cli
