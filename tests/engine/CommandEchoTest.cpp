/*
 * Tests how a command is echoed into TScriptOutput and how prompts and elapsed times are worded.
 * EchoCommand cuts the source at carriage returns and emits a prompt piece and a text piece per
 * line. Continuation lines get numbers aligned under the prompt, and all pieces are bold.
 * EchoPrompt can put the time of day before the prompt. ElapsedTimeText formats a duration in
 * seconds with milliseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "engine/CommandEcho.h"

namespace quillmark {
namespace {

// The plain text of the echo: pieces joined, line ends as "\n".
std::string EchoText(std::string_view source, std::string_view prompt,
                     std::vector<TColor>* colors = nullptr) {
    // Pieces are joined, with "\n" added for each NewLine piece. Every piece is checked to be
    // bold, and colours are recorded when asked.
    TScriptOutput output;
    std::string text;
    output.AddObserver([&](const TOutputPiece& piece) {
        text += piece.Text;
        if (piece.NewLine) {
            text += '\n';
        }
        EXPECT_TRUE(piece.Style.Contains(fsBold));
        if (colors != nullptr) {
            colors->push_back(piece.Color);
        }
    });
    EchoCommand(output, source, prompt);
    return text;
}

// Each line makes a maroon prompt piece and a black text piece: six colours for three lines. The
// number is right-aligned to the prompt's width, as with "10:15:02 SQL>" (13 wide): 11 blanks,
// then "2>". "X>" still gets "  2>", and an empty source echoes nothing.
TEST(CommandEchoTest, NumbersContinuationLinesUnderThePrompt) {
    std::vector<TColor> colors;
    EXPECT_EQ(EchoText("select *\r\n  from t\r\n where 1 = 1;\r\n", "SQL>", &colors),
              "SQL> select *\n  2>   from t\n  3>  where 1 = 1;\n");
    EXPECT_EQ(colors,
              (std::vector<TColor>{clMaroon, clBlack, clMaroon, clBlack, clMaroon, clBlack}));
    EXPECT_EQ(EchoText("a\r\nb\r\n", "10:15:02 SQL>"), "10:15:02 SQL> a\n           2> b\n");
    EXPECT_EQ(EchoText("a\r\nb\r\n", "X>"), "X> a\n  2> b\n");
    EXPECT_EQ(EchoText("", "SQL>"), "");
}

TEST(CommandEchoTest, LineFeedsAreSkippedAndOnlyCarriageReturnsEndLines) {
    // Line feeds are dropped and carriage returns end lines; the trailing "c", with no carriage
    // return after it, is not echoed.
    EXPECT_EQ(EchoText("a\nb\r\nc", "SQL>"), "SQL> ab\n");
}

TEST(CommandEchoTest, PromptWithTimeOfDay) {
    EXPECT_EQ(EchoPrompt("SQL>", false), "SQL>");
    // The time prefix makes the prompt 13 long: eight characters with ":" at index 2, then "
    // SQL>".
    const std::string withTime = EchoPrompt("SQL>", true);
    ASSERT_EQ(withTime.size(), 13u);
    EXPECT_EQ(withTime[2], ':');
    EXPECT_EQ(withTime.substr(8), " SQL>");
}

// Durations are cut to whole milliseconds, not rounded, so 999999 ns shows 0.000. Negative times
// show as zero, and 2 hours gives 7200.000. The text is Windows-1251, hence the conversion.
TEST(CommandEchoTest, ElapsedTimeShowsTheTrueDuration) {
    using std::chrono::milliseconds;
    const struct {
        std::chrono::nanoseconds elapsed;
        const char* text;
    } cases[] = {
        {milliseconds(2345), "Затрачено времени: 2.345 секунд(ы) "},
        {milliseconds(2045), "Затрачено времени: 2.045 секунд(ы) "},
        {milliseconds(75500), "Затрачено времени: 75.500 секунд(ы) "},
        {milliseconds(0), "Затрачено времени: 0.000 секунд(ы) "},
        {std::chrono::nanoseconds(999999), "Затрачено времени: 0.000 секунд(ы) "},
        {milliseconds(-5), "Затрачено времени: 0.000 секунд(ы) "},
        {std::chrono::hours(2), "Затрачено времени: 7200.000 секунд(ы) "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(ElapsedTimeText(c.elapsed)), c.text);
    }
}

}  // namespace
}  // namespace quillmark
