#include "cli/AtomicFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/Cp1251.h"
#include "cli/CliError.h"

namespace quillmark::cli {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw TCliError("не удалось записать файл \"" + path + "\": " + reason);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    CheckOutputFile(path);
    try {
        quillmark::WriteFileAtomically(fs::path(path), content);
    } catch (const std::runtime_error& error) {
        throw TCliError(Cp1251ToUtf8(error.what()));
    }
}

void CheckOutputFile(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Fail(path, "это каталог");
    }
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        Fail(path, "нет каталога \"" + folder.string() + "\"");
    }
}

}  // namespace quillmark::cli
