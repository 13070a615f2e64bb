#include "engine/RtfOutputReader.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

// The colour table's fifth entry repeats navy.
constexpr int kColourTableSize = 5;
constexpr int kRepeatedNavy = 4;

struct TGroupState {
    TRtfRun Format;
    // Text of a skipped group (font and colour tables, unknown destinations)
    // is not part of the document.
    bool Skipped = false;
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class TReader {
public:
    explicit TReader(std::string_view rtf) : rtf_(rtf) {}

    TRtfDocument Read() {
        std::size_t i = 0;
        while (i < rtf_.size()) {
            const char c = rtf_[i];
            if (c == '{') {
                groups_.push_back(State());
                ++i;
            } else if (c == '}') {
                if (groups_.empty()) {
                    ++document_.UnknownControlWords;
                } else {
                    ChangeFormat(groups_.back().Format);
                    skipped_ = groups_.back().Skipped;
                    groups_.pop_back();
                }
                ++i;
            } else if (c == '\\') {
                i = ReadControl(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                if (c == ' ') {
                    lastBlank_ = i;
                }
                AddText(c);
                ++i;
            }
        }
        FlushText();
        return std::move(document_);
    }

private:
    TGroupState State() const { return TGroupState{format_, skipped_}; }

    // Reads what follows a backslash at Pos; returns the position after it.
    std::size_t ReadControl(std::size_t pos) {
        if (pos >= rtf_.size()) {
            ++document_.UnknownControlWords;
            return pos;
        }
        const char first = rtf_[pos];
        if (!IsLetter(first)) {
            return ReadControlSymbol(pos);
        }
        const std::size_t wordStart = pos;
        while (pos < rtf_.size() && IsLetter(rtf_[pos])) {
            ++pos;
        }
        const std::string_view word = rtf_.substr(wordStart, pos - wordStart);
        std::optional<int64_t> parameter;
        bool negative = false;
        if (pos < rtf_.size() && rtf_[pos] == '-' && pos + 1 < rtf_.size() &&
            IsDigit(rtf_[pos + 1])) {
            negative = true;
            ++pos;
        }
        if (pos < rtf_.size() && IsDigit(rtf_[pos])) {
            int64_t value = 0;
            while (pos < rtf_.size() && IsDigit(rtf_[pos])) {
                if (value < 1'000'000'000) {
                    value = value * 10 + (rtf_[pos] - '0');
                }
                ++pos;
            }
            parameter = negative ? -value : value;
        }
        // Whether the backslash follows a blank of the text (not one ending
        // a control word).
        const bool blankBefore = lastBlank_ && *lastBlank_ + 2 == wordStart;
        // A blank ends the word and belongs to it.
        if (pos < rtf_.size() && rtf_[pos] == ' ') {
            ++pos;
        }
        ApplyWord(word, parameter, blankBefore);
        return pos;
    }

    std::size_t ReadControlSymbol(std::size_t pos) {
        const char symbol = rtf_[pos];
        if (symbol == '\\' || symbol == '{' || symbol == '}') {
            AddText(symbol);
            return pos + 1;
        }
        if (symbol == '\'' && pos + 2 < rtf_.size()) {
            const int high = HexValue(rtf_[pos + 1]);
            const int low = HexValue(rtf_[pos + 2]);
            if (high >= 0 && low >= 0) {
                AddText(static_cast<char>(high * 16 + low));
                return pos + 3;
            }
        }
        if (symbol == '*') {
            // An optional destination this reader does not know.
            skipped_ = true;
        }
        ++document_.UnknownControlWords;
        return pos + 1;
    }

    void ApplyWord(std::string_view word, std::optional<int64_t> parameter, bool blankBefore) {
        if (word == "par") {
            if (!skipped_) {
                EndParagraph(blankBefore);
            }
            return;
        }
        if (word == "fonttbl" || word == "colortbl") {
            skipped_ = true;
            return;
        }
        if (skipped_ || word == "rtf" || word == "ansi" || word == "f") {
            // Inside the tables every word is part of them; the document's
            // character set and its one font need nothing.
            return;
        }
        TRtfRun format = format_;
        const bool on = !parameter || *parameter != 0;
        if (word == "b") {
            format.Bold = on;
        } else if (word == "i") {
            format.Italic = on;
        } else if (word == "ul") {
            format.Underline = on;
        } else if (word == "ulnone") {
            format.Underline = false;
        } else if (word == "strike") {
            format.StrikeOut = on;
        } else if (word == "cf" && parameter && *parameter >= 0 && *parameter < kColourTableSize) {
            format.Color = *parameter == kRepeatedNavy ? kRtfNavy : static_cast<int>(*parameter);
        } else if (word == "fs" && parameter && *parameter > 0 && *parameter < 4096) {
            format.HalfPoints = static_cast<int>(*parameter);
        } else {
            ++document_.UnknownControlWords;
            return;
        }
        ChangeFormat(format);
    }

    void ChangeFormat(const TRtfRun& format) {
        if (!pending_.empty() && !format.SameStyle(format_)) {
            FlushText();
        }
        format_.Color = format.Color;
        format_.Bold = format.Bold;
        format_.Italic = format.Italic;
        format_.Underline = format.Underline;
        format_.StrikeOut = format.StrikeOut;
        format_.HalfPoints = format.HalfPoints;
    }

    void AddText(char c) {
        if (!skipped_) {
            pending_ += c;
        }
    }

    // Moves the pending text into a run, joining it to the last run when
    // that one has the same style and does not end its paragraph.
    void FlushText() {
        if (pending_.empty()) {
            return;
        }
        std::vector<TRtfRun>& runs = document_.Runs;
        if (runs.empty() || runs.back().ParagraphEnd || !runs.back().SameStyle(format_)) {
            TRtfRun run = format_;
            run.Text.clear();
            run.ParagraphEnd = false;
            runs.push_back(std::move(run));
        }
        AppendCp1251AsUtf8(runs.back().Text, pending_);
        pending_.clear();
    }

    void EndParagraph(bool blankBefore) {
        if (blankBefore && !pending_.empty() && pending_.back() == ' ') {
            pending_.pop_back();
        }
        FlushText();
        std::vector<TRtfRun>& runs = document_.Runs;
        if (runs.empty() || runs.back().ParagraphEnd) {
            // An empty paragraph: one run carrying its style.
            TRtfRun run = format_;
            run.Text.clear();
            runs.push_back(std::move(run));
        }
        runs.back().ParagraphEnd = true;
    }

    std::string_view rtf_;
    std::optional<std::size_t> lastBlank_;
    TRtfDocument document_;
    TRtfRun format_;
    bool skipped_ = false;
    std::vector<TGroupState> groups_;
    // Windows-1251 text not yet in a run, in the style format_.
    std::string pending_;
};

}  // namespace

TRtfDocument ReadRtfOutput(std::string_view rtf) {
    return TReader(rtf).Read();
}

}  // namespace quillmark
