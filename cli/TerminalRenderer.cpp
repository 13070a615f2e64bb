#include "cli/TerminalRenderer.h"

#include <algorithm>
#include <cstring>

#include "cli/TerminalText.h"
#include "engine/Cp1251.h"

namespace quillmark::cli {

namespace {

// Bytes that would reach the terminal as control characters. 0x98 is
// undefined in Windows-1251 and converts to the C1 control U+0098.
bool IsControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98;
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
    // Printable ASCII without colours, the most of a plain run's output (rows
    // of a query, echoed statements), goes out as it is.
    if (!colors_ && PrintableAsciiPrefix(piece.Text) == piece.Text.size()) {
        pending_.assign(piece.Text);
        if (!piece.Text.empty()) {
            atLineStart_ = false;
        }
        if (piece.NewLine) {
            pending_ += '\n';
            atLineStart_ = true;
        }
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        if (piece.NewLine && flushLines_) {
            out_.flush();
        }
        return;
    }
    const std::string sequence = colors_ ? StyleSequence(piece.Color, piece.Style) : std::string();
    const std::string_view text = piece.Text;
    pending_.clear();
    bool endedLine = false;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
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
    if (piece.NewLine) {
        pending_ += '\n';
        atLineStart_ = true;
        endedLine = true;
    }
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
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
    // Printable ASCII is copied in runs, other letters converted in runs,
    // control characters replaced one by one.
    std::size_t runStart = 0;
    for (std::size_t i = PrintableAsciiPrefix(text); i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            continue;
        }
        pending_.append(text.data() + runStart, i - runStart);
        if (IsControl(byte)) {
            pending_ += '?';
            runStart = i + 1;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80 &&
               !IsControl(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        AppendCp1251AsUtf8(pending_, text.substr(i, end - i));
        runStart = end;
        i = end - 1;
    }
    pending_.append(text.data() + runStart, text.size() - runStart);
    if (!sequence.empty()) {
        pending_ += kStyleReset;
    }
    atLineStart_ = false;
}

}  // namespace quillmark::cli
