#include "engine/ScriptOutput.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/SpoolFile.h"

namespace quillmark {

namespace {

// Colour table: black \cf0, red \cf1, navy \cf2, maroon \cf3; entry 4 (navy
// again) is never selected. The only font is Courier New, Cyrillic, 10 points.
constexpr std::string_view kDocumentHeader =
    "{\\rtf\\ansi {\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
    "\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green0\\blue128;}"
    "{\\fonttbl\\f0\\fnil\\fcharset204 Courier New;}\\f0\\fs20";
constexpr std::string_view kDocumentEnd = "}";
constexpr std::string_view kLineEnd = "\r\n";
// Bold, underline, colour and size back to normal; italic and strike-out stay.
constexpr std::string_view kFragmentReset = "\\b0\\ul0\\cf0\\fs20";
constexpr std::string_view kParagraph = "\\par";
constexpr int32_t kNormalSize = 10;

std::string_view ColourCommand(TColor color) {
    switch (color) {
        case clBlack:
            return "\\cf0 ";
        case clRed:
            return "\\cf1 ";
        case clNavy:
            return "\\cf2 ";
        case clMaroon:
            return "\\cf3 ";
        default:
            return {};
    }
}

// The fragment of one piece, without its closing "\par": style commands
// (underline, strike-out, italic, bold), colour, size other than 10, the text
// with "\", "{" and "}" escaped and each line break (CR LF or LF) made " \par ",
// then the reset.
std::string RtfFragment(std::string_view text, TColor color, TFontStyles style, int32_t size) {
    std::string fragment;
    fragment.reserve(text.size() + 48);
    if (style.Contains(fsUnderline)) {
        fragment += "\\ul ";
    }
    if (style.Contains(fsStrikeOut)) {
        fragment += "\\strike ";
    }
    if (style.Contains(fsItalic)) {
        fragment += "\\i ";
    }
    if (style.Contains(fsBold)) {
        fragment += "\\b ";
    }
    fragment += ColourCommand(color);
    if (size != kNormalSize) {
        fragment += "\\fs";
        fragment += std::to_string(2 * static_cast<int64_t>(size));
        fragment += ' ';
    }
    // Plain characters are copied in runs up to the next one that needs care.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' && c != '{' && c != '}' && c != '\n' && c != '\r') {
            continue;
        }
        fragment.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        if (c == '\n') {
            fragment += " \\par ";
        } else if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                fragment += " \\par ";
                ++i;
                runStart = i + 1;
            } else {
                fragment += c;
            }
        } else {
            fragment += '\\';
            fragment += c;
        }
    }
    fragment.append(text.data() + runStart, text.size() - runStart);
    fragment += kFragmentReset;
    return fragment;
}

// A plain scan: find_first_of with a set of characters searches the set once
// per character of the item, which showed in every same-line piece.
bool HasLineBreak(const std::string& item) {
    return std::any_of(item.begin(), item.end(), [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

void TScriptOutput::AddOutput(std::string_view text, TColor color, TFontStyles style, int32_t size,
                              bool newLine) {
    if (spool_) {
        AppendToSpoolFile(spoolFile_, text, newLine);
    }
    if (keepLines_) {
        std::string fragment = RtfFragment(text, color, style, size);
        if (newLine) {
            fragment += kParagraph;
            lines_.push_back(std::move(fragment));
        } else {
            AppendSameLine(std::move(fragment));
        }
    }
    const TOutputPiece piece{text, color, style, size, newLine};
    for (const auto& entry : observers_) {
        entry.second(piece);
    }
}

// A same-line piece is added as the buffer's text plus the fragment, set back
// as the buffer's text. The text holds every item followed by CR LF, and
// setting it splits it again at each CR LF, lone LF and lone CR. So the
// fragment starts an item of its own (split at any lone CR it holds; it never
// ends in one), and the existing items stay except those holding a lone CR,
// which come apart there. Fragments carry no LF, and only items added as whole
// lines since the last same-line piece can still hold a CR: only those are
// looked at, each once, which keeps the buffer linear in the output.
void TScriptOutput::AppendSameLine(std::string fragment) {
    const auto firstBroken = std::find_if(
        lines_.begin() + static_cast<std::ptrdiff_t>(unsplitFrom_), lines_.end(), HasLineBreak);
    if (firstBroken != lines_.end()) {
        TStringList tail(std::make_move_iterator(firstBroken),
                         std::make_move_iterator(lines_.end()));
        lines_.erase(firstBroken, lines_.end());
        for (std::string& item : tail) {
            if (!HasLineBreak(item)) {
                lines_.push_back(std::move(item));
                continue;
            }
            item += kLineEnd;
            for (std::string& part : SplitLines(item)) {
                lines_.push_back(std::move(part));
            }
        }
    }
    if (HasLineBreak(fragment)) {
        for (std::string& part : SplitLines(fragment)) {
            lines_.push_back(std::move(part));
        }
    } else {
        lines_.push_back(std::move(fragment));
    }
    unsplitFrom_ = lines_.size();
}

void TScriptOutput::ClearOutput() {
    lines_.clear();
    unsplitFrom_ = 0;
}

std::string TScriptOutput::OutputStream() const {
    std::size_t size = kDocumentHeader.size() + kDocumentEnd.size();
    for (const std::string& item : lines_) {
        size += item.size() + kLineEnd.size();
    }
    std::string document;
    document.reserve(size);
    document += kDocumentHeader;
    for (const std::string& item : lines_) {
        document += item;
        document += kLineEnd;
    }
    document += kDocumentEnd;
    return document;
}

TOutputObserverId TScriptOutput::AddObserver(TOutputObserver observer) {
    if (!observer) {
        throw std::invalid_argument("TScriptOutput::AddObserver: empty observer");
    }
    const TOutputObserverId id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void TScriptOutput::RemoveObserver(TOutputObserverId id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace quillmark
