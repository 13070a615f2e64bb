#include "cli/TerminalText.h"

#include <cstdint>
#include <cstring>

#include "base/Cp1251.h"

namespace quillmark::cli {

namespace {

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

bool IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
}

// The Windows-1251 table with each control character but the tab as "?",
// and so the undefined byte 0x98 when ReplaceUndefined.
TUtf8Table ControlsReplaced(bool replaceUndefined) {
    TUtf8Table table = Cp1251Utf8Table();
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        if (IsControl(static_cast<char>(byte)) || (replaceUndefined && byte == 0x98)) {
            table[byte] = TUtf8Char{{'?'}, 1};
        }
    }
    return table;
}

}  // namespace

std::size_t PrintableAsciiPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i + sizeof(uint64_t) <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!AllPrintableAscii(word)) {
            break;
        }
        i += sizeof word;
    }
    while (i < text.size() && IsPrintable(text[i])) {
        ++i;
    }
    return i;
}

std::string TerminalText(std::string cp1251) {
    std::string out;
    AppendTerminalText(out, cp1251);
    return out;
}

void AppendTerminalText(std::string& out, std::string_view cp1251) {
    static const TUtf8Table table = ControlsReplaced(false);
    AppendThroughTable(out, cp1251, table);
}

void AppendOutputText(std::string& out, std::string_view cp1251) {
    static const TUtf8Table table = ControlsReplaced(true);
    AppendThroughTable(out, cp1251, table);
}

}  // namespace quillmark::cli
