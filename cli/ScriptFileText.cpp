#include "cli/ScriptFileText.h"

#include <stdexcept>

#include "base/Cp1251.h"

namespace quillmark::cli {

bool KeepsScriptBytes(std::string_view bytes, TEncodingChoice choice) {
    if (choice == TEncodingChoice::Cp1251) {
        return true;
    }
    if (choice == TEncodingChoice::Utf8) {
        return false;
    }
    const TScriptBytesKind kind = DetectScriptBytes(bytes);
    return kind == TScriptBytesKind::Ascii || kind == TScriptBytesKind::Cp1251;
}

std::string ScriptFileToCp1251(std::string_view bytes, TEncodingChoice choice,
                               const std::string& path) {
    try {
        return ScriptBytesToCp1251(bytes, choice);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("Файл "_cp + Utf8ToCp1251(path) + ": " + error.what());
    }
}

std::string ReadScriptText(const std::string& path, TEncodingChoice choice,
                           std::uint64_t maxBytes) {
    std::string bytes = ReadScriptFile(path, maxBytes);
    if (KeepsScriptBytes(bytes, choice)) {
        return bytes;
    }
    return ScriptFileToCp1251(bytes, choice, path);
}

}  // namespace quillmark::cli
