#include "cli/TerminalText.h"

#include "engine/Cp1251.h"

namespace quillmark::cli {

namespace {

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

}  // namespace

std::string TerminalText(std::string cp1251) {
    for (char& c : cp1251) {
        if (IsControl(c)) {
            c = '?';
        }
    }
    return Cp1251ToUtf8(cp1251);
}

void AppendTerminalText(std::string& out, std::string_view cp1251) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        if (IsControl(cp1251[i])) {
            AppendCp1251AsUtf8(out, cp1251.substr(start, i - start));
            out += '?';
            start = i + 1;
        }
    }
    AppendCp1251AsUtf8(out, cp1251.substr(start));
}

}  // namespace quillmark::cli
