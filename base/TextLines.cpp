#include "base/TextLines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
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

namespace {

[[noreturn]] void TooLarge(const std::string& path, std::uint64_t maxBytes) {
    throw std::runtime_error("Файл \""_cp + Utf8ToCp1251(path) +
                             "\" слишком велик для скрипта: больше "_cp + std::to_string(maxBytes) +
                             " байт"_cp);
}

}  // namespace

std::string ReadScriptFile(const std::string& path, std::uint64_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw std::runtime_error("\""_cp + Utf8ToCp1251(path) +
                                 "\" — это каталог, а не файл скрипта"_cp);
    }
    if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_socket(status)) {
        throw std::runtime_error("\""_cp + Utf8ToCp1251(path) +
                                 "\" — это устройство, а не файл скрипта"_cp);
    }
    std::uintmax_t size = 0;
    if (fs::is_regular_file(status)) {
        size = fs::file_size(path, ec);
        if (!ec && size > maxBytes) {
            TooLarge(path, maxBytes);
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Не удалось открыть файл \""_cp + Utf8ToCp1251(path) +
                                 "\": " + std::strerror(errno));
    }
    std::string content;
    // A regular file is read at once into a string of its size; anything
    // else (a pipe), and whatever a growing file has beyond that size, comes
    // in pieces, never beyond the limit.
    if (!ec && size > 0) {
        content.resize(static_cast<std::size_t>(size));
        in.read(content.data(), static_cast<std::streamsize>(size));
        content.resize(static_cast<std::size_t>(in.gcount()));
    }
    constexpr std::size_t kPiece = 64 * 1024;
    while (in.good()) {
        const std::size_t old = content.size();
        content.resize(old + kPiece);
        in.read(content.data() + old, static_cast<std::streamsize>(kPiece));
        content.resize(old + static_cast<std::size_t>(in.gcount()));
        if (content.size() > maxBytes) {
            TooLarge(path, maxBytes);
        }
    }
    if (in.bad()) {
        throw std::runtime_error("Не удалось прочитать файл \""_cp + Utf8ToCp1251(path) + "\"");
    }
    return content;
}

}  // namespace quillmark
