#include "base/TextLines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The size of a large page: a buffer aligned to it and asked for in large
// pages costs one page fault for every 2 MB instead of one for every 4 KB.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

void ThrowDirectory(const std::string& path) {
    throw std::runtime_error("\""_cp + Utf8ToCp1251(path) +
                             "\" — это каталог, а не файл скрипта"_cp);
}

}  // namespace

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
        ThrowDirectory(path);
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

TScriptFileBytes::TScriptFileBytes(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        ThrowDirectory(path);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("Не удалось открыть файл \""_cp + Utf8ToCp1251(path) +
                                 "\": " + std::strerror(errno));
    }
    struct stat status {};
    bool read = false;
    try {
        read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
               ReadRegular(fd, static_cast<std::size_t>(status.st_size), path);
    } catch (...) {
        ::close(fd);
        Release();
        throw;
    }
    ::close(fd);
    if (!read) {
        Release();
        fallback_ = ReadScriptFile(path);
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
