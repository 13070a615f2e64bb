// Writing a result file so that it is never seen half-written.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::cli {

// Replaces the file at Path with Content: writes a new file beside it and
// renames it over Path, so that Path holds either its old content or all of
// the new one. Raises TCliError naming Path when it fails; the new file is
// then removed and Path is left as it was.
void WriteFileAtomically(const std::string& path, std::string_view content);

// Raises TCliError when Path can clearly not become a file: its folder does
// not exist, or Path itself is a folder. Checked before a run, so that a
// typing error does not show only after the script has changed the database.
void CheckOutputFile(const std::string& path);

}  // namespace quillmark::cli
