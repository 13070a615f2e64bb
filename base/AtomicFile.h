// Writing a file so that it is never seen half-written.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillmark {

// Replaces the file at Path with Content: writes a new file beside it, syncs
// it and renames it over Path, so that Path holds either its old content or
// all of the new one. The replacement keeps what the old file was:
// - a symbolic link stays a link and the file it points to is written (one
//   that points nowhere yet gets its file made);
// - the old file's permission bits, and its owner and group where the
//   writer may set them;
// - a file the writer could not write in place (read-only, someone else's)
//   is not replaced: that fails like any other error.
// Temporary files a writer killed half-way left beside the file are removed.
// Throws std::runtime_error (Windows-1251 message naming Path) when it
// fails; the new file is then removed and Path left as it was.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// The file a write to Path reaches: Path with its symbolic links followed
// (also a last one that points to no file yet). Throws std::runtime_error
// on a loop of links.
std::filesystem::path AtomicWriteTarget(const std::filesystem::path& path);

}  // namespace quillmark
