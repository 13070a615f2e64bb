#include "engine/ScriptFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

std::string Quoted(std::string_view fileName) {
    return "\"" + std::string(fileName) + "\"";
}

std::string WithCause(std::string message, int error) {
    if (error != 0) {
        message += ": ";
        message += std::strerror(error);
    }
    return message;
}

// Upper case of a Windows-1251 byte: ASCII and Cyrillic letters.
char UpperCp1251(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) {
        return static_cast<char>(byte - 0x20);
    }
    if (byte == 0xB8) {  // ё
        return static_cast<char>(0xA8);
    }
    return c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperCp1251(x) == UpperCp1251(y);
           });
}

// The entry's name in Windows-1251; nothing when it has characters outside it.
std::optional<std::string> Cp1251NameOf(const std::filesystem::path& entry) {
    const std::u8string utf8 = entry.filename().u8string();
    const std::string bytes(utf8.begin(), utf8.end());
    std::string name = Utf8ToCp1251(bytes);
    if (Cp1251ToUtf8(name) != bytes) {
        return std::nullopt;
    }
    return name;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The file Path itself, or else the first (by name) regular file in its
// folder whose name differs from it only in letter case.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& path) {
    if (IsRegularFile(path)) {
        return path;
    }
    const std::optional<std::string> wanted = Cp1251NameOf(path);
    if (!wanted) {
        return std::nullopt;
    }
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> matches;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::optional<std::string> name = Cp1251NameOf(entry.path());
        if (name && SameNameIgnoringCase(*name, *wanted) && IsRegularFile(entry.path())) {
            matches.push_back(entry.path());
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    std::sort(matches.begin(), matches.end());
    return path.has_parent_path() ? matches.front() : matches.front().filename();
}

}  // namespace

std::filesystem::path PathOfName(std::string_view fileName) {
    const std::string utf8 = Cp1251ToUtf8(fileName);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool HasFileExtension(std::string_view fileName) {
    const std::size_t lastSeparator = fileName.find_last_of("/\\");
    const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    return fileName.find('.', nameStart) != std::string_view::npos;
}

std::string ReadWholeFile(std::string_view fileName) {
    return ReadWholeFile(PathOfName(fileName), fileName);
}

std::string ReadWholeFile(const std::filesystem::path& path, std::string_view fileName) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw std::runtime_error(Quoted(fileName) + " — это каталог, а не файл"_cp);
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(
            WithCause("Не удалось открыть файл "_cp + Quoted(fileName), errno));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error(
            WithCause("Не удалось прочитать файл "_cp + Quoted(fileName), errno));
    }
    return std::move(content).str();
}

std::uintmax_t FileSizeOrZero(std::string_view fileName) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(PathOfName(fileName), error);
    return error ? 0 : size;
}

void AppendWholeText(std::string_view fileName, std::string_view text) {
    const std::filesystem::path path = PathOfName(fileName);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        throw std::runtime_error(
            WithCause("Не удалось открыть файл "_cp + Quoted(fileName), errno));
    }
    out.seekp(0, std::ios::end);
    const std::streamoff start = out.tellp();
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    const int writeError = errno;
    const bool written = out.good();
    out.close();
    if (!written || out.fail()) {
        if (start >= 0) {
            std::error_code ignored;
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(start), ignored);
        }
        throw std::runtime_error(
            WithCause("Не удалось записать в файл "_cp + Quoted(fileName), writeError));
    }
}

std::filesystem::path FindScriptFile(std::string_view name,
                                     const std::filesystem::path& scriptFile) {
    std::vector<std::filesystem::path> names{PathOfName(name)};
    if (std::filesystem::path::preferred_separator == '/' &&
        name.find('\\') != std::string_view::npos) {
        // A script written on Windows: its folders are separated by "\".
        std::string slashed(name);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        names.push_back(PathOfName(slashed));
    }
    for (const std::filesystem::path& path : names) {
        std::vector<std::filesystem::path> candidates;
        if (path.is_absolute()) {
            candidates.push_back(path);
        } else {
            if (!scriptFile.empty()) {
                candidates.push_back(scriptFile.parent_path() / path);
            }
            candidates.push_back(path);
        }
        for (const std::filesystem::path& candidate : candidates) {
            if (std::optional<std::filesystem::path> found = FindIgnoringCase(candidate)) {
                return *found;
            }
        }
    }
    throw std::runtime_error("Файл скрипта "_cp + Quoted(name) + " не найден"_cp);
}

}  // namespace quillmark
