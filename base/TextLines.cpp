#include "base/TextLines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// The size of a large page: a buffer aligned to it and asked for in large
// pages costs one page fault for every 2 MB instead of one for every 4 KB.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

TScriptFileBytes::TScriptFileBytes(const std::string& path, std::uint64_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    bool read = false;
    if (!ec && size > 0 && size <= maxBytes) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            try {
                read = ReadRegular(fd, static_cast<std::size_t>(size), path);
            } catch (...) {
                ::close(fd);
                Release();
                throw;
            }
            ::close(fd);
        }
    }
    if (!read) {
        // Everything else, and every error, as ReadScriptFile has them.
        Release();
        fallback_ = ReadScriptFile(path, maxBytes);
        text_ = fallback_;
    }
}
TScriptFileBytes::~TScriptFileBytes() {
    Release();
}

bool TScriptFileBytes::ReadRegular(int fd, std::size_t size, const std::string& path) {
    // Room for the file, one spare byte to notice a file that grew, and for
    // aligning the start to a large page.
    mappingSize_ = size + 1 + kLargePage;
    mapping_ =
        ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        return false;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(mapping_);
    char* buffer = reinterpret_cast<char*>((address + kLargePage - 1) & ~(kLargePage - 1));
    // Only a hint: without large pages the buffer works the same.
    ::madvise(buffer, size + 1, MADV_HUGEPAGE);
    std::size_t done = 0;
    while (done <= size) {
        const ssize_t count = ::read(fd, buffer + done, size + 1 - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw std::runtime_error("Не удалось прочитать файл \""_cp + Utf8ToCp1251(path) + "\"");
        }
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    if (done > size) {
        // The file grew while it was read: all of it as ReadScriptFile reads it.
        return false;
    }
    text_ = std::string_view(buffer, done);
    return true;
}

void TScriptFileBytes::Release() {
    if (mapping_ != nullptr) {
        ::munmap(mapping_, mappingSize_);
        mapping_ = nullptr;
    }
    text_ = {};
}

}  // namespace quillmark
