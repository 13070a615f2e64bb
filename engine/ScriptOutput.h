// The script engine's output: one entry, AddOutput, feeding the RTF buffer,
// the spool file and any number of observers.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TextLines.h"

namespace quillmark {

// Windows colour values: lowest byte red, then green, then blue.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clNavy = 0x800000;
// The "default" colour: prints with no colour command of its own.
inline constexpr TColor clDefault = 0x20000000;

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles: {} is empty, {fsBold, fsUnderline} holds two.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle style : styles) {
            bits_ |= Bit(style);
        }
    }

    constexpr bool Contains(TFontStyle style) const { return (bits_ & Bit(style)) != 0; }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    static constexpr uint8_t Bit(TFontStyle style) { return static_cast<uint8_t>(1u << style); }

    uint8_t bits_ = 0;
};

// One printed piece as AddOutput received it. Text lives only during the call.
struct TOutputPiece {
    std::string_view Text;
    TColor Color = clDefault;
    TFontStyles Style;
    int32_t Size = 10;
    bool NewLine = false;
};

using TOutputObserver = std::function<void(const TOutputPiece& piece)>;
using TOutputObserverId = uint32_t;

class TScriptOutput {
public:
    TScriptOutput() = default;
    TScriptOutput(const TScriptOutput&) = delete;
    TScriptOutput& operator=(const TScriptOutput&) = delete;

    // Prints one piece (Windows-1251 text at Size points). In this order:
    // appends Text to the spool file when spooling is on (TSpoolFileError
    // escapes and nothing else happens), stores the piece's RTF fragment, then
    // passes the piece to every observer in the order they were added. With
    // NewLine the fragment ends its output line; without, the next piece
    // continues the same line.
    void AddOutput(std::string_view text, TColor color, TFontStyles style, int32_t size,
                   bool newLine);

    // Empties the RTF buffer; the spool file and the observers stay.
    void ClearOutput();
    // Whether AddOutput stores the RTF fragments (true at first). A front end
    // that never reads the buffer turns it off; the spool file and the
    // observers get every piece either way.
    bool KeepLines() const { return keepLines_; }
    void SetKeepLines(bool keep) { keepLines_ = keep; }

    // The RTF buffer: fragments, the line-ending ones closed by "\par".
    const TStringList& OutputLines() const { return lines_; }

    // The whole output as one RTF document: header, every item of
    // OutputLines followed by CR LF, closing brace.
    std::string OutputStream() const;

    bool Spool() const { return spool_; }
    void SetSpool(bool spool) { spool_ = spool; }
    const std::string& SpoolFile() const { return spoolFile_; }
    void SetSpoolFile(std::string fileName) { spoolFile_ = std::move(fileName); }

    // Observers must not be added or removed from inside a notification.
    // Adding an empty function throws std::invalid_argument; removing an id
    // that is not registered does nothing.
    TOutputObserverId AddObserver(TOutputObserver observer);
    void RemoveObserver(TOutputObserverId id);

private:
    void AppendSameLine(std::string fragment);

    TStringList lines_;
    // Items from here on were added as whole lines and may still hold a lone
    // CR; a same-line piece splits them like every other item (see the .cpp).
    std::size_t unsplitFrom_ = 0;
    bool keepLines_ = true;
    bool spool_ = false;
    std::string spoolFile_;
    std::vector<std::pair<TOutputObserverId, TOutputObserver>> observers_;
    TOutputObserverId nextObserverId_ = 1;
};

}  // namespace quillmark
