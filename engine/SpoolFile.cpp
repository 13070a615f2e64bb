#include "engine/SpoolFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/Cp1251.h"

namespace quillmark {

namespace {

// File names are Windows-1251 like every engine text; the path is built from
// UTF-8 so that it names the same file on every platform.
std::filesystem::path PathOf(const std::string& fileName) {
    const std::string utf8 = Cp1251ToUtf8(fileName);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

[[noreturn]] void ThrowSpoolError(const std::string& what, const std::string& fileName, int error) {
    std::string message = what + " \"" + fileName + "\"";
    if (error != 0) {
        message += ": ";
        message += std::strerror(error);
    }
    throw TSpoolFileError(message);
}

}  // namespace

void AppendToSpoolFile(const std::string& fileName, std::string_view text, bool newLine) {
    const std::filesystem::path path = PathOf(fileName);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        ThrowSpoolError("Не удалось открыть файл спула"_cp, fileName, errno);
    }
    out.seekp(0, std::ios::end);
    const std::streamoff start = out.tellp();
    if (start < 0) {
        ThrowSpoolError("Не удалось определить размер файла спула"_cp, fileName, errno);
    }
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (newLine && start + static_cast<std::streamoff>(text.size()) > 0) {
        out.write("\r\n", 2);
    }
    out.flush();
    const int writeError = errno;
    const bool written = out.good();
    out.close();
    if (!written || out.fail()) {
        std::error_code ignored;
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(start), ignored);
        ThrowSpoolError("Не удалось записать в файл спула"_cp, fileName, writeError);
    }
}

}  // namespace quillmark
