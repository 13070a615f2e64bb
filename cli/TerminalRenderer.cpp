#include "cli/TerminalRenderer.h"

#include <cstdint>
#include <cstring>

#include "base/Cp1251.h"
#include "cli/TerminalText.h"

namespace quillmark::cli {

namespace {

// Where the next line break (CR or LF) from From is; Text's size when none.
// Eight bytes without a control character (none below 0x20: a borrow test,
// exact as it is only asked whether any byte is) are passed at once.
std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    while (from + sizeof(uint64_t) <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + from, sizeof word);
        if (((word - kOnes * 0x20) & ~word & kHighBits) != 0) {
            break;
        }
        from += sizeof word;
    }
    while (from < text.size() && text[from] != '\r' && text[from] != '\n') {
        ++from;
    }
    return from;
}

}  // namespace

bool UseColors(bool isTerminal, const char* term, const char* noColor) {
    if (!isTerminal) {
        return false;
    }
    if (noColor != nullptr && noColor[0] != '\0') {
        return false;
    }
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

std::string StyleSequence(TColor color, TFontStyles style) {
    std::string codes;
    const auto add = [&codes](const char* code) {
        if (!codes.empty()) {
            codes += ';';
        }
        codes += code;
    };
    if (style.Contains(fsBold)) {
        add("1");
    }
    if (style.Contains(fsItalic)) {
        add("3");
    }
    if (style.Contains(fsUnderline)) {
        add("4");
    }
    if (style.Contains(fsStrikeOut)) {
        add("9");
    }
    switch (color) {
        case clMaroon:
            add("31");
            break;
        case clRed:
            add("91");
            break;
        case clNavy:
            add("34");
            break;
        default:
            break;
    }
    return codes.empty() ? std::string() : "\x1b[" + codes + "m";
}

TTerminalRenderer::TTerminalRenderer(std::ostream& out, bool colors, bool flushLines)
    : out_(out), colors_(colors), flushLines_(flushLines) {}

void TTerminalRenderer::Write(const TOutputPiece& piece) {
    const std::string_view text = piece.Text;
    pending_.clear();
    bool endedLine = false;
    // Printable ASCII without colours, the most of a plain run's output (rows
    // of a query, echoed statements), goes out as it is.
    if (!colors_ && PrintableAsciiPrefix(text) == text.size()) {
        pending_.append(text);
        if (!text.empty()) {
            atLineStart_ = false;
        }
    } else {
        const std::string sequence =
            colors_ ? StyleSequence(piece.Color, piece.Style) : std::string();
        std::size_t runStart = 0;
        for (std::size_t i = FindLineBreak(text, 0); i < text.size();
             i = FindLineBreak(text, runStart)) {
            AddRun(text.substr(runStart, i - runStart), sequence);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            pending_ += '\n';
            atLineStart_ = true;
            endedLine = true;
            runStart = i + 1;
        }
        AddRun(text.substr(runStart), sequence);
    }
    if (piece.NewLine) {
        pending_ += '\n';
        atLineStart_ = true;
        endedLine = true;
    }
    // Straight into the stream's buffer: the stream's own checks around a
    // write (tied stream, unit buffering) never apply to the output stream
    // and cost as much as the copy; a failed write fails its next flush.
    out_.rdbuf()->sputn(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    if (endedLine && flushLines_) {
        out_.flush();
    }
}

void TTerminalRenderer::Finish() {
    if (!atLineStart_) {
        out_ << '\n';
        atLineStart_ = true;
    }
    out_.flush();
}

void TTerminalRenderer::AddRun(std::string_view text, const std::string& sequence) {
    if (text.empty()) {
        return;
    }
    pending_ += sequence;
    AppendOutputText(pending_, text);
    if (!sequence.empty()) {
        pending_ += kStyleReset;
    }
    atLineStart_ = false;
}

}  // namespace quillmark::cli
