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

// Raises TCliError when the file at Path could not be written: its folder
// does not exist or takes no new file (tried by making and removing one),
// Path is a folder, or Path is a file that cannot be written. Checked before
// a run, so that a typing error or a locked folder does not show only after
// the script has changed the database.
void CheckOutputFile(const std::string& path);

// Raises TCliError when no file could be written into the folder Path: it
// is a file, or it takes no new file; a missing folder is made in its
// parent when used, so then the parent must take one.
void CheckOutputFolder(const std::string& path);

}  // namespace quillmark::cli
