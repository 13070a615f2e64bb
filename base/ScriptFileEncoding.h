// The encoding of a script file: Windows-1251, the core's own, or UTF-8
// (with or without the byte order mark), told apart by the bytes; and the
// way back when the file is written again.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmark {

enum class TScriptBytesKind {
    // Nothing but ASCII: the same in both encodings.
    Ascii,
    Cp1251,
    // Valid UTF-8 with characters beyond ASCII, no byte order mark.
    Utf8,
    // Begins with the UTF-8 byte order mark EF BB BF.
    Utf8Bom,
    // A zero byte, or a control byte no text file holds (every byte below
    // 0x20 but TAB, LF, VT, FF, CR and SUB).
    Binary,
};

TScriptBytesKind DetectScriptBytes(std::string_view bytes);

enum class TScriptFileEncoding { Cp1251, Utf8 };

// What --encoding (and the detection) chooses: "auto" detects, "cp1251"
// takes the bytes as they are, "utf-8" requires UTF-8.
enum class TEncodingChoice { Auto, Cp1251, Utf8 };

// "auto", "cp1251" or "utf-8" (in any letter case; "utf8" too); none for
// anything else.
std::optional<TEncodingChoice> ParseEncodingChoice(std::string_view text);

// Data that is no text: a Windows-1251 message naming the first byte that
// gives it away and its offset (from 0).
class TBinaryScriptError : public std::runtime_error {
public:
    TBinaryScriptError(std::size_t offset, unsigned char byte);
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

// A script file read for the editor: its text as UTF-8 and how to write
// it back.
struct TOpenedScript {
    TScriptFileEncoding Encoding = TScriptFileEncoding::Cp1251;
    bool Bom = false;
    // The text in UTF-8, without the byte order mark.
    std::string Utf8Text;
    // Whether the file was UTF-8 beyond ASCII: its text reaches the core
    // converted to Windows-1251.
    bool Converted = false;
    // When some character of a UTF-8 file has no Windows-1251 byte: the
    // first of them (line and column from 1). The file can only be viewed.
    struct TUnmappable {
        int Line = 0;
        int Column = 0;
        // The character itself (UTF-8) and its code point.
        std::string Character;
        char32_t CodePoint = 0;
    };
    std::optional<TUnmappable> Unmappable;
};

// Reads a file's bytes as Choice says. Raises TBinaryScriptError for binary
// data unless Choice is Cp1251, and TCp1251ConversionError for bytes that
// are not UTF-8 when Choice is Utf8.
TOpenedScript OpenScriptBytes(std::string_view bytes, TEncodingChoice choice);

// The bytes to run: Windows-1251. A UTF-8 file (detected, or chosen) is
// converted exactly; TCp1251ConversionError names the first character the
// code page lacks. Windows-1251 and ASCII files come back as they are.
std::string ScriptBytesToCp1251(std::string_view bytes, TEncodingChoice choice);

// The file's bytes for Utf8Text in Encoding (the byte order mark first when
// Bom); TCp1251ConversionError when Windows-1251 lacks a character.
std::string EncodeScriptText(std::string_view utf8Text, TScriptFileEncoding encoding, bool bom);

}  // namespace quillmark
