#include "engine/PlainTextOutput.h"

namespace quillmark {

TPlainTextOutput::TPlainTextOutput(TScriptOutput& output)
    : output_(output),
      id_(output.AddObserver([this](const TOutputPiece& piece) { Append(text_, piece); })) {}

TPlainTextOutput::~TPlainTextOutput() {
    output_.RemoveObserver(id_);
}

void TPlainTextOutput::Append(std::string& text, const TOutputPiece& piece) {
    const std::string_view input = piece.Text;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\r') {
            text += '\n';
            if (i + 1 < input.size() && input[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += input[i];
        }
    }
    if (piece.NewLine) {
        text += '\n';
    }
}

}  // namespace quillmark
