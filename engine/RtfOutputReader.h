// Reads back the RTF document the script output writes (TScriptOutput::
// OutputStream) as styled runs, for front ends whose text views cannot load
// RTF. It knows the subset the writer uses: one font, the colour table of four
// colours, bold, italic, underline, strike-out, font sizes and paragraphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// Colour table indices of the script output.
inline constexpr int kRtfBlack = 0;
inline constexpr int kRtfRed = 1;
inline constexpr int kRtfNavy = 2;
inline constexpr int kRtfMaroon = 3;

// Font size of normal text, in half points.
inline constexpr int kRtfNormalHalfPoints = 20;

// A stretch of text in one style. Adjacent text in the same style forms one
// run; a paragraph's last run has ParagraphEnd set, and an empty paragraph is
// one run with empty text that still carries the paragraph's size.
struct TRtfRun {
    std::string Text;       // UTF-8
    int Color = kRtfBlack;  // kRtfBlack, kRtfRed, kRtfNavy or kRtfMaroon
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int HalfPoints = kRtfNormalHalfPoints;
    bool ParagraphEnd = false;

    bool SameStyle(const TRtfRun& other) const {
        return Color == other.Color && Bold == other.Bold && Italic == other.Italic &&
               Underline == other.Underline && StrikeOut == other.StrikeOut &&
               HalfPoints == other.HalfPoints;
    }
    bool operator==(const TRtfRun&) const = default;
};

struct TRtfDocument {
    std::vector<TRtfRun> Runs;
    // Control words and symbols outside the subset, and destinations skipped
    // because they are unknown: none for the script output's own documents.
    int UnknownControlWords = 0;
};

// Never throws for malformed input: what it cannot read is counted as unknown
// or taken as text. Text bytes are Windows-1251; raw CR and LF are ignored as
// RTF says, and the blank the writer puts before each "\par" it makes of a
// line break inside a piece is dropped, so each run holds the printed text.
TRtfDocument ReadRtfOutput(std::string_view rtf);

}  // namespace quillmark
