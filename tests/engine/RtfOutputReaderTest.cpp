/*
 * Checks that text printed through TScriptOutput as RTF reads back through ReadRtfOutput as the
 * expected runs, with their colour, styles, size and paragraph ends. Each table case passes its
 * TPiece values to AddOutput, reads the whole OutputStream and compares Describe strings, so a
 * failure shows every field of every run at once. Golden fixture RTF files are checked against
 * their .txt twins by joining run text with one newline per paragraph end. Hand-written foreign
 * RTF checks that control words the reader does not handle are counted in UnknownControlWords
 * instead of stopping the read.
 */
#include "engine/RtfOutputReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "engine/ScriptOutput.h"

namespace quillmark {
namespace {

// One AddOutput call. The defaults, size 10 and NewLine true, are the common case of a whole
// normal-size line.
struct TPiece {
    TPiece(std::string text, TColor color, TFontStyles style = {}, int32_t size = 10,
           bool newLine = true)
        : Text(std::move(text)), Color(color), Style(style), Size(size), NewLine(newLine) {}

    std::string Text;  // UTF-8
    TColor Color;
    TFontStyles Style;
    int32_t Size;
    bool NewLine;
};

// A small blank line as the script component prints it.
TPiece SmallBlank(TColor color) {
    // The "\r\n" text ends the paragraph itself, so no extra new line is asked for. Size 4 reads
    // back as 8 half-points, just as size 14 reads back as 28 in the "sizes" case.
    return TPiece{"\r\n", color, {}, 4, false};
}

// Builds one expected run. Italic, Underline and StrikeOut keep whatever TRtfRun starts them as,
// so only cases that leave them unset can use this helper.
TRtfRun StyledRun(std::string text, int color, bool paragraphEnd, bool bold = false,
                  int halfPoints = kRtfNormalHalfPoints) {
    TRtfRun run;
    run.Text = std::move(text);
    run.Color = color;
    run.Bold = bold;
    run.HalfPoints = halfPoints;
    run.ParagraphEnd = paragraphEnd;
    return run;
}

// Renders each run as one bracketed line of text, colour index, set style flags, half-points and
// "|par". Comparing these strings instead of the structs makes a failure print readable
// differences, and flags that are not set add nothing to the line.
std::string Describe(const std::vector<TRtfRun>& runs) {
    std::ostringstream out;
    for (const TRtfRun& run : runs) {
        out << "[" << run.Text << "|c" << run.Color << (run.Bold ? "|b" : "")
            << (run.Italic ? "|i" : "") << (run.Underline ? "|u" : "")
            << (run.StrikeOut ? "|s" : "") << "|" << run.HalfPoints
            << (run.ParagraphEnd ? "|par" : "") << "]\n";
    }
    return out.str();
}

struct TReadCase {
    std::string Name;
    std::vector<TPiece> Pieces;
    std::vector<TRtfRun> Runs;
};

TEST(RtfOutputReaderTest, GivesBackWhatTheOutputPrinted) {
    // The cases show how pieces read back. A line break inside a piece splits it into runs that
    // each end a paragraph. Neighbouring pieces with the same look join, so "ab" and "cd" become
    // "abcd". clDefault and an unlisted colour such as 0x008000 both read as kRtfBlack, which is
    // why "default" and "other" join. A piece holding only "\n" ends the open red paragraph, and
    // its own new line then adds an empty paragraph that reads back black.
    const std::vector<TReadCase> cases = {
        {"braces and backslashes",
         {{"C:\\temp\\{x}\\", clBlack}, {"}{", clDefault}},
         {StyledRun("C:\\temp\\{x}\\", kRtfBlack, true), StyledRun("}{", kRtfBlack, true)}},
        {"line breaks inside a piece",
         {{"a\r\nb\nc", clNavy}},
         {StyledRun("a", kRtfNavy, true), StyledRun("b", kRtfNavy, true),
          StyledRun("c", kRtfNavy, true)}},
        {"blanks before line ends stay",
         {{"x \r\ny  ", clBlack}, {" ", clRed, {}, 10, false}, {"\n", clRed}},
         {StyledRun("x ", kRtfBlack, true), StyledRun("y  ", kRtfBlack, true),
          StyledRun(" ", kRtfRed, true), StyledRun("", kRtfBlack, true)}},
        {"same-line pieces",
         {{"SQL> ", clMaroon, {fsBold}, 10, false},
          {"CONNECT SCOTT/*****@ORCL;", clBlack, {fsBold}, 10, true}},
         {StyledRun("SQL> ", kRtfMaroon, false, true),
          StyledRun("CONNECT SCOTT/*****@ORCL;", kRtfBlack, true, true)}},
        {"same style joins",
         {{"ab", clBlack, {}, 10, false}, {"cd", clBlack}},
         {StyledRun("abcd", kRtfBlack, true)}},
        {"small blank lines",
         {{"Подключение: ", clNavy, {}, 10, false},
          {"SCOTT@ORCL", clNavy, {fsBold}},
          SmallBlank(clNavy),
          {"next", clDefault}},
         {StyledRun("Подключение: ", kRtfNavy, false),
          StyledRun("SCOTT@ORCL", kRtfNavy, true, true), StyledRun("", kRtfNavy, true, false, 8),
          StyledRun("next", kRtfBlack, true)}},
        {"colours",
         {{"black", clBlack, {}, 10, false},
          {"red", clRed, {}, 10, false},
          {"navy", clNavy, {}, 10, false},
          {"maroon", clMaroon, {}, 10, false},
          {"default", clDefault, {}, 10, false},
          {"other", 0x008000}},
         {StyledRun("black", kRtfBlack, false), StyledRun("red", kRtfRed, false),
          StyledRun("navy", kRtfNavy, false), StyledRun("maroon", kRtfMaroon, false),
          StyledRun("defaultother", kRtfBlack, true)}},
        {"Cyrillic",
         {{"Таблица создана. Ёж ё №", clNavy}, {"Ошибка:\r\nORA-00942", clRed}},
         {StyledRun("Таблица создана. Ёж ё №", kRtfNavy, true), StyledRun("Ошибка:", kRtfRed, true),
          StyledRun("ORA-00942", kRtfRed, true)}},
        {"sizes", {{"big", clBlack, {}, 14}}, {StyledRun("big", kRtfBlack, true, false, 28)}},
        {"nothing", {}, {}},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptOutput output;
        for (const TPiece& piece : c.Pieces) {
            // AddOutput takes CP1251 text. The Cyrillic case checks that the same UTF-8 comes back
            // out of the reader.
            output.AddOutput(Utf8ToCp1251(piece.Text), piece.Color, piece.Style, piece.Size,
                             piece.NewLine);
        }
        const TRtfDocument document = ReadRtfOutput(output.OutputStream());
        EXPECT_EQ(Describe(document.Runs), Describe(c.Runs));
        // RTF written by TScriptOutput must use only control words the reader handles.
        EXPECT_EQ(document.UnknownControlWords, 0);
    }
}

// All four style flags set on one piece must come back together on a single run.
TEST(RtfOutputReaderTest, StylesOfAPiece) {
    TScriptOutput output;
    output.AddOutput("x", clRed, {fsBold, fsItalic, fsUnderline, fsStrikeOut}, 10, true);
    const TRtfDocument document = ReadRtfOutput(output.OutputStream());
    ASSERT_EQ(document.Runs.size(), 1u);
    const TRtfRun& run = document.Runs[0];
    EXPECT_EQ(run.Text, "x");
    EXPECT_TRUE(run.Bold && run.Italic && run.Underline && run.StrikeOut);
    EXPECT_EQ(run.Color, kRtfRed);
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps "\r\n" bytes exactly as they are stored, so both files are compared byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every golden run of the engine is stored twice, as the RTF document and as
// plain text: the paragraphs read from the one are the lines of the other.
TEST(RtfOutputReaderTest, GoldenDocumentsReadAsTheirPlainText) {
    const std::filesystem::path folder = std::filesystem::path(QM_FIXTURES_DIR) / "engine";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf") {
            continue;
        }
        std::filesystem::path plainPath = entry.path();
        plainPath.replace_extension(".txt");
        // An RTF file with no plain-text twin is not a golden pair and is skipped.
        if (!std::filesystem::exists(plainPath)) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const TRtfDocument document = ReadRtfOutput(ReadFile(entry.path()));
        std::string text;
        for (const TRtfRun& run : document.Runs) {
            text += run.Text;
            if (run.ParagraphEnd) {
                text += '\n';
            }
        }
        EXPECT_EQ(text, ReadFile(plainPath));
        EXPECT_EQ(document.UnknownControlWords, 0);
        ++compared;
    }
    // Guards against a loop that silently compares nothing, for example when the folder is wrong.
    // The test needs more than 10 pairs.
    EXPECT_GT(compared, 10);
}

struct TForeignCase {
    std::string Rtf;
    std::string Text;
    int Unknown;
};

TEST(RtfOutputReaderTest, ForeignInputIsCountedNotFatal) {
    // Each case gives the RTF, the expected text with "\n" per paragraph end, and the expected
    // unknown count. \pard and the \* generator group each count once, and the generator text is
    // dropped. Hex escapes are read as CP1251 bytes. A stray closing brace and a trailing lone
    // backslash count 2, yet the text after the brace is kept. Input with no closing brace still
    // yields its text, with no paragraph end. Empty input gives no runs and no count.
    const std::vector<TForeignCase> cases = {
        {"{\\rtf1\\pard x\\par}", "x\n", 1},
        {"{\\rtf{\\*\\generator Writer 1;}a\\par}", "a\n", 1},
        {"{\\rtf \\'c0\\'e1\\par}", "Аб\n", 0},
        {"{\\rtf a}}b\\", "ab", 2},
        {"{\\rtf \\cf9 a\\fs-4 b\\~c", "abc", 3},
        {"", "", 0},
    };
    for (const TForeignCase& c : cases) {
        SCOPED_TRACE(c.Rtf);
        const TRtfDocument document = ReadRtfOutput(c.Rtf);
        std::string text;
        for (const TRtfRun& run : document.Runs) {
            text += run.Text + (run.ParagraphEnd ? "\n" : "");
        }
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(document.UnknownControlWords, c.Unknown);
    }
}

}  // namespace
}  // namespace quillmark
