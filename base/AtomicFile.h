// Writing a file so that it is never seen half-written.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillmark {

// Replaces the file at Path with Content: writes a new file beside it, syncs
// it and renames it over Path, so that Path holds either its old content or
// all of the new one. Throws std::runtime_error (Windows-1251 message naming
// Path) when it fails; the new file is then removed and Path left as it was.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace quillmark
