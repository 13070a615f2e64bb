#include "engine/TextLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Cp1251.h"

namespace quillmark {

namespace {

// Position of the first C in Text from Pos on; the size of Text when none.
std::size_t FindOrEnd(std::string_view text, char c, std::size_t pos) {
    const std::size_t found = text.find(c, pos);
    return found == std::string_view::npos ? text.size() : found;
}

}  // namespace

TStringList SplitLines(std::string_view text) {
    TStringList lines;
    // The next CR and the next LF are each looked for (memchr) only once the
    // lines have passed the last one found, so that a text whose lines all
    // end the same way is still read once.
    std::size_t nextCr = FindOrEnd(text, '\r', 0);
    std::size_t nextLf = FindOrEnd(text, '\n', 0);
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (nextCr < begin) {
            nextCr = FindOrEnd(text, '\r', begin);
        }
        if (nextLf < begin) {
            nextLf = FindOrEnd(text, '\n', begin);
        }
        const std::size_t end = std::min(nextCr, nextLf);
        lines.emplace_back(text.substr(begin, end - begin));
        if (end == text.size()) {
            break;
        }
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        begin = end + (crLf ? 2 : 1);
    }
    return lines;
}

std::string JoinLines(const TStringList& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string ReadScriptFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw std::runtime_error("\""_cp + Utf8ToCp1251(path) +
                                 "\" — это каталог, а не файл скрипта"_cp);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Не удалось открыть файл \""_cp + Utf8ToCp1251(path) +
                                 "\": " + std::strerror(errno));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error("Не удалось прочитать файл \""_cp + Utf8ToCp1251(path) + "\"");
    }
    return std::move(content).str();
}

}  // namespace quillmark
