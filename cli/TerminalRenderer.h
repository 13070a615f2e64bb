// Prints the script's output pieces as they come: on a terminal with colours
// and styles (ANSI escape sequences), into a pipe or file as plain text;
// always in UTF-8.
#pragma once

#include <ostream>
#include <string>

#include "engine/ScriptOutput.h"

namespace quillmark::cli {

// Whether output to a stream is coloured: only on a terminal, and not when
// the user asked for none (NO_COLOR set and not empty) or the terminal cannot
// show colours (TERM "dumb"). Term and NoColor are the environment values,
// null when unset.
bool UseColors(bool isTerminal, const char* term, const char* noColor);

// The escape sequence that starts text in Color and Style, or "" for text
// in the terminal's own colour without style. Maroon, red and navy have
// colours of their own; black and every other colour print in the
// terminal's default colour, so that dark and light terminals both show them.
std::string StyleSequence(TColor color, TFontStyles style);

// The reset after styled text.
inline constexpr std::string_view kStyleReset = "\x1b[0m";

class TTerminalRenderer {
public:
    // Colors: write escape sequences. FlushLines: flush after every piece
    // that ends a line, so that a terminal shows each line at once (a pipe is
    // better served by the stream's buffer).
    TTerminalRenderer(std::ostream& out, bool colors, bool flushLines);

    // Prints one piece: its Windows-1251 text in UTF-8, line breaks (CR LF,
    // a lone CR or LF) as LF and NewLine as one more LF; a small blank line
    // (CR LF at size 4) thus becomes an empty line. With colours, each run of
    // text between line breaks is wrapped in the piece's sequence and the
    // reset, so no line ever begins or ends in a colour. Control characters
    // of the text, which could act on the terminal, print as "?".
    void Write(const TOutputPiece& piece);

    // Ends an unfinished last line and flushes.
    void Finish();

private:
    // Adds one run of text without line breaks to Pending, with Sequence
    // and the reset around it.
    void AddRun(std::string_view text, const std::string& sequence);

    std::ostream& out_;
    bool colors_;
    bool flushLines_;
    bool atLineStart_ = true;
    // The piece being printed, written to Out in one call.
    std::string pending_;
};

}  // namespace quillmark::cli
