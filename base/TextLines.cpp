#include "base/TextLines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/Cp1251.h"
#include "base/LineReader.h"

namespace quillmark {

TStringList SplitLines(std::string_view text) {
    // The lines are counted first, so that the list is allocated once at its
    // size (a script's list lives as long as the script).
    std::string_view line;
    std::size_t count = 0;
    for (TLineReader counter(text); counter.Next(line);) {
        ++count;
    }
    TStringList lines;
    lines.reserve(count);
    for (TLineReader reader(text); reader.Next(line);) {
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
    std::string content;
    // A regular file is read at once into a string of its size; anything
    // else (a pipe), and whatever a growing file has beyond that size, comes
    // through the stream.
    const std::uintmax_t size =
        std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    if (!ec && size > 0) {
        content.resize(static_cast<std::size_t>(size));
        in.read(content.data(), static_cast<std::streamsize>(size));
        content.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.good()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        content += std::move(rest).str();
    }
    if (in.bad()) {
        throw std::runtime_error("Не удалось прочитать файл \""_cp + Utf8ToCp1251(path) + "\"");
    }
    return content;
}

}  // namespace quillmark
