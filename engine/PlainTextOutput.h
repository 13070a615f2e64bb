// A sink of script output that keeps it as plain text: line breaks as LF,
// colours, styles and sizes dropped.
#pragma once

#include <string>

#include "engine/ScriptOutput.h"

namespace quillmark {

class TPlainTextOutput {
public:
    // Registers itself as an observer of Output until destroyed.
    explicit TPlainTextOutput(TScriptOutput& output);
    ~TPlainTextOutput();
    TPlainTextOutput(const TPlainTextOutput&) = delete;
    TPlainTextOutput& operator=(const TPlainTextOutput&) = delete;

    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

    // One piece as plain text: CR LF and lone CR become LF; NewLine adds one.
    static void Append(std::string& text, const TOutputPiece& piece);

private:
    TScriptOutput& output_;
    TOutputObserverId id_;
    std::string text_;
};

}  // namespace quillmark
