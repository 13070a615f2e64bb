#include "engine/TextLines.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Cp1251.h"
#include "engine/LineReader.h"

namespace quillmark {

TStringList SplitLines(std::string_view text) {
    TStringList lines;
    TLineReader reader(text);
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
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
