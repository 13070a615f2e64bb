#include "oracle/LobLocator.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillmark {

namespace {

std::runtime_error FileError(std::string_view what, const std::filesystem::path& path) {
    return std::runtime_error(std::string(what) + " \"" + path.string() +
                              "\": " + std::strerror(errno));
}

}  // namespace

void TLobLocator::CheckNotNull() const {
    if (DoIsNull()) {
        throw std::logic_error("LOB locator is null");
    }
}

int64_t TLobLocator::Length() const {
    CheckNotNull();
    return DoLength();
}

std::string TLobLocator::Read() const {
    CheckNotNull();
    return DoRead();
}

void TLobLocator::Write(int64_t offset, std::string_view data) {
    CheckNotNull();
    if (offset < 1) {
        throw std::invalid_argument("LOB offset must be 1 or more");
    }
    DoWrite(offset, data);
}

void TLobLocator::Trim(int64_t newLength) {
    CheckNotNull();
    if (newLength < 0) {
        throw std::invalid_argument("LOB length must not be negative");
    }
    DoTrim(newLength);
}

void TLobLocator::LoadFromFile(const std::filesystem::path& path) {
    CheckNotNull();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError("Cannot open file", path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw FileError("Cannot read file", path);
    }
    DoTrim(0);
    const std::string bytes = std::move(content).str();
    if (!bytes.empty()) {
        DoWrite(1, bytes);
    }
}

void TLobLocator::SaveToFile(const std::filesystem::path& path) const {
    const std::string content = Read();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw FileError("Cannot create file", path);
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        throw FileError("Cannot write file", path);
    }
}

}  // namespace quillmark
