/*
 * Classifies a script file's bytes as binary, ASCII, Windows-1251, UTF-8, or UTF-8 with a byte
 * order mark. The classification drives three paths. OpenScriptBytes gives the editor UTF-8 text
 * and records how to write it back. ScriptBytesToCp1251 gives the core Windows-1251 bytes.
 * EncodeScriptText turns edited UTF-8 back into file bytes. Binary data raises TBinaryScriptError
 * with the offset that FirstBinaryByte finds.
 */
#include "base/ScriptFileEncoding.h"

#include <cstdio>

#include "base/AsciiText.h"
#include "base/Cp1251.h"

namespace quillmark {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Bytes 0x20 and above never count as binary, and neither do the usual whitespace controls or SUB
// (0x1A). Every other control byte, zero included, does.
bool IsBinaryByte(unsigned char byte) {
    if (byte >= 0x20) {
        return false;
    }
    return byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r' &&
           byte != 0x1A;
}

// The length of the well-formed UTF-8 sequence at Text[At], 0 if there is
// none (overlong forms, surrogates and code points beyond U+10FFFF count as
// malformed).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t smallest = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // E0 80 80, for example, decodes to 0, which is below 0x800, so the sequence counts as
    // malformed.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Called only after DetectScriptBytes has returned Binary, so the offset it finds is inside Bytes
// and Bytes[offset] can be read.
std::size_t FirstBinaryByte(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (IsBinaryByte(static_cast<unsigned char>(bytes[i]))) {
            return i;
        }
    }
    return bytes.size();
}

std::string BinaryMessage(std::size_t offset, unsigned char byte) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
    return Utf8ToCp1251("Файл не похож на текст скрипта: байт " + std::string(code) +
                        " по смещению " + std::to_string(offset));
}

}  // namespace

// A single pass checks every byte for binary data. Only bytes of 0x80 and above go to the UTF-8
// test. The byte order mark is checked only after the whole scan, so a binary byte anywhere
// outranks it.
TScriptBytesKind DetectScriptBytes(std::string_view bytes) {
    bool ascii = true;
    bool utf8 = true;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (IsBinaryByte(byte)) {
            return TScriptBytesKind::Binary;
        }
        if (byte < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        // After the first malformed sequence no more decoding is tried: the file is already
        // Windows-1251, and the scan only keeps looking for binary bytes.
        const std::size_t length = utf8 ? Utf8SequenceLength(bytes, i) : 0;
        if (length == 0) {
            utf8 = false;
            ++i;
        } else {
            i += length;
        }
    }
    // A file with the mark is Utf8Bom even if later bytes are not valid UTF-8; OpenScriptBytes
    // then rethrows the conversion error for it.
    if (bytes.starts_with(kUtf8Bom)) {
        return TScriptBytesKind::Utf8Bom;
    }
    if (ascii) {
        return TScriptBytesKind::Ascii;
    }
    return utf8 ? TScriptBytesKind::Utf8 : TScriptBytesKind::Cp1251;
}

std::optional<TEncodingChoice> ParseEncodingChoice(std::string_view text) {
    const std::string upper = UpperCaseAscii(text);
    if (upper == "AUTO") {
        return TEncodingChoice::Auto;
    }
    if (upper == "CP1251") {
        return TEncodingChoice::Cp1251;
    }
    if (upper == "UTF-8" || upper == "UTF8") {
        return TEncodingChoice::Utf8;
    }
    return std::nullopt;
}

TBinaryScriptError::TBinaryScriptError(std::size_t offset, unsigned char byte)
    : std::runtime_error(BinaryMessage(offset, byte)), offset_(offset) {}

// A Cp1251 choice skips both detection and the binary check. Under Auto, ASCII and Windows-1251
// files are converted from Windows-1251 and keep the default Cp1251 encoding.
TOpenedScript OpenScriptBytes(std::string_view bytes, TEncodingChoice choice) {
    TOpenedScript opened;
    if (choice == TEncodingChoice::Cp1251) {
        opened.Utf8Text = Cp1251ToUtf8(bytes);
        return opened;
    }
    const TScriptBytesKind kind = DetectScriptBytes(bytes);
    if (kind == TScriptBytesKind::Binary) {
        const std::size_t offset = FirstBinaryByte(bytes);
        throw TBinaryScriptError(offset, static_cast<unsigned char>(bytes[offset]));
    }
    // An explicit Utf8 choice takes even ASCII or Windows-1251 bytes as UTF-8; malformed bytes
    // then fail in the check below.
    const bool utf8 = choice == TEncodingChoice::Utf8 || kind == TScriptBytesKind::Utf8 ||
                      kind == TScriptBytesKind::Utf8Bom;
    if (!utf8) {
        opened.Utf8Text = Cp1251ToUtf8(bytes);
        return opened;
    }
    opened.Encoding = TScriptFileEncoding::Utf8;
    opened.Bom = bytes.starts_with(kUtf8Bom);
    const std::string_view text = opened.Bom ? bytes.substr(kUtf8Bom.size()) : bytes;
    try {
        // Runs only to validate the text; the converted result is discarded. A malformed sequence
        // is rethrown. A character the code page lacks is only recorded, and the text is still
        // opened.
        Utf8ToCp1251Exact(text);
    } catch (const TCp1251ConversionError& error) {
        if (error.CodePoint() == 0) {
            // Not UTF-8 at all although it was asked for.
            throw;
        }
        opened.Unmappable = TOpenedScript::TUnmappable{error.Line(), error.Column(),
                                                       error.Character(), error.CodePoint()};
    }
    opened.Utf8Text = std::string(text);
    // An ASCII file opened as UTF-8 needs no conversion for the core, so Converted stays false for
    // it.
    opened.Converted = kind != TScriptBytesKind::Ascii;
    return opened;
}

// Under Auto, only detected UTF-8 is converted; ASCII and Windows-1251 bytes come back as they
// are. A Utf8 choice converts every file exactly, after dropping a leading byte order mark.
std::string ScriptBytesToCp1251(std::string_view bytes, TEncodingChoice choice) {
    if (choice == TEncodingChoice::Cp1251) {
        return std::string(bytes);
    }
    const TScriptBytesKind kind = DetectScriptBytes(bytes);
    if (kind == TScriptBytesKind::Binary) {
        const std::size_t offset = FirstBinaryByte(bytes);
        throw TBinaryScriptError(offset, static_cast<unsigned char>(bytes[offset]));
    }
    if (choice == TEncodingChoice::Auto && kind != TScriptBytesKind::Utf8 &&
        kind != TScriptBytesKind::Utf8Bom) {
        return std::string(bytes);
    }
    return Utf8ToCp1251Exact(bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes);
}

// For Windows-1251, a character the code page lacks throws instead of being replaced. For UTF-8,
// the text is returned unchanged with the mark put first when Bom is set.
std::string EncodeScriptText(std::string_view utf8Text, TScriptFileEncoding encoding, bool bom) {
    if (encoding == TScriptFileEncoding::Cp1251) {
        return Utf8ToCp1251Exact(utf8Text);
    }
    std::string bytes(bom ? kUtf8Bom : std::string_view());
    bytes += utf8Text;
    return bytes;
}

}  // namespace quillmark
