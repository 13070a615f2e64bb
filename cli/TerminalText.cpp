#include "cli/TerminalText.h"

#include "engine/Cp1251.h"

namespace quillmark::cli {

std::string TerminalText(std::string cp1251) {
    for (char& c : cp1251) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            c = '?';
        }
    }
    return Cp1251ToUtf8(cp1251);
}

}  // namespace quillmark::cli
